#include "toolkit/startup/FirstFrame.h"

#include "toolkit/startup/Logging.h"
#include "toolkit/windows/X11.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace toolkit {

namespace {

// Watches the window's expose events; the one that finds it exposed is
// painted by the window itself as soon as the filter lets it through, so the
// call is queued behind it.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> then)
        : QObject(&window)
        , m_window(&window)
        , m_then(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_window->windowHandle() &&
            m_window->windowHandle()->isExposed())
            fire(watched);
        return false;
    }

    void fire(QObject* watched) {
        if (watched)
            watched->removeEventFilter(this);
        QTimer::singleShot(0, m_window, [then = std::move(m_then)] {
            // The painted frame may still wait in the connection's buffer;
            // it goes to the display before what comes next.
            if (xcb_connection_t* c = x11::connection())
                xcb_flush(c);
            qCDebug(lcStartup) << "first frame on screen";
            then();
        });
        deleteLater();
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_then;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> then) {
    auto* watch = new FirstFrameWatch(window, std::move(then));
    QWindow* handle = window.windowHandle();
    if (handle && handle->isExposed()) {
        watch->fire(nullptr);
        return;
    }
    if (!handle) {
        window.winId(); // makes the native window, still hidden
        handle = window.windowHandle();
    }
    handle->installEventFilter(watch);
}

} // namespace toolkit
