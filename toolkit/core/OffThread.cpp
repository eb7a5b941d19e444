#include "toolkit/core/OffThread.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <list>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace toolkit {

namespace {

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

// Every worker thread. Never destroyed: a worker stuck in the kernel when
// the program ends keeps its entry, and nothing it uses goes away under it.
struct Workers {
    std::mutex mutex;
    std::list<Worker> list;

    // Joins the workers that have finished (their threads are ending or
    // gone); how many still run. Called with the mutex held.
    int reap() {
        int stillRunning = 0;
        for (auto it = list.begin(); it != list.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = list.erase(it);
            } else {
                ++stillRunning;
                ++it;
            }
        }
        return stillRunning;
    }
};

Workers& workers() {
    static auto* all = new Workers;
    return *all;
}

// What was left behind; touched on the windows' thread only.
QList<QObject*>& leftBehind() {
    static auto* all = new QList<QObject*>;
    return *all;
}

} // namespace

bool OffThread::start(std::function<void()> body) {
    Workers& all = workers();
    const std::lock_guard lock(all.mutex);
    all.reap();
    Worker worker;
    // The ending signals go to the windows' thread, never to a worker that
    // may be stuck in the kernel: a new thread starts with them blocked.
    sigset_t endings, before;
    sigemptyset(&endings);
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&endings, signal);
    pthread_sigmask(SIG_BLOCK, &endings, &before);
    try {
        worker.thread = std::thread([body = std::move(body), done = worker.done]() mutable {
            body();
            body = nullptr;
            done->store(true);
        });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    all.list.push_back(std::move(worker));
    return true;
}

OffThread::Outcome OffThread::wait(QFuture<void> future, std::chrono::milliseconds bound) {
    if (future.isFinished())
        return Outcome::Done;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    watcher.setFuture(future);
    timer.start(bound);
    if (!future.isFinished())
        loop.exec();
    if (future.isFinished())
        return Outcome::Done;
    future.cancel(); // nobody waits for its result any more
    return timedOut ? Outcome::TimedOut : Outcome::Ending;
}

OffThread::Outcome OffThread::call(std::function<void()> work, std::chrono::milliseconds bound) {
    QFuture<void> future = run(std::move(work));
    const Outcome outcome = wait(future, bound);
    if (outcome == Outcome::Done)
        future.waitForFinished(); // throws what the work threw
    return outcome;
}

int OffThread::running() {
    Workers& all = workers();
    const std::lock_guard lock(all.mutex);
    return all.reap();
}

void OffThread::leaveBehind(QObject* object) {
    object->setParent(nullptr);
    leftBehind().append(object);
}

void OffThread::leaveIfBusy(int exitCode) {
    if (running() == 0 && leftBehind().isEmpty())
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exitCode);
}

} // namespace toolkit
