#include "toolkit/print/WorkerCall.h"

#include "toolkit/core/Error.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace toolkit {

namespace {

// What the worker and the waiting thread share. The worker keeps it alive
// until it is done, whoever waits for it or not.
struct Shared {
    Shared()
        : done(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Shared() {
        if (done >= 0)
            close(done);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    const int done; // becomes readable when the work has finished
    std::atomic<bool> finished = false;
};

} // namespace

WorkerCall::Outcome WorkerCall::run(std::function<void()> work, std::chrono::milliseconds bound) {
    auto shared = std::make_shared<Shared>();
    if (shared->done < 0)
        throw Error(QStringLiteral("Out of system resources"));
    std::thread([shared, work = std::move(work)] {
        work();
        shared->finished = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(shared->done, &one, sizeof one);
    }).detach();

    QEventLoop loop;
    QSocketNotifier notifier(shared->done, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&loop] { loop.quit(); });
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(bound);
    // Returns at once, or when the application is told to quit (which ends
    // every running loop).
    if (!shared->finished)
        loop.exec();
    if (shared->finished)
        return Outcome::Done;
    return timedOut ? Outcome::TimedOut : Outcome::Ending;
}

} // namespace toolkit
