#pragma once

#include "Unit2/StripSchedule.h"

#include <QObject>
#include <QPointer>

class QTimer;
class QUrl;
class QWidget;
class TForm2;

namespace toolkit {
class ProbeRunner;
}

// Everything that happens to the web strip, on behalf of the main window's
// handlers: the timers, the start-up (set-up, docking, probe, first page),
// the docking rule, the page rotation and the timed page. The timetable and
// the strip's numbers are StripSchedule's; this takes its steps on the
// strip window it is given, the probe runner and the browser. With no strip
// window it does nothing.
//
// The probes run off the UI thread, one at a time, and their answers come
// back through the event loop, in order: the windows go on while the network
// is slow.
class StripController : public QObject {
    Q_OBJECT
public:
    explicit StripController(QObject* parent = nullptr);
    ~StripController() override;

    // Sets and starts the main window's timers: `pageTimer` (`Timer1`) every
    // 55 s, `timedPageTimer` (`Timer2`) at 125 s.
    void armTimers(QTimer& pageTimer, QTimer& timedPageTimer);

    // Takes `strip` as its window (null: no strip) and sets it up:
    // borderless, docked under `mainWindow`, 448 x 60 with the browser at
    // (-20, 0, 468, 80); then the start-up probe goes out. The strip shows
    // with page 1 if the probe site answers, but never before `mainWindow`
    // has first been drawn: the browser engine is loaded only then.
    void start(TForm2* strip, QWidget& mainWindow);
    // The strip's top edge to the main window's outer bottom, its left edge
    // to the main window's left.
    void dock(const QWidget& mainWindow);
    // A page tick: probes; if the probe site answers, the next of the ten
    // pages (after 10 comes 1); otherwise nothing at all. It never shows the
    // strip.
    void rotate();
    // Opens the timed page in the desktop's web browser (once per run) and
    // stops `timer`.
    void openTimedPage(QTimer& timer);

    // The number of the page the last successful tick asked for.
    int AdPageNumber() const { return m_schedule.AdPageNumber(); }
    // Whether a probe is in flight or a tick waits for one.
    bool probePending() const { return m_schedule.probePending(); }

signals:
    // A probe's answer has been acted on (tests and benchmarks wait for it).
    void probeAnswered(bool reachable);

private:
    void answered(bool reachable);
    void apply(StripSchedule::Step step);
    void showFirstPage();
    void showNextPage();
    void startProbe(StripSchedule::Probe why);
    // The strip's browser, made the first time it is needed. Null when the
    // browser module cannot be loaded: the strip then stays as when offline.
    QWidget* browser();
    void navigate(QWidget* browser, const QUrl& url);

    QPointer<TForm2> m_strip;
    StripSchedule m_schedule;
    toolkit::ProbeRunner* m_probe;
};
