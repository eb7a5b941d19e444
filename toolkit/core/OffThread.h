#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

namespace toolkit {

// The one way work leaves the windows' thread.
//
// Which threads there are:
// - the windows' thread, which runs the event loop and never waits on the
//   outside world (files, the print server, the network);
// - one worker thread for each piece of work given to run(), ended when the
//   work ends. A worker owns all it uses (its captures), never the caller's
//   objects, so a caller that goes away leaves it nothing to touch; it never
//   takes the ending signals (the windows' thread does). Callers bound how
//   many they leave stuck: picture reads share one worker per file and run
//   six at most (PictureReads), the print server's calls end within their
//   own bounds;
// - the ending signals' watch (EndingSignals), which ends the process with
//   0 when the loop has not done so 1.5 s after the signal;
// - threads of Qt's own (the display connection's reader, the file dialog's
//   look-ups), of the browser engine, fontconfig's start-up thread
//   (FontConfigAhead, joined before the first window) and the connectivity
//   probe's thread (ProbeRunner, joined when the strip goes; its lookup of
//   the host is a worker of ours).
//
// Who owns them: every worker is kept here, in a list the program never
// destroys; a worker that has finished is joined the next time work starts
// and when the program ends.
//
// Which waits hold the user's input: none of the windows' thread's. A caller
// that needs the answer before it can go on (printing asks the print server)
// waits in wait(), an event loop of its own that goes on repainting and
// answering the window manager and the ending signals, for no longer than
// its bound; the picture load blocks the design's input meanwhile
// (InputBlock), never the windows.
//
// What may still run after main() returns: nothing. Work stuck in the kernel
// (a read of a file system that never answers) cannot be stopped; when the
// windows are gone and such work is still running, the program flushes its
// output and ends at once with its exit code (leaveIfBusy()) instead of
// destroying Qt's globals and the libraries under it.
class OffThread {
public:
    // Runs `work` on a worker thread of its own. The future gives its result,
    // or what it threw (the exception itself: future.result() and
    // waitForFinished() throw it again); a QFutureWatcher says when. A
    // future cancelled before the work ends drops its result. When no thread
    // can be had, the future has failed with std::bad_alloc (the program's
    // report for an exhausted resource), and nothing runs.
    template <typename Work> static auto run(Work work) {
        using Result = std::invoke_result_t<Work&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        auto body = [promise, work = std::optional<Work>(std::move(work))]() mutable {
            if (!promise->isCanceled()) {
                try {
                    if constexpr (std::is_void_v<Result>)
                        (*work)();
                    else
                        promise->addResult((*work)());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
            }
            work.reset(); // what the work holds goes here, on its own thread
            promise->finish();
        };
        if (!start(std::move(body))) {
            promise->setException(std::make_exception_ptr(std::bad_alloc()));
            promise->finish();
        }
        return future;
    }

    enum class Outcome {
        Done,     // the work has finished (its result or failure is in the future)
        TimedOut, // `bound` passed first; the work goes on, its result dropped
        Ending,   // the program is ending; the work goes on, its result dropped
    };

    // Waits for `future` while the windows' thread goes on dispatching events
    // (repainting, the window manager's pings, the ending signals), for no
    // longer than `bound`. Returns at once when the application is told to
    // quit, which ends every running loop.
    static Outcome wait(QFuture<void> future, std::chrono::milliseconds bound);
    template <typename T> static Outcome wait(QFuture<T> future, std::chrono::milliseconds bound) {
        return wait(QFuture<void>(future), bound);
    }

    // run() and wait() in one; throws what the work threw.
    static Outcome call(std::function<void()> work, std::chrono::milliseconds bound);

    // How many workers are still running.
    static int running();

    // Takes an object whose destruction would wait for a thread of Qt's that
    // may be stuck in the kernel (the file dialog's model waits for its
    // look-up thread): it is never destroyed, and leaveIfBusy() ends the
    // process.
    static void leaveBehind(QObject* object);

    // The way out of main(): once the windows are gone, ends the process at
    // once with `exitCode` (output flushed, nothing destroyed) if a worker
    // still runs or an object was left behind; returns otherwise, every
    // worker joined.
    static void leaveIfBusy(int exitCode);

private:
    // Starts `body` on a worker thread; false when no thread could be had.
    static bool start(std::function<void()> body);
};

} // namespace toolkit
