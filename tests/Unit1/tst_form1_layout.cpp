/*
 * Checks the main window built by TForm1 against fixed expectations: the window's size, position
 * and buttons, each child of Panel1 with its geometry, font record and stacking order, and the
 * pixels it draws. Qt Test calls init before and cleanup after every test function, so each test
 * starts from a fresh form made through m_forms. element looks children up by object name, and
 * client grabs the form as an RGB32 image. Pixel checks turn panel coordinates into form
 * coordinates by adding the panel's offset (23, 33), which window() asserts. Tests that read state
 * set at show time first show the form and wait until it is exposed or active.
 */
#include "Unit1/Unit1.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/InkedLines.h"
#include "common/TestMain.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/PictureElement.h"
#include "toolkit/elements/Shape.h"
#include "toolkit/elements/TextLabel.h"

#include <QDate>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>

// The main window's label at its defaults: elements, fonts, texts, pixels.
class TestForm1Layout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window();
    void elements_data();
    void elements();
    void paintAndStackingOrder();
    void dateStampedAtShowKeepingLeft();
    void outerCirclePixels();
    void centreCirclePixels();
    void titleGlyphsHaveNoBackground();
    void memosAreOpaqueOverThePicture();
    void memosStartWithTheirLinesAndFocus();
    void tabMovesBetweenColumns();
    void columnsShowTwelvePixelLines_data();
    void columnsShowTwelvePixelLines();
    void columnsAtStartShowTextUpToTheCaretLine_data();
    void columnsAtStartShowTextUpToTheCaretLine();
    void bottomTextIsOneTwelvePixelLine();
    void twelvePixelTextIsCrisp_data();
    void twelvePixelTextIsCrisp();
    void songGlyphsComeFromMingThenNotoSerif_data();
    void songGlyphsComeFromMingThenNotoSerif();

private:
    // Forwards to testing::child with the form as root. Callers pass string literals or qPrintable
    // of a fetched QString, so the name is read as Latin-1.
    template <typename T> T* element(const char* name) const {
        return testing::child<T>(m_form, QString::fromLatin1(name));
    }
    // Tests that never show the form still grab it. Converting to RGB32 lets pixel() and qGray
    // read one 32-bit format whatever format grab returns.
    QImage client() const { return m_form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    testing::Forms m_forms;
    // Owned by m_forms; it is cleared in cleanup so that no test sees a pointer to a destroyed
    // form.
    TForm1* m_form = nullptr;
};

// Runs before every test function, so state changed by one test, such as hidden or shown elements,
// never reaches the next.
void TestForm1Layout::init() {
    m_forms.create(testing::Forms::OnlyForm1);
    m_form = m_forms.form1();
}

void TestForm1Layout::cleanup() {
    m_forms.destroy();
    m_form = nullptr;
}

void TestForm1Layout::window() {
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Morvane Ver1.0"));
    QCOMPARE(m_form->size(), QSize(509, 501));
    // Equal minimum and maximum sizes fix the window at 509x501, so it cannot be resized.
    QCOMPARE(m_form->minimumSize(), QSize(509, 501));
    QCOMPARE(m_form->maximumSize(), QSize(509, 501));
    // This is the position before show; dateStampedAtShowKeepingLeft expects y to change to 1
    // after show while x stays 204.
    QCOMPARE(m_form->pos(), QPoint(204, 107));
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    auto* panel = element<QWidget>("Panel1");
    // This (23, 33) offset is what the pixel tests add to panel coordinates.
    QCOMPARE(panel->geometry(), QRect(23, 33, 450, 450));
}

