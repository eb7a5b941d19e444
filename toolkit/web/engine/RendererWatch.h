#pragma once

#include "toolkit/web/BrowserEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

class QWebEnginePage;
class RendererSampler;

// Holds one page to its bounds (toolkit::BrowserBounds). The renderer is
// read from a thread of the watch's own (RendererSampler), which tells the
// windows' thread only when it is over its memory bound or when its main
// thread keeps running (or waiting to run); the renderer is then asked
// whether it still answers, at most once a second. A navigation that does not finish in time
// is stopped and the renderer asked the same. A renderer past a bound is
// ended (killed); the view stays blank until the next navigation, which
// waits for the old renderer to be gone and so starts on a fresh one. While
// a page idles, the windows' thread has no timer of the watch's running. A
// child of the page.
class RendererWatch : public QObject {
    Q_OBJECT
public:
    RendererWatch(QWebEnginePage& page, const toolkit::BrowserBounds& bounds);
    ~RendererWatch() override;

    // Loads `url`, on a fresh renderer when the present one holds more than
    // the bounds allow a renderer to carry over, or is still kept running by
    // the last page.
    void navigate(const QUrl& url);

private:
    void loadStarted();
    void loadFinished(bool ok);
    void overBound(qint64 pid);
    void busy(qint64 pid);
    void ping();
    void end(const char* why);
    void rendererGone();
    void loadPending();
    void follow();
    bool isCurrent(qint64 pid) const;

    QWebEnginePage& m_page;
    toolkit::BrowserBounds m_bounds;
    QThread m_samplerThread;
    RendererSampler* m_sampler; // on m_samplerThread, deleted when it ends
    QTimer m_loadDeadline;      // while a navigation is under way
    QTimer m_answerDeadline;    // while the renderer has not answered
    QTimer m_goneDeadline;      // while an ended renderer has not been reported gone
    qint64 m_watched = 0;       // the renderer the sampler reads
    bool m_loading = false;
    bool m_ending = false;
    QUrl m_pending;              // asked for while the renderer was being ended
    QUrl m_asked;                // the last page handed to the engine
    bool m_askedStarted = false; // whether its loading has started
    quint64 m_pingNumber = 0;
    QElapsedTimer m_sincePing;
    QElapsedTimer m_lastBusy; // since the renderer was last reported busy
};
