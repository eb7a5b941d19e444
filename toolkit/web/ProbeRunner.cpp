#include "toolkit/web/ProbeRunner.h"

#include "toolkit/web/ConnectivityProbe.h"
#include "toolkit/web/Logging.h"

#include <QMetaObject>
#include <system_error>

namespace toolkit {

ProbeRunner::ProbeRunner(QObject* parent)
    : QObject(parent) {}

ProbeRunner::~ProbeRunner() {
    // Wakes a probe waiting on the network and joins its thread here, before
    // this object goes; an answer it posted already is discarded with it.
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool ProbeRunner::start(const QUrl& url, int timeoutMs) {
    if (m_busy) {
        qCDebug(lcProbe).noquote()
            << "probe of" << url.toDisplayString() << "not started: one is in flight";
        return false;
    }
    // The previous probe has answered: its thread has finished or is about to.
    if (m_thread.joinable())
        m_thread.join();
    try {
        m_thread = std::jthread([this, url, timeoutMs](std::stop_token stop) {
            const bool reachable = probeConnection(url, timeoutMs, stop);
            if (stop.stop_requested())
                return;
            QMetaObject::invokeMethod(
                this, [this, reachable] { finish(reachable); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        qCWarning(lcProbe).noquote()
            << "probe of" << url.toDisplayString() << "could not start:" << e.what();
        return false;
    }
    qCDebug(lcProbe).noquote() << "probe of" << url.toDisplayString() << "started, bounded by"
                               << timeoutMs << "ms";
    m_busy = true;
    return true;
}

void ProbeRunner::finish(bool reachable) {
    qCDebug(lcProbe).noquote() << (reachable ? "probe answered: reachable"
                                             : "probe answered: not reachable");
    m_busy = false;
    emit answered(reachable);
}

} // namespace toolkit
