#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

namespace toolkit {

// Runs a piece of work (reading and decoding a file) on a thread of its own,
// so that the windows' thread never waits on the file system, and says when
// it is done with finished(), on the thread that made the job.
//
// The thread is never waited for: destroying the job before the work is done
// only drops its result. The work may still be blocked in a read of a stalled
// file system then; it ends on its own, or with the process, which does not
// wait for it either. So the work keeps everything it uses in what it owns
// (its captures), never in the job or its owner.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJob(std::function<void()> work, QObject* parent = nullptr);
    ~BackgroundJob() override;

    bool isFinished() const;
    // What the work threw, or null.
    std::exception_ptr error() const;

signals:
    void finished();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace toolkit
