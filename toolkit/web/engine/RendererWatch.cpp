#include "RendererWatch.h"

#include "RendererSampler.h"

#include <QLoggingCategory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <csignal>
#include <malloc.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRendererWatch, "morvane.strip.renderer", QtWarningMsg)

namespace {

// The least time between two questions to a busy renderer.
constexpr int kPingMs = 1000;
// How long after the last report of a busy renderer it still counts as
// busy (the reports come once a second while it is).
constexpr int kBusyRecentMs = 1500;
// How long an ended renderer may take to be reported gone before the next
// page is loaded all the same.
constexpr int kGoneMs = 3000;

// A renderer of ours: never this process itself (an engine running in one
// process).
bool isRenderer(qint64 pid) {
    return pid > 0 && pid != qint64(getpid());
}

} // namespace

RendererWatch::RendererWatch(QWebEnginePage& page, const toolkit::BrowserBounds& bounds)
    : QObject(&page)
    , m_page(page)
    , m_bounds(bounds)
    , m_sampler(new RendererSampler(bounds.rendererBytes)) {
    m_samplerThread.setObjectName(QStringLiteral("renderer watch"));
    m_sampler->moveToThread(&m_samplerThread);
    connect(&m_samplerThread, &QThread::finished, m_sampler, &QObject::deleteLater);
    connect(m_sampler, &RendererSampler::overBound, this, &RendererWatch::overBound);
    connect(m_sampler, &RendererSampler::busy, this, &RendererWatch::busy);
    m_samplerThread.start(QThread::LowPriority);

    m_loadDeadline.setSingleShot(true);
    m_answerDeadline.setSingleShot(true);
    m_goneDeadline.setSingleShot(true);
    connect(&m_loadDeadline, &QTimer::timeout, this, [this] {
        // The network may be to blame: the navigation is stopped, and the
        // renderer is kept if it still answers.
        qCDebug(lcRendererWatch) << "navigation not finished in time:" << m_page.requestedUrl();
        m_page.triggerAction(QWebEnginePage::Stop);
        m_loading = false;
        ping();
    });
    connect(&m_answerDeadline, &QTimer::timeout, this, [this] { end("not answering"); });
    connect(&m_goneDeadline, &QTimer::timeout, this, &RendererWatch::rendererGone);
    connect(&m_page, &QWebEnginePage::loadStarted, this, &RendererWatch::loadStarted);
    connect(&m_page, &QWebEnginePage::loadFinished, this, &RendererWatch::loadFinished);
    // The engine does not always say when the page moves to another
    // renderer: the renderer is looked at again whenever the page says
    // something of its loading.
    connect(&m_page, &QWebEnginePage::renderProcessPidChanged, this, &RendererWatch::follow);
    connect(&m_page, &QWebEnginePage::loadProgress, this, &RendererWatch::follow);
    connect(&m_page, &QWebEnginePage::urlChanged, this, &RendererWatch::follow);
    connect(&m_page, &QWebEnginePage::renderProcessTerminated, this, &RendererWatch::rendererGone);
}

RendererWatch::~RendererWatch() {
    m_samplerThread.quit();
    m_samplerThread.wait();
}

// Hands the page's present renderer to the sampler.
void RendererWatch::follow() {
    const qint64 pid = m_page.renderProcessPid();
    const qint64 watched = isRenderer(pid) ? pid : 0;
    if (watched == m_watched)
        return;
    qCDebug(lcRendererWatch) << "renderer" << watched;
    m_watched = watched;
    m_lastBusy.invalidate();
    m_answerDeadline.stop();
    QMetaObject::invokeMethod(m_sampler,
                              [sampler = m_sampler, watched] { sampler->watch(watched); });
}

bool RendererWatch::isCurrent(qint64 pid) const {
    return !m_ending && isRenderer(pid) && pid == m_page.renderProcessPid();
}

