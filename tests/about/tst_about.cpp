/*
 * Checks the About window, reached through the global Form3: its layout, label fonts and colours,
 * the URLs its labels open, focus, scroll bars, and how it shows and hides beside the main window.
 * init builds Form1 and Form3 afresh for each test through testing::Forms, which also sets those
 * globals. It also makes a UrlCatcher for http and mailto addresses that the link test reads;
 * cleanup drops the catcher, then destroys the forms. Tests open the window with Form1->AboutClick
 * or the About action, and several grab its rendered pixels to measure text and underlines.
 */
#include "Unit1/Unit1.h"
#include "Unit3/Unit3.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/PixelCompare.h"
#include "common/TestMain.h"
#include "common/UrlCatcher.h"
#include "toolkit/elements/TextLabel.h"
#include "toolkit/web/Sites.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>

// The About window: its content, its links and how it shows and hides.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window();
    void contentMadeOnFirstShowIsTheSame();
    void labels_data();
    void labels();
    void textsEndInsideTheBox_data();
    void textsEndInsideTheBox();
    void onlyTheButtonTakesFocus();
    void links_data();
    void links();
    void aboutShowsOneWindowInFront();
    void transientForTheMainWindowWithItsOwnFrame();
    void hiddenByButtonAndCloseKeepingPlaceAndSize();
    void scrollBarsWhenSmallerThanContents();
    void mainWindowKeepsWorkingWhileOpen();

private:
    testing::Forms m_forms;
    TForm1* m_form1 = nullptr;
    // Made anew for each test, so URLs caught in one test are not seen in the next.
    std::unique_ptr<UrlCatcher> m_catcher;
};

void TestAbout::init() {
    // Form2 is not made here, so the global Form2 is left untouched.
    m_forms.create(testing::Forms::WithForm3);
    m_form1 = m_forms.form1();
    m_catcher =
        std::make_unique<UrlCatcher>(QStringList{QStringLiteral("http"), QStringLiteral("mailto")});
}

void TestAbout::cleanup() {
    m_catcher.reset();
    m_forms.destroy();
    m_form1 = nullptr;
}

void TestAbout::window() {
    QCOMPARE(Form3->windowTitle(), QStringLiteral("Form3"));
    QCOMPARE(Form3->pos(), QPoint(268, 246));
    QVERIFY(!Form3->isVisible());
    auto* bevel = Form3->findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(bevel);
    QCOMPARE(bevel->geometry(), QRect(8, 8, 297, 161));
    QCOMPARE(bevel->frameShape(), QFrame::Box);
    QCOMPARE(bevel->frameShadow(), QFrame::Sunken);
    auto* button = testing::child<QPushButton>(Form3, QStringLiteral("Button1"));
    QCOMPARE(button->geometry(), QRect(120, 176, 75, 25));
    QCOMPARE(button->text(), QStringLiteral("确定(&O)"));
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
}

// Start-up makes the About window without its content, which comes when it
// first shows: it then looks and behaves as one made whole.
void TestAbout::contentMadeOnFirstShowIsTheSame() {
    // Built with its content deferred, it has no child widgets until its first show.
    TForm3 later(nullptr, TForm3::Content::OnFirstShow);
    QVERIFY(!later.hasContent());
    QVERIFY(later.findChildren<QWidget*>().isEmpty());
    Form3->show();
    later.show();
    QVERIFY(later.hasContent());
    // Both are waited on until exposed, so both grabs below show drawn windows.
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QCOMPARE(later.windowTitle(), Form3->windowTitle());
    QCOMPARE(later.geometry(), Form3->geometry());
    QCOMPARE(later.findChildren<QWidget*>().size(), Form3->findChildren<QWidget*>().size());
    MORVANE_COMPARE_PIXELS(later.grab().toImage(), Form3->grab().toImage(),
                           testsupport::kPixelTolerance);
    // Shown again after closing, it keeps what it has made.
    auto* button = testing::child<QPushButton>(&later, QStringLiteral("Button1"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!later.isVisible());
    later.show();
    // The same button pointer shows that a second show does not rebuild the content.
    QCOMPARE(testing::child<QPushButton>(&later, QStringLiteral("Button1")), button);
}

void TestAbout::labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("link"); // blue, underlined, hand cursor
    QTest::addColumn<bool>("centred");
    const toolkit::Sites& sites = toolkit::Sites::current();
    // Height goes straight to fontRecord().height; Label4 shows the promotion address with any
    // trailing slash stripped.
    QTest::newRow("Label1") << "Label1" << QPoint(80, 16) << "Morvane" << -15 << true << false
                            << false;
    QTest::newRow("Label2") << "Label2" << QPoint(81, 42) << "版本  1.0.2011.0323" << -12 << false
                            << false << true;
    QTest::newRow("Label7") << "Label7" << QPoint(81, 64) << "Copyright 2011 The Morvane authors"
                            << -12 << false << false << true;
    QTest::newRow("Label4") << "Label4" << QPoint(82, 90)
                            << sites.promotion.toString(QUrl::StripTrailingSlash) << -12 << false
                            << true << true;
    QTest::newRow("Label3") << "Label3" << QPoint(82, 112) << sites.contact << -12 << false << true
                            << true;
}

