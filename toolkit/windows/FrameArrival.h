#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace toolkit {

// Tells when the window manager frames a window (takes it into a frame of
// its own) or announces new frame extents for it. Each time, `then` is
// called with the window once the event loop is back, after Qt has handled
// the event itself.
// Nothing is told off X11.
class FrameArrival : public QObject, public QAbstractNativeEventFilter {
public:
    FrameArrival(const QWidget& window, std::function<void(const QWidget&)> then, QObject* parent);
    ~FrameArrival() override;

    // The window watched from now on.
    void follow(const QWidget& window);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    QPointer<const QWidget> m_window;
    std::function<void(const QWidget&)> m_then;
};

} // namespace toolkit
