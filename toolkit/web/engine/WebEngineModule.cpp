// The browser module: the one part of the program that links Qt WebEngine.
// The program loads it the first time the web strip is about to be shown.
#include "PassivePage.h"
#include "RendererWatch.h"
#include "toolkit/web/BrowserEngine.h"

#include <QCoreApplication>
#include <QObject>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdlib>

namespace {

// Switches for the engine, read once when its first profile is made: a
// script heap that gives out long before the renderer's memory bound, and
// 32 MiB of tiles for a page's layers instead of the 512 MiB a desktop
// renderer gets (a strip of 468 x 80 needs a few tiles a layer). Tiles are
// kept partly in this process, by the engine's GPU thread, out of reach of
// the renderer's bound: a page of large animated layers took the whole tree
// to 710-970 MiB (the program 271 of it), and stays under 300 with the
// limit (bench_strip).
constexpr const char* kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr const char* kFlags =
    "--js-flags=--max-old-space-size=192 --force-gpu-mem-available-mb=32";

class WebEngineModule : public QObject, public toolkit::BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MORVANE_BROWSER_ENGINE_IID)
    Q_INTERFACES(toolkit::BrowserEngine)
public:
    QWidget* createBrowser(QWidget* parent) override {
        auto* view = new QWebEngineView(parent);
        view->setObjectName(QStringLiteral("WebBrowser1"));
        // A display: no focus, no context menu, nothing dropped on it.
        view->setFocusPolicy(Qt::NoFocus);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setAcceptDrops(false);
        auto* page = new PassivePage(profile(), view);
        new RendererWatch(*page, m_bounds);
        view->setPage(page);
        // The view draws through a widget of its own (a QQuickWidget), which
        // the page makes when it first loads anything. Made then, it turns the
        // strip, already on screen, into an OpenGL window: Qt destroys the
        // strip's native window and makes a new one, and the strip blinks.
        // Any action readies the page on its blank document now, so the strip
        // is made as an OpenGL window from the start; stopping a page that
        // loads nothing does nothing else.
        page->triggerAction(QWebEnginePage::Stop);
        return view;
    }

    void navigate(QWidget* browser, const QUrl& url) override {
        auto* view = qobject_cast<QWebEngineView*>(browser);
        if (!view)
            return;
        if (auto* watch = view->page()->findChild<RendererWatch*>())
            watch->navigate(url);
        else
            view->load(url);
    }

    void setBounds(const toolkit::BrowserBounds& bounds) override { m_bounds = bounds; }

private:
    // The strip's own profile, made with the first browser and kept until the
    // application object goes: nothing is stored on disk, nothing is cached
    // (each page is fetched when asked for), and downloads are refused.
    QWebEngineProfile* profile() {
        if (m_profile)
            return m_profile;
        const QByteArray before = qgetenv(kFlagsVariable);
        qputenv(kFlagsVariable, before.isEmpty() ? QByteArray(kFlags) : before + ' ' + kFlags);
        m_profile = new QWebEngineProfile(qApp);
        if (before.isEmpty())
            qunsetenv(kFlagsVariable);
        else
            qputenv(kFlagsVariable, before);
        m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return m_profile;
    }

    QWebEngineProfile* m_profile = nullptr;
    toolkit::BrowserBounds m_bounds;
};

} // namespace

#include "WebEngineModule.moc"
