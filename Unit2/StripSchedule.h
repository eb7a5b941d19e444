#pragma once

#include <QRect>
#include <QSize>
#include <chrono>

// The web strip's timetable, and the strip's numbers: what happens at the
// strip's start, at the main window's first frame, at each page tick, at each
// probe answer and at the timed page. It holds the page counter
// (`AdPageNumber`), the probe in flight, the tick waiting for it and the
// first-show flags, and answers each event with the step to take; the strip
// controller (StripController.h) takes it on the window, the probe runner and
// the browser. Nothing here touches a window, a thread or the network.
//
// The rules:
// - At the start the start-up probe goes out. The strip is shown with page 1
//   once that probe has reached the probe site and the main window has first
//   been drawn, whichever comes last; the counter is then 0. A start-up probe
//   that fails leaves the strip hidden for the whole run.
// - Each tick probes; only a tick whose probe reaches the site asks for the
//   next page: 1, 2, ... 10, then 1 again. A failed probe changes nothing and
//   skips no page number. Pages go on being asked for while the strip is
//   hidden; nothing shows it later.
// - One probe at a time: a tick that comes while one is in flight waits for
//   its answer (one at most; further ticks are dropped, as a busy timer
//   drops them) and then probes.
// - Without a browser engine the strip stays as when offline: ticks no longer
//   probe.
// - The timed page opens once, at its tick; never again.
class StripSchedule {
public:
    // A new page every 55 s (the main window's `Timer1`), for the whole run.
    static constexpr std::chrono::milliseconds kPageInterval = std::chrono::seconds(55);
    // The timed page, once, 125 s after the start (the main window's `Timer2`).
    static constexpr std::chrono::milliseconds kTimedPageDelay = std::chrono::seconds(125);
    // The promotional site's pages, "/ad/1.php" to "/ad/10.php", in turn.
    static constexpr int kPageCount = 10;
    // The strip, borderless, directly under the main window: its whole area.
    static constexpr QSize kStripSize{448, 60};
    // The browser in the strip: larger than the strip, so that its left 20
    // columns and bottom 20 rows are clipped away; its top and right edges
    // are the strip's.
    static constexpr QRect kBrowserBounds{-20, 0, 468, 80};

    // What a probe in flight was started for.
    enum class Probe { None, StartUp, Tick };
    // What to do with the strip's page.
    enum class Page {
        None,
        // Show the strip with page 1, then call firstPageShown().
        First,
        // Ask for the page nextPage() gives, in the strip as it is.
        Next,
    };
    // One step: the page first, then the probe (probeStarted() once the
    // runner has taken it; a probe that cannot start is not recorded).
    struct Step {
        Page page = Page::None;
        Probe probe = Probe::None;
        bool operator==(const Step&) const = default;
    };

    // The strip is set up.
    Step start();
    // The main window's first frame is on screen.
    Step mainWindowDrawn();
    // `Timer1`.
    Step tick();
    // The probe in flight has answered.
    Step answered(bool reachable);
    // The tick that waited for that answer, if any, as a tick of its own.
    Step takeWaitingTick();

    void probeStarted(Probe why);
    // The strip's browser cannot be had: no engine for the rest of the run.
    void markEngineMissing();
    bool engineMissing() const { return m_engineMissing; }

    // Page 1 has been asked for in the shown strip: the counter is 0.
    void firstPageShown();
    // Advances the counter (after 10 comes 1) and gives the page to ask for.
    int nextPage();
    // The number of the page last asked for by a tick (0 before any).
    int AdPageNumber() const { return m_page; }

    // `Timer2`: true the first time only.
    bool timedPageDue();

    // Whether a probe is in flight or a tick waits for one.
    bool probePending() const { return m_inFlight != Probe::None || m_tickWaiting; }
    Probe probeInFlight() const { return m_inFlight; }

private:
    Step showIfReady();

    int m_page = 0;
    Probe m_inFlight = Probe::None;
    bool m_tickWaiting = false;
    bool m_startUpReached = false;
    bool m_mainWindowDrawn = false;
    bool m_engineMissing = false;
    bool m_timedPageOpened = false;
};