void TestForm1Layout::elements_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // labels: width/height 0 = measured
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("face");
    // Font record heights are negative; a label's or memo's pixel size is the negated value, so
    // -12 gives 12 pixels and -37 gives 37.
    QTest::addColumn<int>("height");
    // Only LeftWords carries 134 here; every other row has 0.
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("text");

    const QString song = QStringLiteral("宋体");
    // Rows for pictures and shapes fill face, height, charset and text with empty values;
    // elements() only reads those columns for labels and memos.
    QTest::newRow("BackImage") << "BackImage" << QRect(0, 0, 450, 450) << false << "" << 0 << 0
                               << "";
    QTest::newRow("Shape1") << "Shape1" << QRect(0, 0, 450, 450) << true << "" << 0 << 0 << "";
    QTest::newRow("ImageDVD") << "ImageDVD" << QRect(194, 424, 63, 19) << false << "" << 0 << 0
                              << "";
    QTest::newRow("ImageCD") << "ImageCD" << QRect(194, 424, 63, 19) << false << "" << 0 << 0 << "";
    // The stored date text is what the label holds before the form is shown; after show it is
    // replaced by today's date.
    QTest::newRow("ButtomWords") << "ButtomWords" << QRect(200, 392, 0, 0) << true << song << -12
                                 << 0 << "2007-7-18";
    QTest::newRow("TitleWords") << "TitleWords" << QRect(176, 45, 0, 0) << true << "Impact" << -37
                                << 0 << "CD标题";
    QTest::newRow("Shape2") << "Shape2" << QRect(190, 190, 70, 70) << true << "" << 0 << 0 << "";
    QTest::newRow("ShapeLine") << "ShapeLine" << QRect(312, 18, 1, 414) << false << "" << 0 << 0
                               << "";
    QTest::newRow("RightWords") << "RightWords" << QRect(315, 120, 105, 217) << true << song << -12
                                << 0 << "";
    QTest::newRow("LeftWords") << "LeftWords" << QRect(59, 128, 105, 241) << true << song << -12
                               << 134 << "";
}

void TestForm1Layout::elements() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(int, charset);
    QFETCH(QString, text);

    // findChild searches all descendants, so the next check is what confirms the element sits
    // directly on Panel1.
    auto* w = m_form->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), QStringLiteral("Panel1"));
    // isVisibleTo measures visibility relative to the form, so it holds while the form itself is
    // still hidden.
    QCOMPARE(w->isVisibleTo(m_form), visible);
    // Labels size themselves to their text, so their rows give width and height 0. Only the
    // position is compared from the row, and the size is compared with what measure returns for
    // the label's own text and font.
    if (auto* label = qobject_cast<toolkit::TextLabel*>(w)) {
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->size(), toolkit::TextLabel::measure(label->text(), label->font()));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->fontRecord().face, face);
        QCOMPARE(label->fontRecord().height, height);
        QCOMPARE(label->fontRecord().charset, charset);
        QCOMPARE(label->fontRecord().color, QColor(Qt::black));
        QCOMPARE(label->font().pixelSize(), -height);
        // Returning here skips the full geometry check, which would fail against the 0 width and
        // height of a label row.
        return;
    }
    QCOMPARE(w->geometry(), geometry);
    if (auto* memo = qobject_cast<toolkit::Memo*>(w)) {
        QCOMPARE(memo->fontRecord().face, face);
        QCOMPARE(memo->fontRecord().height, height);
        QCOMPARE(memo->fontRecord().charset, charset);
        QCOMPARE(memo->font().pixelSize(), -height);
    }
}

void TestForm1Layout::paintAndStackingOrder() {
    // The order of widget children is sibling stacking order, so later widgets paint over earlier
    // ones: BackImage lies lowest and LeftWords on top.
    const QStringList expected{"BackImage",  "Shape1", "ImageDVD",  "ImageCD",    "ButtomWords",
                               "TitleWords", "Shape2", "ShapeLine", "RightWords", "LeftWords"};
    QStringList order;
    for (QObject* child : element<QWidget>("Panel1")->children())
        if (child->isWidgetType())
            order << child->objectName();
    QCOMPARE(order, expected);
    // Built-in pictures: the background is stretched, the badges are their own size.
    auto* back = element<toolkit::PictureElement>("BackImage");
    QCOMPARE(back->picture().size(), QSize(450, 450));
    QVERIFY(back->stretch());
    QCOMPARE(element<toolkit::PictureElement>("ImageCD")->picture().size(), QSize(63, 19));
    QCOMPARE(element<toolkit::PictureElement>("ImageDVD")->picture().size(), QSize(63, 19));
    auto* outer = element<toolkit::Shape>("Shape1");
    QCOMPARE(outer->penStyle(), Qt::DashDotDotLine);
    QCOMPARE(outer->shapeType(), toolkit::Shape::Circle);
    QCOMPARE(element<toolkit::Shape>("Shape2")->penStyle(), Qt::SolidLine);
    QCOMPARE(element<toolkit::Shape>("ShapeLine")->shapeType(), toolkit::Shape::Rectangle);
}

