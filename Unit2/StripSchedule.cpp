#include "Unit2/StripSchedule.h"

StripSchedule::Step StripSchedule::start() {
    return {.probe = Probe::StartUp};
}

StripSchedule::Step StripSchedule::mainWindowDrawn() {
    m_mainWindowDrawn = true;
    return showIfReady();
}

StripSchedule::Step StripSchedule::tick() {
    if (m_engineMissing)
        return {};
    if (m_inFlight != Probe::None) {
        // Kept, one at most: it probes when the probe in flight has answered.
        m_tickWaiting = true;
        return {};
    }
    return {.probe = Probe::Tick};
}

StripSchedule::Step StripSchedule::answered(bool reachable) {
    const Probe why = m_inFlight;
    m_inFlight = Probe::None;
    if (!reachable)
        return {};
    if (why == Probe::StartUp) {
        m_startUpReached = true;
        return showIfReady();
    }
    if (why == Probe::Tick)
        return {.page = Page::Next};
    return {};
}

StripSchedule::Step StripSchedule::takeWaitingTick() {
    if (!m_tickWaiting)
        return {};
    m_tickWaiting = false;
    return tick();
}

void StripSchedule::probeStarted(Probe why) {
    m_inFlight = why;
}

void StripSchedule::markEngineMissing() {
    m_engineMissing = true;
}

// Shown once: when both the start-up probe has reached the site and the main
// window is on screen (the browser engine is loaded only then).
StripSchedule::Step StripSchedule::showIfReady() {
    if (!m_startUpReached || !m_mainWindowDrawn)
        return {};
    m_startUpReached = false;
    return {.page = Page::First};
}

void StripSchedule::firstPageShown() {
    m_page = 0;
}

int StripSchedule::nextPage() {
    if (++m_page > kPageCount)
        m_page = 1;
    return m_page;
}

bool StripSchedule::timedPageDue() {
    if (m_timedPageOpened)
        return false;
    m_timedPageOpened = true;
    return true;
}
