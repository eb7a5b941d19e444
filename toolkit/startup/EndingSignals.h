#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace toolkit {

// Turns SIGTERM, SIGHUP and SIGINT (a session's end, a closed terminal,
// kill, Ctrl+C) into a call of `onEnding` from the event loop, where the
// program can close its windows as usual instead of dying in the middle of
// whatever it was doing. The signal handler only writes a byte to a pipe that
// a socket notifier watches. While this object lives it owns the three
// signals (but a hang-up ignored from the start, as under nohup, stays
// ignored); destroying it gives them back their default action.
class EndingSignals : public QObject {
    Q_OBJECT
public:
    explicit EndingSignals(std::function<void()> onEnding, QObject* parent = nullptr);
    ~EndingSignals() override;

private:
    void drain();

    std::function<void()> m_onEnding;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace toolkit