void TestForm1Layout::dateStampedAtShowKeepingLeft() {
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* bottom = element<toolkit::TextLabel>("ButtomWords");
    // The expected text is today's date in the system locale's short format, not the stored text
    // from the data table.
    QCOMPARE(bottom->text(),
             QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(bottom->pos(), QPoint(200, 392));
    QCOMPARE(m_form->pos(), QPoint(204, 1));
}

void TestForm1Layout::outerCirclePixels() {
    const QImage img = client();
    // Dashed outline along the top of the circle (panel y = 0): black dashes
    // with white gaps, then white inside; the margin is white.
    int dark = 0, light = 0;
    // Samples 50 pixels on the panel's top row (form y 33) around panel x 225, where the 450-pixel
    // outer circle touches y 0.
    for (int x = 23 + 200; x < 23 + 250; ++x)
        (qGray(img.pixel(x, 33)) < 128 ? dark : light) += 1;
    // Needing more than 10 dark and more than 5 light pixels separates a dashed outline from a
    // solid one or from no outline at all.
    QVERIFY2(dark > 10 && light > 5, qPrintable(QStringLiteral("%1/%2").arg(dark).arg(light)));
    // Twenty pixels below the top is inside the circle; BackImage is hidden by default, so the
    // inside is white.
    QCOMPARE(img.pixelColor(23 + 225, 33 + 20), QColor(Qt::white));
    // (5, 5) is in the form's margin, above and to the left of the panel.
    QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(img.pixelColor(23 + 2, 33 + 2), QColor(Qt::white)); // panel corner
}

void TestForm1Layout::centreCirclePixels() {
    const QImage img = client();
    // Shape2 sits at panel (190, 190) and is 70 pixels wide, so its centre is panel (225, 225).
    const QPoint centre(23 + 225, 33 + 225);
    QCOMPARE(img.pixelColor(centre), QColor(Qt::white));
    // Solid black outline at radius 35 on all four sides.
    for (QPoint d : {QPoint(-35, 0), QPoint(34, 0), QPoint(0, -35), QPoint(0, 34)})
        QVERIFY2(qGray(img.pixel(centre + d)) < 128,
                 qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
}

void TestForm1Layout::titleGlyphsHaveNoBackground() {
    // Showing the picture and hiding the white outer circle lets the picture's colours reach the
    // title's box.
    element<QWidget>("BackImage")->show();
    element<QWidget>("Shape1")->hide();
    const QImage img = client();
    auto* title = element<toolkit::TextLabel>("TitleWords");
    const QRect box = title->geometry().translated(23, 33);
    // The picture shows around the glyphs: the box holds colours that are
    // neither the glyphs' black nor white.
    int colourful = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A pixel counts only if it is both saturated and not dark, so black glyph ink, white
            // and grey never count.
            colourful += (c.saturation() > 40 && c.value() > 60);
        }
    // More than a quarter of the box must show colour, which a label that fills its box with a
    // background colour cannot reach.
    QVERIFY2(colourful > box.width() * box.height() / 4, qPrintable(QString::number(colourful)));
}

void TestForm1Layout::memosAreOpaqueOverThePicture() {
    element<QWidget>("BackImage")->show();
    element<QWidget>("Shape1")->hide();
    const QImage img = client();
    for (const char* name : {"RightWords", "LeftWords"}) {
        const QRect r = element<QWidget>(name)->geometry().translated(23, 33);
        // The right margin of the column is inside it and free of text: white.
        QCOMPARE(img.pixelColor(r.right() - 1, r.bottom() - 1), QColor(Qt::white));
        // Just outside the column the picture shows.
        QVERIFY(img.pixelColor(r.right() + 3, r.bottom() - 1) != QColor(Qt::white));
    }
    // The centre circle stays a white disc with a black outline over the picture.
    QCOMPARE(img.pixelColor(23 + 225, 33 + 225), QColor(Qt::white));
    // Panel x 190 is the left edge of Shape2 on the centre row, so this pixel lies on the outline.
    QVERIFY(qGray(img.pixel(23 + 190, 33 + 225)) < 128);
}

void TestForm1Layout::memosStartWithTheirLinesAndFocus() {
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    for (const char* name : {"RightWords", "LeftWords"}) {
        auto* memo = element<toolkit::Memo>(name);
        const QStringList lines = memo->lines();
        // One prompt line plus 21 copies of the same word make all 22 lines, so no other line can
        // be present.
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines.first(), QStringLiteral("此处键入或者修改"));
        QCOMPARE(lines.count(QStringLiteral("文字")), 21);
        QVERIFY(memo->toPlainText().endsWith(QLatin1Char('\n')));
        // The caret starts after the final newline, on an empty line below the text.
        QCOMPARE(memo->textCursor().position(), memo->toPlainText().size());
    }
    // RightWords is the column that holds focus once the window becomes active.
    QCOMPARE(QApplication::focusWidget(), element<QWidget>("RightWords"));
}

