#include "toolkit/web/StripDocking.h"

#include "toolkit/core/AttachedOnce.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowRole.h"
#include "toolkit/windows/X11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace toolkit {

namespace {

// Docks the strip once more when the window manager frames the main window
// or announces new frame extents for it. It lives as a child of the strip.
class FrameArrivalHook : public QObject, public QAbstractNativeEventFilter {
public:
    FrameArrivalHook(QWidget& strip, const QWidget& mainWindow)
        : QObject(&strip)
        , m_main(&mainWindow) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameArrivalHook() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    void follow(const QWidget& mainWindow) { m_main = &mainWindow; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_main || !m_main->internalWinId())
            return false;
        const auto main = xcb_window_t(m_main->internalWinId());
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        bool framed = false;
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY:
            framed = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == main;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            framed = p->window == main && p->atom == extentsAtom();
            break;
        }
        default:
            break;
        }
        // After Qt has handled the event itself.
        if (framed)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_main)
                        dockUnder(*static_cast<QWidget*>(parent()), *m_main);
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    static xcb_atom_t extentsAtom() { return x11::atom(x11::connection(), "_NET_FRAME_EXTENTS"); }

    QPointer<const QWidget> m_main;
};

} // namespace

void dockUnder(QWidget& strip, const QWidget& mainWindow) {
    keepWith(strip, mainWindow, Listing::Hidden);
    attachedOnce<FrameArrivalHook>(strip, QStringLiteral("toolkit::FrameArrivalHook"), [&] {
        return new FrameArrivalHook(strip, mainWindow);
    }).follow(mainWindow);

    const QRect outer = outerFrame(mainWindow);
    const QPoint top(strip.x(), outer.top() + outer.height());
    if (strip.pos() != top)
        strip.move(top);
    const QPoint left(outer.left(), strip.y());
    if (strip.pos() != left)
        strip.move(left);
}

} // namespace toolkit
