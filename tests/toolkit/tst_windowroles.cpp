#include "toolkit/startup/PlatformChoice.h"
#include "toolkit/web/StripDocking.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowTie.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Windows of the program among the desktop's: the platform asked for, the
// tie of secondary windows to their owner, and docking the strip.
class TestWindowRoles : public QObject {
    Q_OBJECT
private slots:
    void platformToRequest_data();
    void platformToRequest();
    void requestPlatformLeavesAChoiceAlone();
    void tiedWindowIsTransientForItsOwnerOnEveryShow();
    void dockedStripSitsUnderTheOuterFrameAndBelongsToTheMainWindow();
    void tiedWindowsFollowTheirOwnerIntoMinimisedAndBack();
};

void TestWindowRoles::platformToRequest_data() {
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("requested"); // empty: nothing asked for
    QTest::newRow("unset: X11 first") << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("blank: X11 first") << QByteArray("  ") << QByteArray("xcb;wayland");
    QTest::newRow("offscreen kept") << QByteArray("offscreen") << QByteArray();
    QTest::newRow("wayland kept") << QByteArray("wayland") << QByteArray();
    QTest::newRow("xcb kept") << QByteArray("xcb") << QByteArray();
}

void TestWindowRoles::platformToRequest() {
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, requested);
    QCOMPARE(toolkit::platformToRequest(set), requested);
}

void TestWindowRoles::requestPlatformLeavesAChoiceAlone() {
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::requestPlatform();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    qunsetenv("QT_QPA_PLATFORM");
    toolkit::requestPlatform();
    QVERIFY(qgetenv("QT_QPA_PLATFORM").startsWith("xcb;"));
    qputenv("QT_QPA_PLATFORM", before);
    qunsetenv("XDG_SESSION_TYPE");
}

void TestWindowRoles::tiedWindowIsTransientForItsOwnerOnEveryShow() {
    QWidget owner;
    owner.show();
    QWidget window;
    toolkit::keepWith(window, owner);
    toolkit::keepWith(window, owner); // a second call adds nothing
    QCOMPARE(window.children().size(), 1);
    window.show();
    QVERIFY(window.windowHandle());
    QCOMPARE(window.windowHandle()->transientParent(), owner.windowHandle());
    // A change of window flags makes a new native window; the tie holds.
    window.hide();
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.show();
    QCOMPARE(window.windowHandle()->transientParent(), owner.windowHandle());
    window.hide();
    window.show();
    QCOMPARE(window.windowHandle()->transientParent(), owner.windowHandle());
}

void TestWindowRoles::dockedStripSitsUnderTheOuterFrameAndBelongsToTheMainWindow() {
    QWidget mainWindow;
    mainWindow.resize(509, 501);
    mainWindow.move(204, 1);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QWidget strip;
    strip.resize(448, 60);
    toolkit::dockUnder(strip, mainWindow);
    const QRect outer = toolkit::outerFrame(mainWindow);
    QCOMPARE(outer, mainWindow.frameGeometry());
    QCOMPARE(strip.pos(), QPoint(outer.left(), outer.top() + outer.height()));
    QVERIFY(strip.isHidden()); // docking never shows it
    strip.show();
    QCOMPARE(strip.windowHandle()->transientParent(), mainWindow.windowHandle());
}

// The owner minimised by the program itself (no manager here): of two tied
// windows, only the one that was shown comes back.
void TestWindowRoles::tiedWindowsFollowTheirOwnerIntoMinimisedAndBack() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget shown;
    QWidget closed;
    toolkit::keepWith(shown, owner);
    toolkit::keepWith(closed, owner);
    shown.show();
    closed.show();
    closed.close();

    owner.setWindowState(Qt::WindowMinimized);
    QVERIFY(shown.isHidden());
    QVERIFY(closed.isHidden());
    owner.setWindowState(Qt::WindowNoState);
    QVERIFY(shown.isVisible());
    QVERIFY(closed.isHidden());

    // Minimised and restored again: the same once more.
    owner.setWindowState(Qt::WindowMinimized);
    QVERIFY(shown.isHidden());
    owner.setWindowState(Qt::WindowMaximized);
    QVERIFY(shown.isVisible());
    QVERIFY(closed.isHidden());
}

QTEST_MAIN(TestWindowRoles)
#include "tst_windowroles.moc"