void TestForm1Layout::tabMovesBetweenColumns() {
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    auto* right = element<toolkit::Memo>("RightWords");
    auto* left = element<toolkit::Memo>("LeftWords");
    right->setFocus();
    const QString before = right->toPlainText();
    // Tab must move focus instead of inserting a character; the unchanged text checked below
    // confirms that nothing was typed.
    QTest::keyClick(right, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), left);
    QTest::keyClick(left, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), right);
    QCOMPARE(right->toPlainText(), before);
    // Typing goes into the focused column at its caret.
    QTest::keyClicks(right, QStringLiteral("abc"));
    // The caret stays at the end through the focus round trip, so the typed letters follow the
    // final newline.
    QVERIFY(right->toPlainText().endsWith(QStringLiteral("\nabc")));
}

void TestForm1Layout::columnsShowTwelvePixelLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    // 217 and 241 pixels at 12 pixels a line.
    QTest::newRow("RightWords") << "RightWords" << 18;
    QTest::newRow("LeftWords") << "LeftWords" << 20;
}

void TestForm1Layout::columnsShowTwelvePixelLines() {
    QFETCH(QString, name);
    QFETCH(int, lines);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* memo = element<toolkit::Memo>(qPrintable(name));
    // From the first line down: every stored line has ink.
    QTextCursor cursor = memo->textCursor();
    // Moving the caret to the start and scrolling to it makes the view begin at the first stored
    // line.
    cursor.movePosition(QTextCursor::Start);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
    const QRect column(memo->mapTo(m_form, QPoint(0, 0)), memo->size());
    QCOMPARE(testing::inkedLines(client(), column), lines);
    // At 12 pixels a line, 217 / 12 leaves 18 whole lines and 241 / 12 leaves 20.
    QCOMPARE(QFontMetrics(memo->font()).lineSpacing(), 12);
}

void TestForm1Layout::columnsAtStartShowTextUpToTheCaretLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    // 18 and 20 lines of 12 pixels: the caret's empty line at the end of the
    // text and, above it, 17 and 19 lines of text.
    QTest::newRow("RightWords") << "RightWords" << 17;
    QTest::newRow("LeftWords") << "LeftWords" << 19;
}

