#pragma once

#include "toolkit/web/BrowserEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QWebEnginePage;

// Holds one page to its bounds (toolkit::BrowserBounds): the renderer's
// memory is read four times a second, a navigation that does not finish in
// time is stopped, and a loaded page's renderer is asked every second
// whether it still answers. A renderer past a bound is ended (killed); the
// view stays blank until the next navigation, which waits for the old
// renderer to be gone and so starts on a fresh one. A child of the page.
class RendererWatch : public QObject {
    Q_OBJECT
public:
    RendererWatch(QWebEnginePage& page, const toolkit::BrowserBounds& bounds);

    // Loads `url`, on a fresh renderer when the present one holds more than
    // the bounds allow a renderer to carry over.
    void navigate(const QUrl& url);

private:
    void loadStarted();
    void loadFinished(bool ok);
    void check();
    void ping();
    void end(const char* why);
    void rendererGone();
    void loadPending();

    QWebEnginePage& m_page;
    toolkit::BrowserBounds m_bounds;
    QTimer m_checks;       // memory and answers, from the first navigation on
    QTimer m_loadDeadline; // while a navigation is under way
    QTimer m_goneDeadline; // while an ended renderer has not been reported gone
    bool m_loading = false;
    bool m_ending = false;
    QUrl m_pending; // asked for while the renderer was being ended
    quint64 m_pingNumber = 0;
    bool m_pingOut = false;
    QElapsedTimer m_sincePing;
};
