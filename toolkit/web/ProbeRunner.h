#pragma once

#include <QObject>
#include <QUrl>
#include <thread>

namespace toolkit {

// Runs the connectivity probe (ConnectivityProbe.h) on a thread of its own,
// one probe at a time, so that the windows go on while it waits; its answer
// comes back as `answered`, a queued signal delivered on the thread this
// object lives on. Destroying the runner stops a probe in flight at once
// and waits for its thread: the answer is then dropped and never delivered.
class ProbeRunner : public QObject {
    Q_OBJECT
public:
    explicit ProbeRunner(QObject* parent = nullptr);
    ~ProbeRunner() override;

    // Starts a probe of `url` bounded by `timeoutMs`; false (and nothing
    // started) while another one is in flight, or when no thread can be had.
    bool start(const QUrl& url, int timeoutMs = 3000);
    bool busy() const { return m_busy; }

signals:
    void answered(bool reachable);

private:
    void finish(bool reachable);

    bool m_busy = false;
    std::jthread m_thread; // the last probe's; joined before a new one starts
};

} // namespace toolkit
