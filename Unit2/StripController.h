#pragma once

#include <QObject>
#include <QRect>

class QTimer;
class QUrl;
class QWidget;

namespace toolkit {
class ProbeRunner;
}

// Everything that happens to the web strip (`Form2`), on behalf of the main
// window's handlers: the start-up (set-up, docking, probe, first page), the
// docking rule, the page rotation and the timed page. It keeps the page
// counter it is given and works on the strip through the `Form2` global; with
// no strip it does nothing.
//
// The probes run off the UI thread, one at a time, and their answers come
// back through the event loop, in order: the windows go on while the network
// is slow. A tick that comes while a probe is in flight is kept (one at most)
// and probes as soon as that one has answered.
class StripController : public QObject {
    Q_OBJECT
public:
    // `pageNumber` is the number of the page last asked for; it must outlive
    // the controller.
    StripController(int& pageNumber, QObject* parent = nullptr);
    ~StripController() override;

    // Borderless, docked under `mainWindow`, 448 x 60 with the browser at
    // (-20, 0, 468, 80); then the probe starts. If the probe site answers,
    // the strip is shown with page 1 and the counter set to 0, but never
    // before `mainWindow` has first been drawn: the browser engine is loaded
    // only then.
    void start(QWidget& mainWindow);
    // The strip's top edge to the main window's outer bottom, its left edge
    // to the main window's left.
    void dock(const QWidget& mainWindow);
    // Probes; if the probe site answers, the next of the ten pages (after 10
    // comes 1); otherwise nothing at all. It never shows the strip.
    void rotate();
    // Opens the timed page in the desktop's web browser and stops `timer`.
    void openTimedPage(QTimer& timer);

    // Whether a probe is in flight or a tick waits for one.
    bool probePending() const;

signals:
    // A probe's answer has been acted on (tests and benchmarks wait for it).
    void probeAnswered(bool reachable);

private:
    enum class Asking { Nothing, StartUp, Tick };

    void probe(Asking why);
    void answered(bool reachable);
    void showWhenReady();
    void nextPage();
    // The strip's browser, made the first time it is needed. Null when the
    // browser module cannot be loaded: the strip then stays as when offline.
    QWidget* browser();
    bool engineUnavailable() const;
    void navigate(QWidget* browser, const QUrl& url);

    int& m_page;
    QRect m_browserBounds;
    toolkit::ProbeRunner* m_probe;
    Asking m_asking = Asking::Nothing;
    bool m_tickWaiting = false;
    bool m_startUpReached = false;
    bool m_mainWindowDrawn = false;
};
