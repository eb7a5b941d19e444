#pragma once

// Counts how often the windows' thread wakes while the program idles: the
// thread's voluntary context switches (each a return from waiting for
// events) and the timer events it delivers, over a stretch of its own event
// loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace bench {

class TimerEventCount : public QObject {
public:
    qint64 timers = 0;
    qint64 events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++events;
        if (event->type() == QEvent::Timer)
            ++timers;
        return false;
    }
};

// The voluntary context switches of this process's main thread so far.
inline qint64 mainThreadWakeups() {
    QFile status(QStringLiteral("/proc/self/task/%1/status").arg(getpid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLongLong();
    return -1;
}

// Runs the event loop for `seconds` and prints the wake-ups a second.
inline void printWakeups(const char* what, int seconds) {
    TimerEventCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    const qint64 before = mainThreadWakeups();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 after = mainThreadWakeups();
    QCoreApplication::instance()->removeEventFilter(&count);
    std::printf("%-8s wake-ups %6.2f/s  timer events %6.2f/s  events %7.2f/s  (%d s)\n", what,
                double(after - before) / seconds, double(count.timers) / seconds,
                double(count.events) / seconds, seconds);
    std::fflush(stdout);
}

} // namespace bench
