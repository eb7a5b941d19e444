#include "toolkit/windows/WindowTie.h"

#include "toolkit/core/AttachedOnce.h"
#include "toolkit/core/QtInternals.h"
#include "toolkit/windows/FocusReturn.h"
#include "toolkit/windows/Logging.h"
#include "toolkit/windows/X11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace toolkit {

namespace {

// WM_TRANSIENT_FOR, which managers read when they take a window on and
// follow when it changes later.
void setTransientFor(const QWidget& window, const QWidget& owner) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window.internalWinId())
        return;
    const auto id = xcb_window_t(window.internalWinId());
    const auto ownerId = xcb_window_t(owner.winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                        32, 1, &ownerId);
    xcb_flush(c);
}

constexpr const char* kSkipTaskbar = "_NET_WM_STATE_SKIP_TASKBAR";
constexpr const char* kSkipPager = "_NET_WM_STATE_SKIP_PAGER";

// Sets the two skip states on a window that has just been asked to map. A
// manager that has not taken the window on yet reads them from the property;
// one that has already managed it takes them from the request it gets (the
// way a mapped window changes its states), so either order of events ends
// with both states set.
void skipTaskbarsAndPagers(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window.internalWinId())
        return;
    const auto id = xcb_window_t(window.internalWinId());
    const xcb_atom_t state = x11::atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[] = {x11::atom(c, kSkipTaskbar), x11::atom(c, kSkipPager)};

    auto states = x11::property(c, id, state, XCB_ATOM_ATOM);
    for (xcb_atom_t a : skip)
        if (std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());

    constexpr uint32_t kAdd = 1;         // _NET_WM_STATE_ADD
    constexpr uint32_t kFromProgram = 1; // from a normal application
    x11::askManager(c, x11::rootOf(c, id), id, state, {kAdd, skip[0], skip[1], kFromProgram, 0});
}

// Lives as a child of the window: applies the tie each time the window is
// shown, and hides and brings back the window with its owner.
class OwnerTie : public QObject {
public:
    OwnerTie(QWidget& window, const QWidget& owner)
        : QObject(&window)
        , m_window(window) {
        window.installEventFilter(this);
        follow(owner);
        FocusReturn::of(owner);
    }

    void set(const QWidget& owner) { follow(owner); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && m_owner) {
            // Qt sends ShowToParent right after it has asked for the map. On
            // its way there it sets a parentless widget's window transient
            // for nothing (or for the whole program), so the tie is made
            // here. A window made anew while shown (Qt re-creates a shown
            // window that gains an OpenGL child) is tied again.
            const bool ours = !event->spontaneous();
            if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
                event->type() == QEvent::WinIdChange)
                qCDebug(lcWindowTie)
                    << m_window.objectName() << event->type() << "ours" << ours << "owner minimised"
                    << ownerMinimised() << "waiting" << m_waiting;
            if (ours && event->type() == QEvent::Show && ownerMinimised()) {
                // Shown while the owner is away (Qt sends Show before it asks
                // for the map): it waits without ever being mapped. A map
                // followed at once by the withdrawal can reach a manager in
                // the wrong order (xfwm4), which then leaves it on screen.
                m_window.setAttribute(Qt::WA_DontShowOnScreen);
                m_offScreen = true;
            } else if (ours && event->type() == QEvent::ShowToParent) {
                watchOwnerState();
                tie();
                if (ownerMinimised())
                    waitForOwner();
                if (m_offScreen) {
                    m_offScreen = false;
                    m_window.setAttribute(Qt::WA_DontShowOnScreen, false);
                }
            } else if (event->type() == QEvent::WinIdChange && m_window.isVisible() &&
                       m_window.internalWinId()) {
                tie();
            } else if (event->type() == QEvent::Close && m_waiting) {
                // Closed by the program while the owner is away: it stays
                // hidden. (Hiding a window that waits does nothing, and the
                // hide Qt makes when it re-creates the native window is no
                // reason to stay away.)
                m_waiting = false;
            }
        } else if (event->type() == QEvent::Expose && watched == m_exposing &&
                   m_exposing->isExposed()) {
            // Once more when first exposed, so surely managed: a manager that
            // took the window on between the map and the states drops them,
            // and the request that follows them too.
            m_exposing->removeEventFilter(this);
            m_exposing = nullptr;
            skipTaskbarsAndPagers(m_window);
        }
        return false;
    }

private:
    void tie() {
        QWindow* handle = m_window.windowHandle();
        if (handle)
            handle->setTransientParent(m_owner->windowHandle());
        setTransientFor(m_window, *m_owner);
        skipTaskbarsAndPagers(m_window);
        if (handle && m_exposing != handle) {
            if (m_exposing)
                m_exposing->removeEventFilter(this);
            m_exposing = handle;
            handle->installEventFilter(this);
        }
    }

    void follow(const QWidget& owner) {
        m_owner = &owner;
        watchOwnerState();
    }

    // The owner's window states come from its native window, which exists
    // once the owner has been shown.
    void watchOwnerState() {
        QWindow* handle = m_owner ? m_owner->windowHandle() : nullptr;
        if (handle == m_ownerHandle)
            return;
        if (m_ownerHandle)
            disconnect(m_ownerHandle, &QWindow::windowStateChanged, this, nullptr);
        m_ownerHandle = handle;
        if (handle)
            connect(handle, &QWindow::windowStateChanged, this, &OwnerTie::ownerStateChanged);
    }

    // As the owner's native window has it: the widget learns of a change
    // only after the window has announced it.
    bool ownerMinimised() const {
        return m_ownerHandle ? m_ownerHandle->windowStates().testFlag(Qt::WindowMinimized)
                             : m_owner->isMinimized();
    }

    void ownerStateChanged(Qt::WindowState state) {
        if (m_owner)
            FocusReturn::of(*m_owner).ownerStateChanged(state);
        qCDebug(lcWindowTie) << m_window.objectName() << "owner state" << state << "waiting"
                             << m_waiting << "hidden" << m_window.isHidden();
        if (state == Qt::WindowMinimized) {
            if (!m_window.isHidden())
                waitForOwner();
        } else if (m_waiting) {
            m_waiting = false;
            bringBack();
        }
    }

    void waitForOwner() {
        m_waiting = true;
        m_window.hide();
    }

    void bringBack() {
        // A manager may have minimised the window with its owner before it
        // was hidden; shown as it is, it would come back minimised.
        if (m_window.isMinimized())
            m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
        // Shown without taking the focus, which goes back where it was (see
        // FocusReturn). The attribute counts when the native window is made;
        // one that exists already is told through its property.
        const bool quiet = m_window.testAttribute(Qt::WA_ShowWithoutActivating);
        m_window.setAttribute(Qt::WA_ShowWithoutActivating);
        QWindow* handle = m_window.windowHandle();
        if (handle)
            qtInternals::showWithoutActivating(*handle, true);
        m_window.show();
        m_window.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        if (handle)
            qtInternals::showWithoutActivating(*handle, quiet);
    }

    QWidget& m_window;
    QPointer<const QWidget> m_owner;
    QPointer<QWindow> m_ownerHandle;
    bool m_waiting = false;       // hidden with the owner, to come back with it
    QPointer<QWindow> m_exposing; // shown, not exposed yet
    bool m_offScreen = false;     // shown while the owner is away, not mapped
};

} // namespace

void keepWith(QWidget& window, const QWidget& owner) {
    attachedOnce<OwnerTie>(window, QStringLiteral("toolkit::OwnerTie"), [&] {
        return new OwnerTie(window, owner);
    }).set(owner);
}

} // namespace toolkit
