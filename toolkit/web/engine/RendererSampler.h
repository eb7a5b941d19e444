#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>

// Reads one renderer from outside, on a thread of its own (a child of no
// one: RendererWatch moves it to its thread): four times a second its
// anonymous resident memory and how long its main thread ran or waited to
// run, from /proc. It reports only what crosses a line: a renderer over
// `boundBytes` (once per renderer), and a main thread that has run or
// waited to run for at least half of the last second (at most once a second),
// the one case in which a renderer may have stopped answering. A renderer
// that idles costs the windows' thread nothing.
class RendererSampler : public QObject {
    Q_OBJECT
public:
    explicit RendererSampler(qint64 boundBytes);

    // Watches `pid` from now on (0: none). Runs on the sampler's thread
    // (queue the call).
    void watch(qint64 pid);
    // The last memory read of `pid`, in bytes; 0 when it has not been read
    // yet. Safe from any thread.
    qint64 lastBytes(qint64 pid) const;

signals:
    void overBound(qint64 pid);
    void busy(qint64 pid);

private:
    void sample();

    const qint64 m_boundBytes;
    QTimer m_timer;
    qint64 m_pid = 0;
    bool m_reportedOver = false;
    // The main thread's time running or waiting to run, and the clock, at
    // the start of the present second; -1 before the first read.
    qint64 m_runnableMsAtMark = -1;
    qint64 m_clockMsAtMark = 0;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastPid{0};
    std::atomic<qint64> m_lastBytes{0};
};
