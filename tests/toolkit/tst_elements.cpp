#include "toolkit/elements/Memo.h"
#include "toolkit/elements/Shape.h"
#include "toolkit/elements/TextLabel.h"
#include "toolkit/fonts/BitmapStrikes.h"
#include "toolkit/fonts/FontStandIns.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <memory>

// The label's elements on their own: auto-sizing labels, shape geometry and
// the memo set-up.
class TestElements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { toolkit::installFontStandIns(); }

    void labelSizesToText_data();
    void labelSizesToText();
    void labelKeepsLeftAndTop();
    void sameTextDoesNotRemeasure();
    void mnemonicUnderlinesAndDoubleAmpersandDrawsOne();
    void labelIsTransparentAndClipped();
    void titleWiderThanItsBoxIsCut_data();
    void titleWiderThanItsBoxIsCut();
    void fontPartsShow_data();
    void fontPartsShow();

    void circleGeometry_data();
    void circleGeometry();
    void dashGapsShowBrushColour();
    void oneColumnRectangleIsAVerticalLine();

    void memoLinesEndWithLineBreakAndCaretAtEnd();
    void memoSetUp();
    void memoTextStartsAtTheTopEdge();
    void memoKeepsTheCaretLineInView();

    void bitmapStrikes_data();
    void bitmapStrikes();
    void strikeOnScreenOutlinesElsewhere_data();
    void strikeOnScreenOutlinesElsewhere();
    void strikesReadAgainWhenFontsChange();
};

static toolkit::FontRecord font(const char* face, int height) {
    toolkit::FontRecord f;
    f.face = QString::fromUtf8(face);
    f.height = height;
    return f;
}

static QImage render(QWidget& w, QColor background = Qt::white) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(background);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void TestElements::labelSizesToText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("measuredAs");
    QTest::newRow("plain") << "CD标题"
                           << "CD标题";
    QTest::newRow("empty text measures as one space") << ""
                                                      << " ";
    QTest::newRow("ampersand takes no room") << "A&B"
                                             << "AB";
    QTest::newRow("double ampersand is one") << "A&&B"
                                             << "A&B";
}

void TestElements::labelSizesToText() {
    QFETCH(QString, text);
    QFETCH(QString, measuredAs);
    toolkit::TextLabel label;
    label.setFontRecord(font("Impact", -37));
    label.setText(QStringLiteral("x")); // make sure the next text changes
    label.setText(text);
    // The label is as large as the text it shows, measured literally.
    QCOMPARE(label.size(), QFontMetrics(label.font()).size(0, measuredAs));
    QVERIFY(label.height() > 0);
}

void TestElements::labelKeepsLeftAndTop() {
    for (Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter}) {
        toolkit::TextLabel label;
        label.setAlignment(alignment);
        label.setFontRecord(font("宋体", -12));
        label.setText(QStringLiteral("2007-7-18"));
        label.move(200, 392);
        const int narrow = label.width();
        label.setText(QStringLiteral("2026年12月10日 星期四"));
        QVERIFY(label.width() > narrow);
        QCOMPARE(label.pos(), QPoint(200, 392));
        // A larger font grows the label to the right and downward.
        const QSize before = label.size();
        label.setFontRecord(font("宋体", -24));
        QCOMPARE(label.pos(), QPoint(200, 392));
        QVERIFY(label.width() > before.width());
        QVERIFY(label.height() > before.height());
    }
}

void TestElements::sameTextDoesNotRemeasure() {
    toolkit::TextLabel label;
    label.setFontRecord(font("Impact", -37));
    label.setText(QStringLiteral("CD标题"));
    label.setWidth(169);
    label.setText(QStringLiteral("CD标题"));
    QCOMPARE(label.width(), 169);
    label.setText(QStringLiteral("CD"));
    QVERIFY(label.width() != 169);
}