void RendererWatch::navigate(const QUrl& url) {
    qCDebug(lcRendererWatch) << "navigate" << url << "renderer" << m_page.renderProcessPid()
                             << "ending" << m_ending;
    if (m_ending) {
        m_pending = url;
        return;
    }
    const qint64 pid = m_page.renderProcessPid();
    if (isRenderer(pid) && m_sampler->lastBytes(pid) > m_bounds.recycleBytes) {
        m_pending = url;
        end("holds too much for the next page");
        return;
    }
    // A renderer that the last page's script or parsing keeps running
    // would take the next page only once it is done, if ever.
    if (isRenderer(pid) && m_lastBusy.isValid() && m_lastBusy.elapsed() < kBusyRecentMs) {
        m_pending = url;
        end("still busy with the last page");
        return;
    }
    m_asked = url;
    m_askedStarted = false;
    m_page.load(url);
}

void RendererWatch::loadStarted() {
    qCDebug(lcRendererWatch) << "load started" << m_page.requestedUrl() << "ending" << m_ending;
    if (m_ending)
        return;
    if (m_page.requestedUrl() == m_asked)
        m_askedStarted = true;
    m_loading = true;
    follow();
    m_answerDeadline.stop();
    m_loadDeadline.start(m_bounds.loadMs);
}

void RendererWatch::loadFinished(bool ok) {
    qCDebug(lcRendererWatch) << "load finished" << m_page.requestedUrl() << ok;
    m_loading = false;
    m_loadDeadline.stop();
    follow();
}

void RendererWatch::overBound(qint64 pid) {
    if (isCurrent(pid))
        end("over its memory bound");
}

// The renderer's main thread keeps the processor: it may have stopped
// answering. While a page loads, the load deadline stands for the answer.
void RendererWatch::busy(qint64 pid) {
    if (!isCurrent(pid))
        return;
    m_lastBusy.start();
    if (m_loading || m_answerDeadline.isActive())
        return;
    if (!m_sincePing.isValid() || m_sincePing.elapsed() >= kPingMs)
        ping();
}

// Asks the renderer for a trivial answer, out of the page's own scripts'
// sight; one that has not answered within the bound is ended.
void RendererWatch::ping() {
    const qint64 pid = m_page.renderProcessPid();
    if (!isCurrent(pid))
        return;
    const quint64 number = ++m_pingNumber;
    m_sincePing.start();
    m_answerDeadline.start(m_bounds.answerMs);
    m_page.runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [watch = QPointer(this), number](const QVariant&) {
                             if (watch && watch->m_pingNumber == number)
                                 watch->m_answerDeadline.stop();
                         });
}

void RendererWatch::end(const char* why) {
    const qint64 pid = m_page.renderProcessPid();
    qCInfo(lcRendererWatch) << "ending the renderer" << pid << "of" << m_page.requestedUrl() << why;
    m_loadDeadline.stop();
    m_answerDeadline.stop();
    m_loading = false;
    m_page.triggerAction(QWebEnginePage::Stop);
    if (!isRenderer(pid))
        return;
    m_ending = true;
    // A page asked for while the last one still held the renderer, which
    // never started loading, comes next on the fresh renderer.
    if (m_pending.isEmpty() && !m_asked.isEmpty() && !m_askedStarted)
        m_pending = m_asked;
    ::kill(pid_t(pid), SIGKILL);
    m_goneDeadline.start(kGoneMs);
}

void RendererWatch::rendererGone() {
    qCDebug(lcRendererWatch) << "renderer gone; ending" << m_ending << "pending" << m_pending;
    m_goneDeadline.stop();
    m_loadDeadline.stop();
    m_answerDeadline.stop();
    m_loading = false;
    if (!m_ending)
        return;
    m_ending = false;
    // What the engine freed for the renderer goes back to the system; the
    // heap is walked on the watch's thread, not the windows'.
    QMetaObject::invokeMethod(m_sampler, [] { malloc_trim(0); });
    if (!m_pending.isEmpty())
        QTimer::singleShot(0, this, &RendererWatch::loadPending);
}

void RendererWatch::loadPending() {
    const QUrl url = m_pending;
    m_pending.clear();
    if (!url.isEmpty())
        navigate(url);
}
