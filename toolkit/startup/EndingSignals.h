#pragma once

#include <QObject>
#include <functional>
#include <thread>

class QSocketNotifier;

namespace toolkit {

// Turns SIGTERM, SIGHUP and SIGINT (a session's end, a closed terminal,
// kill, Ctrl+C) into a call of `onEnding` from the event loop, where the
// program can close its windows as usual instead of dying in the middle of
// whatever it was doing. The signal handler only writes a byte to a pipe that
// a socket notifier watches. While this object lives it owns the three
// signals (but a hang-up ignored from the start, as under nohup, stays
// ignored); destroying it gives them back their default action.
//
// Should the windows' thread not get back to its loop in time (whatever holds
// it), a watch thread of this object's own ends the process with 0, output
// flushed, kGraceMs after the signal. (The workers of OffThread never take
// the signals, so the handler runs on a thread that is not stuck in a read.)
class EndingSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kGraceMs = 1500;

    explicit EndingSignals(std::function<void()> onEnding, QObject* parent = nullptr);
    ~EndingSignals() override;

private:
    void drain();

    std::function<void()> m_onEnding;
    QSocketNotifier* m_notifier = nullptr;
    std::thread m_watch; // joined when this goes
};

} // namespace toolkit