void TestElements::mnemonicUnderlinesAndDoubleAmpersandDrawsOne() {
    auto inkColumns = [](const QImage& img) {
        int columns = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    ++columns;
                    break;
                }
        return columns;
    };
    auto inkBelowBaseline = [](const QImage& img, int fromRow) {
        int dark = 0;
        for (int y = fromRow; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };

    toolkit::TextLabel plain, marked, doubled;
    for (auto* l : {&plain, &marked, &doubled})
        l->setFontRecord(font("MS Sans Serif", -20));
    plain.setText(QStringLiteral("AB"));
    marked.setText(QStringLiteral("A&B"));
    doubled.setText(QStringLiteral("A&&B"));

    QCOMPARE(marked.size(), plain.size());
    const QImage plainImage = render(plain);
    const QImage markedImage = render(marked);
    // Same glyphs; the marked one has an underline under "B" below the baseline.
    const int baseline = QFontMetrics(plain.font()).ascent() + 1;
    QCOMPARE(inkBelowBaseline(plainImage, baseline), 0);
    QVERIFY(inkBelowBaseline(markedImage, baseline) > 0);
    // "&&" draws one "&" between A and B.
    QVERIFY(doubled.width() > plain.width());
    QVERIFY(inkColumns(render(doubled)) > inkColumns(plainImage));
}

void TestElements::labelIsTransparentAndClipped() {
    toolkit::TextLabel label;
    label.setFontRecord(font("Impact", -37));
    label.setText(QStringLiteral("WWWWWW"));
    const QImage full = render(label, Qt::red);
    // Around the glyphs the background shows.
    QCOMPARE(full.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(full.pixelColor(full.width() - 1, full.height() - 1), QColor(Qt::red));
    // A narrower box cuts the text at its right edge.
    label.setWidth(40);
    QCOMPARE(render(label, Qt::red).width(), 40);
}

void TestElements::titleWiderThanItsBoxIsCut_data() {
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::newRow("left") << Qt::Alignment(Qt::AlignLeft);
    QTest::newRow("centred") << Qt::Alignment(Qt::AlignHCenter);
}

// Drawn on a panel wider than itself, a label narrowed below its text shows
// glyphs up to its edges and nothing beyond them.
void TestElements::titleWiderThanItsBoxIsCut() {
    QFETCH(Qt::Alignment, alignment);
    QWidget panel;
    toolkit::TextLabel label(&panel);
    label.setAlignment(alignment);
    label.setFontRecord(font("Impact", -37));
    label.setText(QStringLiteral("WWWWWW"));
    const int natural = label.width();
    constexpr int left = 60, top = 10, box = 40;
    QVERIFY2(natural > 3 * box, qPrintable(QString::number(natural)));
    panel.resize(natural + 2 * left, label.height() + 2 * top);
    label.move(left, top);
    label.setWidth(box);
    QCOMPARE(label.width(), box);

    const QImage image = render(panel, Qt::red);
    const auto ink = [](QRgb p) {
        return std::abs(qRed(p) - 255) > 32 || qGreen(p) > 32 || qBlue(p) > 32;
    };
    int first = image.width(), last = -1, inkOutside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!ink(image.pixel(x, y)))
                continue;
            first = std::min(first, x);
            last = std::max(last, x);
            const bool inside = x >= left && x < left + box && y >= top && y < top + label.height();
            inkOutside += !inside;
        }
    QVERIFY2(inkOutside == 0,
             qPrintable(QStringLiteral("%1 pixels of ink outside the box, columns %2..%3")
                            .arg(inkOutside)
                            .arg(first)
                            .arg(last)));
    // The text runs on past the right edge (and past the left one when
    // centred), so the glyphs reach the edge rather than stop short of it.
    QVERIFY2(last >= left + box - 4, qPrintable(QString::number(last)));
    if (alignment & Qt::AlignHCenter)
        QVERIFY2(first <= left + 3, qPrintable(QString::number(first)));
}

// Labels and text columns take each part of their font as a window
// description sets it, by property, and show it at once: the label re-measured
// to its text, the column drawing in it.
void TestElements::fontPartsShow_data() {
    QTest::addColumn<bool>("label");
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QVariant>("value");
    const std::pair<const char*, QVariant> parts[] = {
        {"fontFace", QStringLiteral("DejaVu Serif")},
        {"fontHeight", -20},
        {"fontBold", true},
        {"fontUnderline", true},
        {"fontColor", QColor(Qt::blue)},
    };
    for (const bool label : {true, false})
        for (const auto& [part, value] : parts)
            QTest::addRow("%s %s", label ? "label" : "memo", part)
                << label << QByteArray(part) << value;
}

