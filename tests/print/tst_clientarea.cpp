/*
 * Checks that toolkit::paintClientArea, drawn onto an image the size of the form, matches the
 * form's own grab within testsupport::kPixelTolerance. Before each row, init shows Form1 and waits
 * until it is exposed, and cleanup destroys it. Each row first triggers its menu actions, may
 * scroll the LeftWords column to its top and may add a label to Panel1. Only then are the shown
 * and drawn images taken.
 */
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/PixelCompare.h"
#include "common/TestMain.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/print/ClientAreaPainter.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

// The client area as the page draws it, here onto an image at the screen's
// resolution: the window as it shows, element for element.
class TestClientArea : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drawsTheWindowAsShown_data();
    void drawsTheWindowAsShown();

private:
    testing::Forms m_forms;
    TForm1* m_form = nullptr;
};

void TestClientArea::init() {
    m_forms.create(testing::Forms::OnlyForm1);
    m_form = m_forms.form1();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestClientArea::cleanup() {
    m_form = nullptr;
    m_forms.destroy();
}

void TestClientArea::drawsTheWindowAsShown_data() {
    QTest::addColumn<QStringList>("items"); // menu items run first
    QTest::addColumn<bool>("scrolledToTop");
    QTest::addColumn<bool>("otherWidget"); // a widget of a kind drawn as an image
    QTest::newRow("default label") << QStringList{} << false << false;
    QTest::newRow("background in the corners, badge, divider")
        << QStringList{"BackImageMenu", "CDMenu", "ShowMenuLineMenu"} << false << false;
    QTest::newRow("whole background, no title, no columns")
        << QStringList{"BackImageMenu", "ShowOutCricleMenu", "ShowTitleMenu", "ShowLeftMenu",
                       "ShowRightMenu"}
        << false << false;
    QTest::newRow("column scrolled to its start") << QStringList{} << true << false;
    QTest::newRow("a widget of another kind") << QStringList{"BackImageMenu"} << false << true;
}

void TestClientArea::drawsTheWindowAsShown() {
    // At any other ratio the grab has more pixels than m_form->size(), so the two images could not
    // be compared pixel for pixel.
    if (m_form->devicePixelRatio() != 1)
        QSKIP("compares with the window's own image at 96 dpi");
    QFETCH(QStringList, items);
    QFETCH(bool, scrolledToTop);
    QFETCH(bool, otherWidget);
    // Actions run in the row's order, before any scrolling or added label.
    for (const QString& item : items)
        testing::child<QAction>(m_form, item)->trigger();
    if (scrolledToTop)
        testing::child<toolkit::Memo>(m_form, QStringLiteral("LeftWords"))
            ->verticalScrollBar()
            ->setValue(0);
    if (otherWidget) {
        // The label's parent is Panel1, so the form's widgets own it and no cleanup of its own is
        // needed.
        auto* label = new QLabel(QStringLiteral("Other"),
                                 testing::child<QWidget>(m_form, QStringLiteral("Panel1")));
        label->setGeometry(10, 10, 60, 20);
        label->show();
    }
    // The caret blinks on screen and is no part of the page.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    // Lets the triggered actions, the scroll, the new label and the lost focus repaint before the
    // window is grabbed.
    QCoreApplication::processEvents();
    const QImage shown = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(m_form->size(), QImage::Format_RGB32);
    drawn.fill(Qt::red); // what is left unpainted shows
    QPainter painter(&drawn);
    toolkit::paintClientArea(painter, *m_form);
    // The painter is ended before the drawn image is read, so all its painting is in the image.
    painter.end();
    MORVANE_COMPARE_PIXELS(drawn, shown, testsupport::kPixelTolerance);
}

MORVANE_TEST_MAIN(TestClientArea)

#include "tst_clientarea.moc"
