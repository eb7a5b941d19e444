#include "toolkit/core/OffThread.h"
#include "toolkit/startup/EndingSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using toolkit::OffThread;

namespace {

// Work that waits until the test lets it go.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> reached{false}; // the work is under way
    void wait() {
        reached = true;
        while (!open)
            std::this_thread::sleep_for(1ms);
    }
};

} // namespace

// The one way work leaves the windows' thread: its result, what it threw,
// a bound passed, a caller gone, and the program ending while it runs.
class TestOffThread : public QObject {
    Q_OBJECT
private slots:
    void resultAndFailureComeBack_data();
    void resultAndFailureComeBack();
    void aBoundPassedLeavesTheWorkRunning();
    void aCallerGoneDropsTheResult();
    void endingTheLoopEndsTheWait();
    void theProgramEndsWhileWorkIsStuck();
    void aSignalEndsAStuckLoop();
};

void TestOffThread::resultAndFailureComeBack_data() {
    QTest::addColumn<QString>("work");
    QTest::newRow("a result") << "result";
    QTest::newRow("a runtime error") << "runtime";
    QTest::newRow("out of memory") << "bad_alloc";
    QTest::newRow("no exception class") << "int";
}

void TestOffThread::resultAndFailureComeBack() {
    QFETCH(QString, work);
    QFuture<int> future = OffThread::run([work] {
        if (work == u"runtime")
            throw std::runtime_error("read failed");
        if (work == u"bad_alloc")
            throw std::bad_alloc();
        if (work == u"int")
            throw 7;
        return 42;
    });
    QFutureWatcher<int> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    QVERIFY(future.isFinished() || finished.wait(5000));
    // The exception comes back as itself.
    try {
        const int result = future.result();
        QCOMPARE(work, QStringLiteral("result"));
        QCOMPARE(result, 42);
    } catch (const std::runtime_error& e) {
        QCOMPARE(work, QStringLiteral("runtime"));
        QCOMPARE(QByteArray(e.what()), QByteArray("read failed"));
    } catch (const std::bad_alloc&) {
        QCOMPARE(work, QStringLiteral("bad_alloc"));
    } catch (int e) {
        QCOMPARE(work, QStringLiteral("int"));
        QCOMPARE(e, 7);
    }
    QTRY_COMPARE(OffThread::running(), 0);
}

void TestOffThread::aBoundPassedLeavesTheWorkRunning() {
    auto gate = std::make_shared<Gate>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    clock.start();
    const OffThread::Outcome outcome = OffThread::call(
        [gate, done] {
            gate->wait();
            *done = true;
        },
        100ms);
    QCOMPARE(outcome, OffThread::Outcome::TimedOut);
    QVERIFY(clock.elapsed() >= 90); // a coarse timer may fire 5 % early
    QVERIFY(!*done);
    QCOMPARE(OffThread::running(), 1);
    gate->open = true;
    QTRY_VERIFY(*done);
    QTRY_COMPARE(OffThread::running(), 0);
    // What the work threw comes out of call() once it is done.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             OffThread::call([] { throw std::runtime_error("no"); }, 5000ms));
}

void TestOffThread::aCallerGoneDropsTheResult() {
    auto gate = std::make_shared<Gate>();
    std::weak_ptr<int> kept;
    bool delivered = false;
    {
        auto caller = std::make_unique<QObject>();
        auto held = std::make_shared<int>(5);
        kept = held;
        QFuture<int> future = OffThread::run([gate, held] {
            gate->wait();
            return *held;
        });
        auto* watcher = new QFutureWatcher<int>(caller.get());
        connect(watcher, &QFutureWatcherBase::finished, [&delivered] { delivered = true; });
        watcher->setFuture(future);
        held.reset();
        // Once the work is under way (cancelled before it starts, it would
        // not run at all, and what it holds would go at once)...
        QTRY_VERIFY(gate->reached);
        future.cancel();      // the caller stops waiting...
    }                         // ...and goes
    QVERIFY(!kept.expired()); // the work still holds what it uses
    gate->open = true;
    QTRY_COMPARE(OffThread::running(), 0);
    QVERIFY(kept.expired()); // released on the worker once the work ended
    QTest::qWait(50);
    QVERIFY(!delivered);
}

void TestOffThread::endingTheLoopEndsTheWait() {
    auto gate = std::make_shared<Gate>();
    // Waiting from within the application's loop, as the program does.
    OffThread::Outcome outcome = OffThread::Outcome::Done;
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        QTimer::singleShot(50, QCoreApplication::instance(), &QCoreApplication::quit);
        outcome = OffThread::call([gate] { gate->wait(); }, 10000ms);
    });
    QCoreApplication::exec();
    QCOMPARE(outcome, OffThread::Outcome::Ending);
    gate->open = true;
    QTRY_COMPARE(OffThread::running(), 0);
}

// A worker stuck for good (a read that never answers) does not keep the
// program, nor is anything destroyed under it: the process ends with its
// code once main() is done.
void TestOffThread::theProgramEndsWhileWorkIsStuck() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVANE_OFFTHREAD_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 3);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("stuck\nlogged\n"));
}

// SIGTERM ends the program with 0 even when the windows' thread never gets
// back to its loop.
void TestOffThread::aSignalEndsAStuckLoop() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVANE_OFFTHREAD_CHILD"), QStringLiteral("loop"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("ready\n"));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(10000));
    qInfo("ended %lld ms after SIGTERM", clock.elapsed());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput(), QByteArray("stuck\n"));
    QVERIFY(clock.elapsed() >= toolkit::EndingSignals::kGraceMs - 100);
}

// A child whose windows' thread is held for good once the signal comes.
int stuckLoopChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const toolkit::EndingSignals endings([] {
        std::printf("stuck\n");
        for (;;)
            std::this_thread::sleep_for(1h);
    });
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QCoreApplication::exec() + 1;
}

// The child: a worker that blocks in a read forever, logging as it starts,
// and main() ending meanwhile.
int stuckChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    std::atomic<bool> started{false};
    OffThread::run([readEnd = pipeEnds[0], &started] {
        std::printf("stuck\n");
        started = true;
        char byte;
        [[maybe_unused]] const ssize_t got = read(readEnd, &byte, 1); // never answers
    });
    while (!started)
        std::this_thread::sleep_for(1ms);
    std::printf("logged\n"); // flushed on the way out
    OffThread::leaveIfBusy(3);
    return 1; // not reached while the worker runs
}

int main(int argc, char** argv) {
    if (qEnvironmentVariable("MORVANE_OFFTHREAD_CHILD") == u"loop")
        return stuckLoopChild(argc, argv);
    if (qEnvironmentVariableIsSet("MORVANE_OFFTHREAD_CHILD"))
        return stuckChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestOffThread test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offthread.moc"
