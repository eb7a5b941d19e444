#include "toolkit/web/StripDocking.h"
#include "toolkit/windows/MinimiseFunction.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowTie.h"
#include "toolkit/windows/X11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QWidget>
#include <vector>

// On a real X server without a window manager: what the program writes for
// managers, how it asks them about frames, and the strip following a frame
// that a manager announces.
class TestX11Windows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void withoutManagerTheWindowIsItsOwnFrame();
    void stripDocksAgainWhenAFrameIsAnnounced();
    void stripPutOverTheMainWindowWaitsForAPlaceThatFits_data();
    void stripPutOverTheMainWindowWaitsForAPlaceThatFits();
    void tiesAreWrittenForManagers();
    void tiedWindowIsMinimisedWithItsOwner_data();
    void tiedWindowIsMinimisedWithItsOwner();
    void minimiseFunctionWithoutBox_data();
    void minimiseFunctionWithoutBox();

private:
    xcb_connection_t* m_c = nullptr;
    xcb_atom_t atom(const char* name);
    std::vector<uint32_t> property(const QWidget& w, const char* name, xcb_atom_t type);
    // What a manager does to minimise a window or bring it back (ICCCM).
    void setManagerState(const QWidget& w, bool iconic);
    bool mapped(const QWidget& w);
};

xcb_atom_t TestX11Windows::atom(const char* name) {
    return toolkit::x11::atom(m_c, name);
}

std::vector<uint32_t> TestX11Windows::property(const QWidget& w, const char* name,
                                               xcb_atom_t type) {
    return toolkit::x11::property(m_c, xcb_window_t(w.winId()), atom(name), type);
}

void TestX11Windows::setManagerState(const QWidget& w, bool iconic) {
    const auto id = xcb_window_t(w.winId());
    const xcb_atom_t wmState = atom("WM_STATE");
    const uint32_t state[] = {iconic ? 3u : 1u, XCB_WINDOW_NONE}; // Iconic / Normal
    if (iconic)
        xcb_unmap_window(m_c, id);
    else
        xcb_map_window(m_c, id);
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, wmState, wmState, 32, 2, state);
    xcb_flush(m_c);
}

bool TestX11Windows::mapped(const QWidget& w) {
    if (!w.internalWinId())
        return false;
    const toolkit::x11::Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(
            m_c, xcb_get_window_attributes(m_c, xcb_window_t(w.internalWinId())), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

namespace {

// What the program says about the window manager, when asked to.
QStringList g_managerNotes;
QtMessageHandler g_previous = nullptr;

void noteManager(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qstrcmp(context.category, "morvane.windows.manager") == 0)
        g_managerNotes << text;
    g_previous(type, context, text);
}

} // namespace

void TestX11Windows::initTestCase() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        QSKIP("needs an X server (run through xcb-test.sh)");
    m_c = x11->connection();
    QLoggingCategory::setFilterRules(QStringLiteral("morvane.windows.manager.info=true"));
    g_previous = qInstallMessageHandler(noteManager);
}

void TestX11Windows::withoutManagerTheWindowIsItsOwnFrame() {
    QWidget window;
    window.setFixedSize(300, 200);
    window.move(100, 50);
    window.winId();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(toolkit::askFrameExtents(window), QMargins());
    QVERIFY2(clock.elapsed() < 400, "asked a manager that is not there");
    // The manager looked for is named in the diagnostics: here, none.
    QCOMPARE(g_managerNotes.filter(QStringLiteral("window manager")),
             QStringList{QStringLiteral("no window manager")});
    toolkit::placeFrameAt(window, QPoint(120, 1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.geometry(), QRect(120, 1, 300, 200));
    QCOMPARE(toolkit::frameExtents(window), QMargins());
    QCOMPARE(toolkit::outerFrame(window), QRect(120, 1, 300, 200));
}

void TestX11Windows::stripDocksAgainWhenAFrameIsAnnounced() {
    QWidget mainWindow;
    mainWindow.setFixedSize(300, 200);
    mainWindow.move(100, 50);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QWidget strip(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    strip.resize(100, 20);
    toolkit::dockUnder(strip, mainWindow);
    QCOMPARE(strip.pos(), QPoint(100, 250));
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));

    // A manager announces a frame of 2, 2, 30 and 3 pixels (left, right,
    // top, bottom) around the window it has not moved: the frame now reaches
    // 33 pixels further down.
    const uint32_t extents[] = {2, 2, 30, 3};
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, xcb_window_t(mainWindow.winId()),
                        atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
    xcb_flush(m_c);
    QTRY_COMPARE(strip.pos(), QPoint(100, 50 + 30 + 200 + 3));
    QCOMPARE(toolkit::frameExtents(mainWindow), QMargins(2, 30, 2, 3));
}