void TestForm1Layout::columnsAtStartShowTextUpToTheCaretLine() {
    QFETCH(QString, name);
    QFETCH(int, lines);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* memo = element<toolkit::Memo>(qPrintable(name));
    // With the caret at the end, the view is scrolled so that the caret's empty line is the last
    // one shown.
    QCOMPARE(memo->textCursor().position(), memo->toPlainText().size());
    memo->clearFocus(); // no caret in the picture
    const QRect column(memo->mapTo(m_form, QPoint(0, 0)), memo->size());
    const QImage image = client();
    QCOMPARE(testing::inkedLines(image, column), lines);
    // The text starts at the column's top edge, and its last line ends where
    // the caret's line begins.
    int first = -1, last = -1;
    // A row counts as inked if any of its pixels has gray below 160. The break ends the scan of
    // that row, so first becomes the topmost inked row and last the bottommost.
    for (int y = column.top(); y <= column.bottom(); ++y)
        for (int x = column.left(); x <= column.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    QVERIFY2(first - column.top() <= 2, qPrintable(QString::number(first - column.top())));
    QVERIFY2(last - column.top() < 12 * lines, qPrintable(QString::number(last - column.top())));
    QVERIFY(last - column.top() >= 12 * lines - 3);
}

void TestForm1Layout::bottomTextIsOneTwelvePixelLine() {
    auto* bottom = element<toolkit::TextLabel>("ButtomWords");
    // The label is measured from its text, so one line of a 12-pixel font may give a height of 11,
    // 12 or 13.
    QVERIFY2(qAbs(bottom->height() - 12) <= 1, qPrintable(QString::number(bottom->height())));
    QCOMPARE(testing::inkedLines(client(), bottom->geometry().translated(23, 33)), 1);
}

void TestForm1Layout::twelvePixelTextIsCrisp_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("date line") << "ButtomWords";
    QTest::newRow("right column") << "RightWords";
    QTest::newRow("left column") << "LeftWords";
}

// The 12-pixel Ming face draws from its 12-pixel bitmaps: nearly every pixel
// with ink is black, where antialiased outlines leave grey strokes.
void TestForm1Layout::twelvePixelTextIsCrisp() {
    QFETCH(QString, name);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    auto* widget = element<QWidget>(qPrintable(name));
    // Removing focus keeps a caret from adding ink to the box.
    widget->clearFocus();
    const QRect box(widget->mapTo(m_form, QPoint(0, 0)), widget->size());
    const QImage image = client();
    int ink = 0, black = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            // Every non-white pixel counts as ink, and only those with gray below 64 count as
            // black.
            ink += gray < 255;
            black += gray < 64;
        }
    QVERIFY(ink > 20);
    // At least 85 percent of the ink must be black; the integer form avoids division, so 90 black
    // of 100 passes and 80 of 100 fails.
    QVERIFY2(black * 100 >= ink * 85, qPrintable(QStringLiteral("%1 of %2").arg(black).arg(ink)));
}

void TestForm1Layout::songGlyphsComeFromMingThenNotoSerif_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    const QString ming = QStringLiteral("AR PL UMing CN");
    const QString noto = QStringLiteral("Noto Serif CJK SC");
    QTest::newRow("column, Han") << "RightWords" << QStringLiteral("文") << ming;
    QTest::newRow("column, Latin") << "LeftWords" << QStringLiteral("A") << ming;
    QTest::newRow("column, Hangul jamo missing in Ming")
        << "LeftWords" << QString(QChar(0x3131)) << noto;
    QTest::newRow("bottom text, digit") << "ButtomWords" << QStringLiteral("7") << ming;
    QTest::newRow("bottom text, Hangul jamo missing in Ming")
        << "ButtomWords" << QString(QChar(0x3131)) << noto;
}

void TestForm1Layout::songGlyphsComeFromMingThenNotoSerif() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, family);
    // The text is laid out in one line with the widget's own font. glyphRuns splits the output by
    // the font that drew each glyph, so its family shows where font fallback landed.
    QTextLayout layout(text, element<QWidget>(qPrintable(name))->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A single run means a single font drew the whole sample text.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().rawFont().familyName(), family);
}

MORVANE_TEST_MAIN(TestForm1Layout)

#include "tst_form1_layout.moc"