void TestElements::fontPartsShow() {
    QFETCH(bool, label);
    QFETCH(QByteArray, part);
    QFETCH(QVariant, value);
    std::unique_ptr<QWidget> element;
    if (label)
        element = std::make_unique<toolkit::TextLabel>();
    else
        element = std::make_unique<toolkit::Memo>();
    auto* holder = dynamic_cast<toolkit::FontHolder*>(element.get());
    QVERIFY(holder);
    element->setProperty("fontFace", QStringLiteral("DejaVu Sans"));
    element->setProperty("fontHeight", -12);
    element->setProperty(label ? "text" : "plainText", QStringLiteral("CD标题 Wg"));
    const QSize before = element->size();

    QVERIFY2(element->setProperty(part.constData(), value), "not a property of the element");
    QCOMPARE(element->property(part.constData()), value);
    const toolkit::FontRecord& record = holder->fontRecord();
    const QFont shown = element->font();
    QCOMPARE(shown, record.toQFont().resolve(shown));
    if (part == "fontHeight")
        QCOMPARE(shown.pixelSize(), 20);
    if (part == "fontBold")
        QVERIFY(shown.bold());
    if (part == "fontUnderline")
        QVERIFY(shown.underline());
    if (part == "fontFace")
        QCOMPARE(record.face, value.toString());
    if (part == "fontColor") {
        QCOMPARE(record.color, QColor(Qt::blue));
        if (!label)
            QCOMPARE(element->palette().color(QPalette::Text), QColor(Qt::blue));
        const QImage image = render(*element);
        bool blue = false;
        for (int y = 0; y < image.height() && !blue; ++y)
            for (int x = 0; x < image.width() && !blue; ++x) {
                const QColor c = image.pixelColor(x, y);
                blue = c.blue() - c.red() > 100 && c.blue() - c.green() > 100;
            }
        QVERIFY2(blue, "the text is not drawn in the new colour");
    }
    if (label) {
        const auto* text = static_cast<toolkit::TextLabel*>(element.get());
        QCOMPARE(element->size(), toolkit::TextLabel::measure(text->text(), shown));
        if (part == "fontHeight")
            QVERIFY(element->height() > before.height());
    }
}

void TestElements::circleGeometry_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("outer circle 450") << QSize(450, 450);
    QTest::newRow("centre circle 70") << QSize(70, 70);
    QTest::newRow("wide box keeps a centred circle") << QSize(120, 70);
}

void TestElements::circleGeometry() {
    QFETCH(QSize, size);
    toolkit::Shape shape;
    shape.setShapeType(toolkit::Shape::Circle);
    shape.resize(size);
    const QImage img = render(shape, Qt::red);
    const int side = std::min(size.width(), size.height());
    const int left = (size.width() - side) / 2;
    const int cy = size.height() / 2;
    // Outline on the square's left and right edge at mid height, white inside,
    // background outside.
    QVERIFY(qGray(img.pixel(left, cy)) < 160);
    QVERIFY(qGray(img.pixel(left + side - 1, cy)) < 160);
    QCOMPARE(img.pixelColor(left + side / 2, cy), QColor(Qt::white));
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::red));
    if (left > 0)
        QCOMPARE(img.pixelColor(left - 1, cy), QColor(Qt::red));
}

void TestElements::dashGapsShowBrushColour() {
    toolkit::Shape shape;
    shape.setShapeType(toolkit::Shape::Rectangle);
    shape.setPenStyle(Qt::DashDotDotLine);
    shape.resize(200, 50);
    const QImage img = render(shape, Qt::red);
    int black = 0, white = 0, other = 0;
    for (int x = 0; x < 200; ++x) {
        const QColor c = img.pixelColor(x, 0);
        if (qGray(c.rgb()) < 100)
            ++black;
        else if (c == QColor(Qt::white))
            ++white;
        else
            ++other;
    }
    QVERIFY(black > 40);
    QVERIFY(white > 40);
    QCOMPARE(other, 0);
}

void TestElements::oneColumnRectangleIsAVerticalLine() {
    toolkit::Shape line;
    line.setShapeType(toolkit::Shape::Rectangle);
    line.resize(1, 414);
    QCOMPARE(line.figureBox(), QRect(0, 0, 1, 414));
    const QImage img = render(line, Qt::red);
    for (int y : {0, 207, 413})
        QVERIFY2(qGray(img.pixel(0, y)) < 100, qPrintable(QString::number(y)));
}

