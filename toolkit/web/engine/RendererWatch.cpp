#include "RendererWatch.h"

#include <QFile>
#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <csignal>
#include <malloc.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRendererWatch, "morvane.strip.renderer", QtWarningMsg)

namespace {

constexpr int kCheckMs = 250;
constexpr int kPingMs = 1000;
// How long an ended renderer may take to be reported gone before the next
// page is loaded all the same.
constexpr int kGoneMs = 3000;

// The process's anonymous resident memory (its own heap, not the libraries
// and files it maps), in bytes; 0 when it cannot be read.
qint64 anonymousMemory(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// A renderer of ours: never this process itself (an engine running in one
// process).
bool isRenderer(qint64 pid) {
    return pid > 0 && pid != qint64(getpid());
}

} // namespace

RendererWatch::RendererWatch(QWebEnginePage& page, const toolkit::BrowserBounds& bounds)
    : QObject(&page)
    , m_page(page)
    , m_bounds(bounds) {
    m_checks.setInterval(kCheckMs);
    m_loadDeadline.setSingleShot(true);
    m_goneDeadline.setSingleShot(true);
    connect(&m_checks, &QTimer::timeout, this, &RendererWatch::check);
    connect(&m_loadDeadline, &QTimer::timeout, this, [this] {
        // The network may be to blame: the navigation is stopped, and the
        // renderer is kept if it still answers.
        qCDebug(lcRendererWatch) << "navigation not finished in time:" << m_page.requestedUrl();
        m_page.triggerAction(QWebEnginePage::Stop);
        m_loading = false;
        ping();
    });
    connect(&m_goneDeadline, &QTimer::timeout, this, &RendererWatch::rendererGone);
    connect(&m_page, &QWebEnginePage::loadStarted, this, &RendererWatch::loadStarted);
    connect(&m_page, &QWebEnginePage::loadFinished, this, &RendererWatch::loadFinished);
    connect(&m_page, &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
        qCDebug(lcRendererWatch) << "renderer" << pid;
        m_pingOut = false;
    });
    connect(&m_page, &QWebEnginePage::renderProcessTerminated, this, &RendererWatch::rendererGone);
}

void RendererWatch::navigate(const QUrl& url) {
    qCDebug(lcRendererWatch) << "navigate" << url << "renderer" << m_page.renderProcessPid()
                             << "ending" << m_ending;
    if (m_ending) {
        m_pending = url;
        return;
    }
    const qint64 pid = m_page.renderProcessPid();
    if (isRenderer(pid) && anonymousMemory(pid) > m_bounds.recycleBytes) {
        m_pending = url;
        end("holds too much for the next page");
        return;
    }
    m_page.load(url);
}

void RendererWatch::loadStarted() {
    qCDebug(lcRendererWatch) << "load started" << m_page.requestedUrl() << "ending" << m_ending;
    if (m_ending)
        return;
    m_loading = true;
    m_pingOut = false;
    m_loadDeadline.start(m_bounds.loadMs);
    if (!m_checks.isActive())
        m_checks.start();
}

void RendererWatch::loadFinished(bool ok) {
    qCDebug(lcRendererWatch) << "load finished" << m_page.requestedUrl() << ok;
    m_loading = false;
    m_loadDeadline.stop();
}

void RendererWatch::check() {
    // Between renderers there is nothing to read; the next one is read as
    // soon as it is there.
    const qint64 pid = m_page.renderProcessPid();
    if (m_ending || !isRenderer(pid))
        return;
    if (anonymousMemory(pid) > m_bounds.rendererBytes) {
        end("over its memory bound");
        return;
    }
    if (m_loading)
        return;
    if (m_pingOut) {
        if (m_sincePing.elapsed() > m_bounds.answerMs)
            end("not answering");
    } else if (!m_sincePing.isValid() || m_sincePing.elapsed() >= kPingMs) {
        ping();
    }
}

// Asks the renderer for a trivial answer, out of the page's own scripts'
// sight.
void RendererWatch::ping() {
    const qint64 pid = m_page.renderProcessPid();
    if (m_ending || !isRenderer(pid))
        return;
    const quint64 number = ++m_pingNumber;
    m_pingOut = true;
    m_sincePing.start();
    m_page.runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [watch = QPointer(this), number](const QVariant&) {
                             if (watch && watch->m_pingNumber == number)
                                 watch->m_pingOut = false;
                         });
}

void RendererWatch::end(const char* why) {
    const qint64 pid = m_page.renderProcessPid();
    qCInfo(lcRendererWatch) << "ending the renderer" << pid << "of" << m_page.requestedUrl() << why;
    m_loadDeadline.stop();
    m_loading = false;
    m_pingOut = false;
    m_page.triggerAction(QWebEnginePage::Stop);
    if (!isRenderer(pid))
        return;
    m_ending = true;
    ::kill(pid_t(pid), SIGKILL);
    m_goneDeadline.start(kGoneMs);
}

void RendererWatch::rendererGone() {
    qCDebug(lcRendererWatch) << "renderer gone; ending" << m_ending << "pending" << m_pending;
    m_goneDeadline.stop();
    m_loadDeadline.stop();
    m_loading = false;
    m_pingOut = false;
    if (!m_ending)
        return;
    m_ending = false;
    // What the engine freed for the renderer goes back to the system.
    malloc_trim(0);
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &RendererWatch::loadPending);
}

void RendererWatch::loadPending() {
    const QUrl url = m_pending;
    m_pending.clear();
    if (!url.isEmpty())
        navigate(url);
}
