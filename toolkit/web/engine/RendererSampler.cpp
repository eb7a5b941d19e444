#include "RendererSampler.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

constexpr int kSampleMs = 250;
// The window over which the main thread is judged busy or not.
constexpr qint64 kBusyWindowMs = 1000;

QByteArray readProc(qint64 pid, const QString& what) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(what));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process's anonymous resident memory (its own heap, not the libraries
// and files it maps), in bytes; 0 when it cannot be read.
qint64 anonymousMemory(qint64 pid) {
    for (const QByteArray& line : readProc(pid, QStringLiteral("status")).split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// How long the process's main thread has run or waited to run, in
// milliseconds: a thread that never sleeps counts the whole time, however
// loaded the machine. -1 when it cannot be read.
qint64 mainThreadRunnableMs(qint64 pid) {
    const QList<QByteArray> fields =
        readProc(pid, QStringLiteral("task/%1/schedstat").arg(pid)).trimmed().split(' ');
    if (fields.size() < 2)
        return -1;
    bool onCpu = false;
    bool waiting = false;
    const qint64 ns = fields[0].toLongLong(&onCpu) + fields[1].toLongLong(&waiting);
    return onCpu && waiting ? ns / 1000000 : -1;
}

} // namespace

RendererSampler::RendererSampler(qint64 boundBytes)
    : m_boundBytes(boundBytes)
    , m_timer(this) {
    m_timer.setInterval(kSampleMs);
    connect(&m_timer, &QTimer::timeout, this, &RendererSampler::sample);
    m_clock.start();
}

void RendererSampler::watch(qint64 pid) {
    if (pid == m_pid)
        return;
    m_pid = pid;
    m_reportedOver = false;
    m_runnableMsAtMark = -1;
    m_lastBytes = 0;
    m_lastPid = pid;
    if (pid > 0) {
        m_timer.start();
        sample();
    } else {
        m_timer.stop();
    }
}

qint64 RendererSampler::lastBytes(qint64 pid) const {
    return m_lastPid == pid ? m_lastBytes.load() : 0;
}

void RendererSampler::sample() {
    const qint64 pid = m_pid;
    const qint64 bytes = anonymousMemory(pid);
    m_lastBytes = bytes;
    if (bytes > m_boundBytes && !m_reportedOver) {
        m_reportedOver = true;
        emit overBound(pid);
    }
    const qint64 runnable = mainThreadRunnableMs(pid);
    const qint64 now = m_clock.elapsed();
    if (runnable < 0)
        return;
    if (m_runnableMsAtMark < 0) {
        m_runnableMsAtMark = runnable;
        m_clockMsAtMark = now;
        return;
    }
    const qint64 window = now - m_clockMsAtMark;
    if (window < kBusyWindowMs)
        return;
    if ((runnable - m_runnableMsAtMark) * 2 >= window)
        emit busy(pid);
    m_runnableMsAtMark = runnable;
    m_clockMsAtMark = now;
}