void TestAbout::labels() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, text);
    QFETCH(int, height);
    QFETCH(bool, bold);
    QFETCH(bool, link);
    QFETCH(bool, centred);
    auto* label = Form3->findChild<toolkit::TextLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->pos(), topLeft);
    QCOMPARE(label->text(), text);
    // Each label is sized exactly to its measured text, so the pixel scan below spans the text's
    // width.
    QCOMPARE(label->size(), toolkit::TextLabel::measure(text, label->font()));
    QCOMPARE(label->fontRecord().face, QStringLiteral("宋体"));
    QCOMPARE(label->fontRecord().height, height);
    QCOMPARE(label->fontRecord().bold, bold);
    QCOMPARE(label->fontRecord().underline, link);
    QCOMPARE(label->fontRecord().color, link ? QColor(Qt::blue) : QColor(Qt::black));
    QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
    // A link's underline is drawn inside its box: a blue row across the text.
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Rendered onto white at the label's own size, so only the label's own pixels are scanned.
    label->render(&image);
    int longest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as blue when blue is above 150 and red and green are below 100. Any
            // other pixel resets the run, so longest is the widest unbroken blue stretch in any
            // row.
            run = (c.blue() > 150 && c.red() < 100 && c.green() < 100) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    if (link)
        QVERIFY2(longest >= label->width() * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(longest).arg(label->width())));
    else
        QVERIFY(longest < label->width() / 2);
}

