/*
 * Watches the X11 event stream for the moment the window manager frames a given window or
 * publishes its frame extents, and then calls back. The constructor installs the object as an
 * application-wide native event filter, and the destructor removes it. nativeEventFilter matches
 * each event against the window's current native id. On a match, it queues the callback through
 * the event loop. It never consumes an event.
 */
#include "toolkit/windows/FrameArrival.h"

#include "toolkit/windows/Logging.h"
#include "toolkit/windows/X11.h"

#include <QCoreApplication>
#include <QWidget>

namespace toolkit {

FrameArrival::FrameArrival(const QWidget& window, std::function<void(const QWidget&)> then,
                           QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_then(std::move(then)) {
    // From here on, every native event of the application passes through nativeEventFilter.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameArrival::~FrameArrival() {
    // The application object may already be destroyed when this object is.
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void FrameArrival::follow(const QWidget& window) {
    m_window = &window;
}

bool FrameArrival::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // m_window is null once the widget is destroyed, and internalWinId is zero before its native
    // window exists; in both cases no event can match.
    if (type != "xcb_generic_event_t" || !m_window || !m_window->internalWinId())
        return false;
    const auto id = xcb_window_t(m_window->internalWinId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool framed = false;
    // Clearing the top bit, which marks events delivered by SendEvent, lets synthetic
    // notifications match as well.
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        framed = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == id;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        framed = p->window == id && p->atom == x11::atom(x11::connection(), "_NET_FRAME_EXTENTS");
        break;
    }
    default:
        break;
    }
    if (framed) {
        qCDebug(lcWindowManager) << m_window->objectName() << "framed or frame extents announced";
        // Queued with this object as context, so the callback runs after Qt has handled the event
        // and is dropped if this object dies first; the lambda checks m_window again because the
        // widget may be gone by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_window)
                    m_then(*m_window);
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace toolkit