void TestElements::memoLinesEndWithLineBreakAndCaretAtEnd() {
    toolkit::Memo memo;
    QStringList lines{QStringLiteral("此处键入或者修改")};
    for (int i = 0; i < 21; ++i)
        lines << QStringLiteral("文字");
    memo.setLines(lines);
    QCOMPARE(memo.lines(), lines);
    QVERIFY(memo.toPlainText().endsWith(QLatin1Char('\n')));
    QCOMPARE(memo.toPlainText().count(QLatin1Char('\n')), 22);
    QCOMPARE(memo.textCursor().position(), memo.toPlainText().size());
}

void TestElements::memoSetUp() {
    toolkit::Memo memo;
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.frameShape(), QFrame::NoFrame);
    QVERIFY(memo.tabChangesFocus());
    // Unfocused, a selection is drawn like plain text.
    QCOMPARE(memo.palette().color(QPalette::Highlight), memo.palette().color(QPalette::Base));
}

void TestElements::memoTextStartsAtTheTopEdge() {
    toolkit::Memo memo;
    memo.setFontRecord(font("宋体", -12));
    memo.resize(105, 60);
    memo.setLines({QStringLiteral("文字"), QStringLiteral("文字")});
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QTextCursor start = memo.textCursor();
    start.movePosition(QTextCursor::Start);
    memo.setTextCursor(start);
    // The first line's box starts at the top edge, two pixels in from the left.
    const QRect caret = memo.cursorRect();
    QCOMPARE(caret.top() + memo.viewport()->y(), 0);
    QCOMPARE(memo.viewport()->geometry(), QRect(2, 0, 101, 60));
    // The margins beside the text are white, as the rest of the column.
    const QImage image = render(memo, Qt::red);
    QCOMPARE(image.pixelColor(0, 30), QColor(Qt::white));
    QCOMPARE(image.pixelColor(104, 30), QColor(Qt::white));
}

void TestElements::memoKeepsTheCaretLineInView() {
    toolkit::Memo memo;
    memo.setFontRecord(font("宋体", -12));
    memo.resize(105, 217);
    QStringList lines{QStringLiteral("此处键入或者修改")};
    for (int i = 0; i < 21; ++i)
        lines << QStringLiteral("文字");
    memo.setLines(lines);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const auto inView = [&memo] {
        const QRect caret = memo.cursorRect();
        return caret.top() >= 0 && caret.bottom() < memo.viewport()->height();
    };
    // At start the caret stands on the empty line after the text.
    QVERIFY(inView());
    QCOMPARE(memo.cursorRect().top(), 17 * 12);
    // New empty lines at the end, then back to the top and to the end.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&memo, Qt::Key_Return);
        QVERIFY(inView());
    }
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(inView());
    QCOMPARE(memo.cursorRect().top(), 0);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(inView());
    QCOMPARE(memo.cursorRect().top(), 17 * 12);
}

void TestElements::bitmapStrikes_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("strike");
    // AR PL UMing, the stand-in for 宋体, has bitmaps at 11 to 16 pixels.
    for (int pixels : {11, 12, 13, 14, 15, 16})
        QTest::addRow("宋体 %d", pixels) << QStringLiteral("宋体") << pixels << true;
    for (int pixels : {10, 17, 24, 37})
        QTest::addRow("宋体 %d", pixels) << QStringLiteral("宋体") << pixels << false;
    QTest::newRow("Impact 37") << QStringLiteral("Impact") << 37 << false;
    QTest::newRow("DejaVu Sans 12") << QStringLiteral("DejaVu Sans") << 12 << false;
    QTest::newRow("DejaVu Serif 12") << QStringLiteral("DejaVu Serif") << 12 << false;
}