void TestAbout::textsEndInsideTheBox_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"Label1", "Label2", "Label7", "Label4", "Label3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every text of the window is drawn whole inside the lowered box: its ink,
// as the window shows it, ends left of the box's inner right edge.
void TestAbout::textsEndInsideTheBox() {
    QFETCH(QString, name);
    Form3->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    auto* box = testing::child<QFrame>(Form3, QStringLiteral("Bevel1"));
    auto* label = testing::child<toolkit::TextLabel>(Form3, name);
    // The box's parent is grabbed, so pixels past the box's right edge are in the image too.
    QWidget* contents = box->parentWidget();
    // The box's inside, frame excluded, in its parent's coordinates.
    const QRect inside = box->contentsRect().translated(box->pos());
    const QRect rows(label->mapTo(contents, QPoint(0, 0)), label->size());
    const QImage image = contents->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Any pixel far enough from the window colour counts as ink.
    const QColor face = contents->palette().color(QPalette::Window);
    // The ink of the label's rows, the box's frame left out.
    int left = image.width(), right = -1;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        for (int x = inside.left(); x <= image.width() - 1; ++x) {
            // The columns of the box's right frame are skipped so the frame line itself is not
            // taken for ink.
            if (x > inside.right() && x <= box->geometry().right())
                continue;
            const QColor c = image.pixelColor(x, y);
            const int distance = std::abs(c.red() - face.red()) +
                                 std::abs(c.green() - face.green()) +
                                 std::abs(c.blue() - face.blue());
            // The threshold is the pixel tolerance for each of three channels plus a fixed margin
            // of 60 on the summed difference.
            if (distance > 3 * testsupport::kPixelTolerance + 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // right stays -1 when no pixel in the rows passed the threshold.
    QVERIFY2(right >= 0, "no text drawn");
    QVERIFY2(right < inside.right(),
             qPrintable(QStringLiteral("ink ends at x = %1; the box's inside ends at x = %2")
                            .arg(right)
                            .arg(inside.right())));
    // Ink must start inside the label's own rectangle and strictly right of the box's inner left
    // edge.
    QVERIFY(left >= rows.left() && left > inside.left());
    QVERIFY2(label->geometry().right() <= inside.right(),
             qPrintable(QStringLiteral("label ends at x = %1").arg(label->geometry().right())));
}

void TestAbout::onlyTheButtonTakesFocus() {
    QList<QWidget*> focusable;
    for (QWidget* w : Form3->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QScrollBar*>(w))
            focusable << w;
    QCOMPARE(focusable.size(), 1);
    QCOMPARE(focusable.first()->objectName(), QStringLiteral("Button1"));
}

void TestAbout::links_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target"); // empty: opens nothing
    const toolkit::Sites& sites = toolkit::Sites::current();
    const QString promo = sites.promotion.toString(QUrl::StripTrailingSlash);
    // Label4 and Label2 both open the promotion address, told apart by their query strings; Label3
    // opens a mail link to the contact address.
    QTest::newRow("site address") << "Label4" << promo + "/?id=Tessoly20110313_click";
    QTest::newRow("version text") << "Label2" << promo + "/?id=Tessoly20110313";
    QTest::newRow("e-mail address") << "Label3"
                                    << "mailto:" + sites.contact;
    QTest::newRow("product name") << "Label1"
                                  << "";
    QTest::newRow("copyright line") << "Label7"
                                    << "";
}

void TestAbout::links() {
    QFETCH(QString, label);
    QFETCH(QString, target);
    Form1->AboutClick();
    auto* w = testing::child<toolkit::TextLabel>(Form3, label);
    // (2, 2) lies just inside the label's top-left corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2));
    if (target.isEmpty())
        QVERIFY(m_catcher->urls.isEmpty());
    else
        QCOMPARE(m_catcher->urls, QList<QUrl>{QUrl(target)});
    QVERIFY(Form3->isVisible()); // the About window stays open
}

void TestAbout::aboutShowsOneWindowInFront() {
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1));
    // Counted with Form3 already made by init, so an About that made a new window would raise the
    // count.
    const int windows = QApplication::topLevelWidgets().size();
    testing::child<QAction>(m_form1, QStringLiteral("About"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    m_form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form1));
    // The second trigger comes after the main window has taken focus back, and must bring the same
    // About window to the front.
    testing::child<QAction>(m_form1, QStringLiteral("About"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void TestAbout::transientForTheMainWindowWithItsOwnFrame() {
    m_form1->show();
    // Run twice so the parent and flags also hold on the second show.
    for (int shown = 0; shown < 2; ++shown) {
        Form1->AboutClick();
        QVERIFY(Form3->windowHandle());
        QCOMPARE(Form3->windowHandle()->transientParent(), m_form1->windowHandle());
        // A window with frame, close box and the minimise and maximise boxes.
        const Qt::WindowFlags flags = Form3->windowFlags();
        // The window type must be a plain Qt::Window, not a dialog or tool window.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        // CustomizeWindowHint would switch off the default title-bar buttons.
        QVERIFY(!flags.testFlag(Qt::CustomizeWindowHint));
        Form3->close();
    }
}

void TestAbout::hiddenByButtonAndCloseKeepingPlaceAndSize() {
    Form1->AboutClick();
    Form3->move(300, 280);
    Form3->resize(400, 300);
    const QRect placed = Form3->geometry();
    QTest::mouseClick(testing::child<QPushButton>(Form3, QStringLiteral("Button1")),
                      Qt::LeftButton);
    QVERIFY(!Form3->isVisible());
    Form1->AboutClick();
    QVERIFY(Form3->isVisible());
    QCOMPARE(Form3->geometry(), placed);
    // close() hides the window too: the next AboutClick shows the same Form3 at the same place.
    Form3->close();
    QVERIFY(!Form3->isVisible());
    Form1->AboutClick();
    QCOMPARE(Form3->geometry(), placed);
}

void TestAbout::scrollBarsWhenSmallerThanContents() {
    Form1->AboutClick();
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    auto* area = Form3->findChild<QScrollArea*>();
    QVERIFY(area);
    // QTRY_ waits because the scroll area shows or hides its bars only after resize and layout
    // events.
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    // 150 by 100 is smaller than the content in both directions, whose bevel and button reach past
    // 300 wide and 200 high, so both bars must appear.
    Form3->resize(150, 100);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
}

void TestAbout::mainWindowKeepsWorkingWhileOpen() {
    m_form1->show();
    Form1->AboutClick();
    QVERIFY(Form3->isVisible());
    auto* title = testing::child<QWidget>(m_form1, QStringLiteral("TitleWords"));
    // The main window's own action still takes effect while the About window is open: its title
    // words hide.
    testing::child<QAction>(m_form1, QStringLiteral("ShowTitleMenu"))->trigger();
    QVERIFY(title->isHidden());
    QVERIFY(!Form3->isModal());
}

MORVANE_TEST_MAIN(TestAbout)

#include "tst_about.moc"