// A manager that will not leave a window partly off the screen (mutter)
// pushes the strip of a main window low on the screen up over it. Played
// here by the test moving the strip's window itself (there is no manager):
// put over the main window, the strip hides, and a later docking shows it
// again only where it lies wholly on the screen; put elsewhere, it stays.
void TestX11Windows::stripPutOverTheMainWindowWaitsForAPlaceThatFits_data() {
    QTest::addColumn<QPoint>("putAt");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("over the bottom of the main window") << QPoint(100, 240) << true;
    QTest::newRow("one row over it, a frame's rounding") << QPoint(100, 249) << false;
    QTest::newRow("beside it") << QPoint(420, 250) << false;
}

void TestX11Windows::stripPutOverTheMainWindowWaitsForAPlaceThatFits() {
    QFETCH(QPoint, putAt);
    QFETCH(bool, hidden);
    QWidget mainWindow;
    mainWindow.setFixedSize(300, 200);
    mainWindow.move(100, 50);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QWidget strip(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    strip.resize(100, 20);
    toolkit::dockUnder(strip, mainWindow);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QCOMPARE(strip.pos(), QPoint(100, 250));

    const uint32_t at[] = {uint32_t(putAt.x()), uint32_t(putAt.y())};
    xcb_configure_window(m_c, xcb_window_t(strip.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(m_c);
    QTRY_COMPARE(strip.pos(), putAt);
    QTest::qWait(100);
    QCOMPARE(strip.isHidden(), hidden);
    if (!hidden)
        return;

    // Docked low on the screen (1024 rows), where 20 rows do not fit under
    // the main window: still hidden.
    mainWindow.move(100, 1024 - 200 - 10);
    QTRY_COMPARE(mainWindow.pos(), QPoint(100, 814));
    toolkit::dockUnder(strip, mainWindow);
    QCOMPARE(strip.pos(), QPoint(100, 1014));
    QVERIFY(strip.isHidden());
    // Docked where it fits: shown there.
    mainWindow.move(100, 50);
    QTRY_COMPARE(mainWindow.pos(), QPoint(100, 50));
    toolkit::dockUnder(strip, mainWindow);
    QVERIFY(strip.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QTRY_COMPARE(strip.pos(), QPoint(100, 250));
}

void TestX11Windows::tiesAreWrittenForManagers() {
    QWidget owner;
    owner.show();
    QWidget window;
    toolkit::keepWith(window, owner);
    for (int show = 0; show < 2; ++show) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(property(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW),
                 std::vector<uint32_t>{uint32_t(owner.winId())});
        const auto states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
        for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            QCOMPARE(std::count(states.begin(), states.end(), atom(name)), 1);
        window.hide();
    }
}

// The manager's part is played here: the owner is unmapped and marked
// Iconic, then mapped again and marked Normal.
void TestX11Windows::tiedWindowIsMinimisedWithItsOwner_data() {
    QTest::addColumn<bool>("shownBefore");     // shown when the owner is minimised
    QTest::addColumn<bool>("minimisedToo");    // the manager minimises it as well
    QTest::addColumn<bool>("closedWhileAway"); // the program hides it meanwhile
    QTest::addColumn<bool>("shownWhileAway");  // the program shows it meanwhile
    QTest::addColumn<bool>("shownAfter");
    QTest::addColumn<bool>("focusedBefore"); // it had the focus, not the owner
    QTest::addColumn<bool>("focusedAfter");
    // clang-format off
    QTest::newRow("shown") << true << false << false << false << true << false << false;
    QTest::newRow("shown, focused") << true << false << false << false << true << true << true;
    QTest::newRow("shown, minimised by the manager too")
        << true << true << false << false << true << true << true;
    QTest::newRow("never shown") << false << false << false << false << false << false << false;
    QTest::newRow("closed while the owner is away")
        << true << false << true << false << false << true << false;
    QTest::newRow("shown while the owner is away")
        << false << false << false << true << true << false << false;
    // clang-format on
}

void TestX11Windows::tiedWindowIsMinimisedWithItsOwner() {
    QFETCH(bool, shownBefore);
    QFETCH(bool, minimisedToo);
    QFETCH(bool, closedWhileAway);
    QFETCH(bool, shownWhileAway);
    QFETCH(bool, shownAfter);
    QFETCH(bool, focusedBefore);
    QFETCH(bool, focusedAfter);
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget window;
    window.resize(100, 50);
    window.move(300, 300);
    toolkit::keepWith(window, owner);
    if (shownBefore) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget& focused = focusedBefore ? window : owner;
    focused.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), focused.windowHandle());

    if (minimisedToo)
        setManagerState(window, true);
    setManagerState(owner, true);
    QTRY_VERIFY(owner.isMinimized());
    QTRY_VERIFY(!mapped(window));
    QVERIFY(window.isHidden());
    if (closedWhileAway)
        window.close();
    if (shownWhileAway) {
        window.show();
        QVERIFY(window.isHidden());
    }
    QTest::qWait(200);
    QVERIFY(!mapped(window));

    setManagerState(owner, false);
    QTRY_VERIFY(!owner.isMinimized());
    if (shownAfter) {
        QTRY_VERIFY(mapped(window));
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QCOMPARE(window.pos(), QPoint(300, 300));
        QCOMPARE(property(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW),
                 std::vector<uint32_t>{uint32_t(owner.winId())});
    } else {
        QTest::qWait(200);
        QVERIFY(window.isHidden());
        QVERIFY(!mapped(window));
    }
    // Without a manager nobody but the program gives the focus back: to the
    // window that had it, or to the owner where that window stays hidden.
    QTRY_COMPARE(QGuiApplication::focusWindow(), (focusedAfter ? window : owner).windowHandle());
}

// A manager announced by name only (its check window), or nobody: every
// manager but xfwm4, which would draw a box for it, is told that the window
// can be minimised (icewm and mutter refuse otherwise), and the decorations
// (no minimise box) stay as Qt wrote them.
void TestX11Windows::minimiseFunctionWithoutBox_data() {
    QTest::addColumn<QByteArray>("manager");
    QTest::addColumn<bool>("added");
    QTest::newRow("no manager") << QByteArray() << true;
    QTest::newRow("icewm") << QByteArray("IceWM 3.3.1 (Linux/x86_64)") << true;
    QTest::newRow("mutter") << QByteArray("Mutter") << true;
    QTest::newRow("GNOME Shell") << QByteArray("GNOME Shell") << true;
    QTest::newRow("KWin") << QByteArray("KWin") << true;
    QTest::newRow("openbox") << QByteArray("Openbox") << true;
    QTest::newRow("xfwm4") << QByteArray("Xfwm4") << false;
}

void TestX11Windows::minimiseFunctionWithoutBox() {
    QFETCH(QByteArray, manager);
    QFETCH(bool, added);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t announcer = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, announcer, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!manager.isEmpty()) {
        for (xcb_window_t w : {root, announcer})
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, check, XCB_ATOM_WINDOW, 32, 1,
                                &announcer);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, announcer, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(manager.size()), manager.data());
    }
    xcb_flush(m_c);

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    toolkit::allowMinimiseWithoutBox(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const xcb_atom_t hintsAtom = atom("_MOTIF_WM_HINTS");
    const auto hints = property(window, "_MOTIF_WM_HINTS", hintsAtom);
    xcb_delete_property(m_c, root, check);
    xcb_destroy_window(m_c, announcer);
    xcb_flush(m_c);

    QCOMPARE(hints.size(), std::size_t(5));
    constexpr uint32_t minimiseFunction = 1u << 3, minimiseBox = 1u << 5;
    QCOMPARE(bool(hints[1] & minimiseFunction), added);
    QVERIFY(!(hints[2] & minimiseBox));
    QVERIFY(hints[1] & (1u << 5)); // closing stays allowed
}

QTEST_MAIN(TestX11Windows)
#include "tst_x11_windows.moc"