void TestElements::bitmapStrikes() {
    QFETCH(QString, face);
    QFETCH(int, pixels);
    QFETCH(bool, strike);
    toolkit::FontRecord record;
    record.face = face;
    record.height = -pixels;
    const QFont qfont = record.toQFont();
    QCOMPARE(toolkit::hasBitmapStrike(qfont, pixels), strike);
    QCOMPARE(bool(toolkit::strikeFont(qfont, 1).styleStrategy() & QFont::NoAntialias), strike);
    // Drawn twice as large (a 2x screen) no face has a strike.
    QVERIFY(!(toolkit::strikeFont(qfont, 2).styleStrategy() & QFont::NoAntialias));
}

void TestElements::strikeOnScreenOutlinesElsewhere_data() {
    QTest::addColumn<bool>("memo");
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("crisp");
    // On screen the 12-pixel Ming face comes from its bitmaps: black and
    // white only. Other faces, a 2x screen and printing at 300 dots per inch
    // (3.125 device pixels a pixel) draw antialiased outlines.
    for (bool memo : {false, true}) {
        const char* kind = memo ? "memo" : "label";
        QTest::addRow("%s, 宋体, screen", kind) << memo << QStringLiteral("宋体") << 1.0 << true;
        QTest::addRow("%s, 宋体, 2x screen", kind)
            << memo << QStringLiteral("宋体") << 2.0 << false;
        QTest::addRow("%s, 宋体, printed", kind)
            << memo << QStringLiteral("宋体") << 3.125 << false;
        QTest::addRow("%s, DejaVu Sans, screen", kind)
            << memo << QStringLiteral("DejaVu Sans") << 1.0 << false;
    }
}

void TestElements::strikeOnScreenOutlinesElsewhere() {
    QFETCH(bool, memo);
    QFETCH(QString, face);
    QFETCH(double, scale);
    QFETCH(bool, crisp);
    toolkit::FontRecord record;
    record.face = face;
    record.height = -12;
    toolkit::TextLabel label;
    toolkit::Memo column;
    QWidget* widget = &label;
    if (memo) {
        column.setFontRecord(record);
        column.resize(105, 40);
        column.setLines({QStringLiteral("此处键入或者修改"), QStringLiteral("2007-7-18 Ag")});
        widget = &column;
    } else {
        label.setFontRecord(record);
        label.setText(QStringLiteral("2007-7-18 文字"));
    }
    const auto greys = [widget](double ratio) {
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int ink = 0, grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(image.pixel(x, y));
                ink += g < 255;
                grey += g > 0 && g < 255;
            }
        return std::pair{ink, grey};
    };
    const auto [ink, grey] = greys(scale);
    QVERIFY(ink > 20);
    if (crisp)
        QCOMPARE(grey, 0);
    else
        QVERIFY2(grey * 10 > ink, qPrintable(QStringLiteral("%1 of %2").arg(grey).arg(ink)));
    // After being drawn elsewhere it is drawn from the strike on screen again.
    if (scale != 1.0 && face == QStringLiteral("宋体"))
        QCOMPARE(greys(1.0).second, 0);
}

// The elements are tried on their own, below the program's start-up, so a
// plain application object serves (MORVANE_TEST_MAIN would bring the whole
// program in); the font stand-ins are installed by initTestCase().
QTEST_MAIN(TestElements)
// How many times a face's file was read for its strikes: the fonts category
// says so at each read.
static int strikeReads = 0;

static void countStrikeReads(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type == QtDebugMsg && qstrcmp(context.category, "morvane.fonts") == 0 &&
        message.startsWith(QLatin1String("bitmap strikes of")))
        ++strikeReads;
}

// The strikes found in a face's file are kept until the available fonts
// change: a face added or removed since may be another file under the same
// family name.
void TestElements::strikesReadAgainWhenFontsChange() {
    QLoggingCategory::setFilterRules(QStringLiteral("morvane.fonts.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(countStrikeReads);
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });
    const QFont qfont = font("宋体", -12).toQFont();
    Q_EMIT qGuiApp->fontDatabaseChanged(); // forget what the tests before read
    strikeReads = 0;
    QVERIFY(toolkit::hasBitmapStrike(qfont, 12));
    QVERIFY(toolkit::hasBitmapStrike(qfont, 13));
    QCOMPARE(strikeReads, 1);
    Q_EMIT qGuiApp->fontDatabaseChanged();
    QVERIFY(toolkit::hasBitmapStrike(qfont, 12));
    QCOMPARE(strikeReads, 2);
}

#include "tst_elements.moc"
