/*
 * Runs work on a detached thread that shares a mutex-guarded State with the job object. The thread
 * records completion and any exception there, and posts finished() only while the job still
 * exists; the destructor ends that by clearing the receiver under the same lock.
 */
#include "toolkit/core/BackgroundJob.h"

#include <QMetaObject>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace toolkit {

struct BackgroundJob::State {
    std::mutex mutex;
    BackgroundJob* receiver = nullptr; // null once the job is gone
    bool finished = false;
    std::exception_ptr error;
};

BackgroundJob::BackgroundJob(std::function<void()> work, QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>()) {
    m_state->receiver = this;
    const auto run = [state = m_state, work = std::move(work)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        work = nullptr; // what the work holds goes here, on its own thread
        const std::lock_guard lock(state->mutex);
        state->finished = true;
        state->error = error;
        // Holding the lock while posting keeps the destructor from running between the check and
        // the post. The queued call uses the receiver as its context, so it is dropped if the job
        // is destroyed first.
        if (BackgroundJob* receiver = state->receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver] { emit receiver->finished(); }, Qt::QueuedConnection);
    };
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error&) {
        throw std::bad_alloc(); // no thread to be had: reported as out of memory
    }
}

BackgroundJob::~BackgroundJob() {
    const std::lock_guard lock(m_state->mutex);
    m_state->receiver = nullptr;
}

bool BackgroundJob::isFinished() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

std::exception_ptr BackgroundJob::error() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->error;
}

} // namespace toolkit
