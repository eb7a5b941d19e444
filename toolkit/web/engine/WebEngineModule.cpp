// The browser module: the one part of the program that links Qt WebEngine.
// The program loads it the first time the web strip is about to be shown.
#include "toolkit/web/BrowserEngine.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>

namespace {

class WebEngineModule : public QObject, public toolkit::BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID MORVANE_BROWSER_ENGINE_IID)
    Q_INTERFACES(toolkit::BrowserEngine)
public:
    QWidget* createBrowser(QWidget* parent) override {
        auto* view = new QWebEngineView(parent);
        view->setObjectName(QStringLiteral("WebBrowser1"));
        return view;
    }

    void navigate(QWidget* browser, const QUrl& url) override {
        if (auto* view = qobject_cast<QWebEngineView*>(browser))
            view->load(url);
    }
};

} // namespace

#include "WebEngineModule.moc"
