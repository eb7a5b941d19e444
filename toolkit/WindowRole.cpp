#include "toolkit/WindowRole.h"

#include "toolkit/X11.h"

#include <QEvent>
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

    xcb_client_message_event_t add{};
    add.response_type = XCB_CLIENT_MESSAGE;
    add.format = 32;
    add.window = id;
    add.type = state;
    add.data.data32[0] = 1; // _NET_WM_STATE_ADD
    add.data.data32[1] = skip[0];
    add.data.data32[2] = skip[1];
    add.data.data32[3] = 1; // from a normal application
    xcb_send_event(c, 0, x11::rootOf(c, id),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&add));
    xcb_flush(c);
}

// Lives as a child of the window and applies the tie each time it is shown.
class OwnerTie : public QObject {
public:
    OwnerTie(QWidget& window, const QWidget& owner, Listing listing)
        : QObject(&window)
        , m_owner(&owner)
        , m_listing(listing) {
        setObjectName(QStringLiteral("toolkit::OwnerTie"));
        window.installEventFilter(this);
    }

    void set(const QWidget& owner, Listing listing) {
        m_owner = &owner;
        m_listing = listing;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            auto& window = *static_cast<QWidget*>(watched);
            // Qt sends ShowToParent right after it has asked for the map. On
            // its way there it sets a parentless widget's window transient
            // for nothing (or for the whole program), so the tie is made
            // here. A window made anew while shown (a browser's first frame
            // turns the strip into an OpenGL window) is tied again.
            const bool shown = event->type() == QEvent::ShowToParent && !event->spontaneous();
            const bool remade = event->type() == QEvent::WinIdChange && window.isVisible() &&
                                window.internalWinId();
            if ((shown || remade) && m_owner)
                tie(window);
        } else if (event->type() == QEvent::Expose && watched == m_exposing &&
                   m_exposing->isExposed()) {
            // Once more when first exposed, so surely managed: a manager that
            // took the window on between the map and the states drops them,
            // and the request that follows them too.
            m_exposing->removeEventFilter(this);
            m_exposing = nullptr;
            skipTaskbarsAndPagers(*static_cast<QWidget*>(parent()));
        }
        return false;
    }

private:
    void tie(QWidget& window) {
        QWindow* handle = window.windowHandle();
        if (handle)
            handle->setTransientParent(m_owner->windowHandle());
        setTransientFor(window, *m_owner);
        if (m_listing != Listing::Hidden)
            return;
        skipTaskbarsAndPagers(window);
        if (handle && m_exposing != handle) {
            if (m_exposing)
                m_exposing->removeEventFilter(this);
            m_exposing = handle;
            handle->installEventFilter(this);
        }
    }

    QPointer<const QWidget> m_owner;
    Listing m_listing;
    QPointer<QWindow> m_exposing; // shown, not exposed yet
};

} // namespace

void keepWith(QWidget& window, const QWidget& owner, Listing listing) {
    // The only child of that name is the tie made here.
    if (auto* tie = window.findChild<QObject*>(QStringLiteral("toolkit::OwnerTie"),
                                               Qt::FindDirectChildrenOnly))
        static_cast<OwnerTie*>(tie)->set(owner, listing);
    else
        new OwnerTie(window, owner, listing);
}

} // namespace toolkit
