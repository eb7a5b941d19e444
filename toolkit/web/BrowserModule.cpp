#include "toolkit/web/BrowserModule.h"

#include "toolkit/web/BrowserEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QtGlobal>

namespace toolkit {

namespace {

QString& moduleDirForTesting() {
    static QString dir;
    return dir;
}

enum class State { NotLoaded, Loaded, Failed };

struct Module {
    State state = State::NotLoaded;
    BrowserEngine* engine = nullptr;
};

Module& module() {
    static Module m;
    return m;
}

} // namespace

QString browserModulePath() {
    const QString dir = moduleDirForTesting().isEmpty() ? QCoreApplication::applicationDirPath() +
                                                              QStringLiteral("/../lib/morvane")
                                                        : moduleDirForTesting();
    return QDir::cleanPath(dir + QStringLiteral("/libmorvane_webengine.so"));
}

void setBrowserModuleDirForTesting(const QString& dir) {
    moduleDirForTesting() = dir;
}

bool browserEngineFailed() {
    return module().state == State::Failed;
}

BrowserEngine* browserEngine() {
    Module& m = module();
    if (m.state != State::NotLoaded)
        return m.engine;
    // The loader stays for the whole run: the engine cannot be unloaded.
    auto* loader = new QPluginLoader(browserModulePath(), qApp);
    QObject* root = loader->instance();
    m.engine = qobject_cast<BrowserEngine*>(root);
    m.state = m.engine ? State::Loaded : State::Failed;
    if (!m.engine) {
        QString why = root ? QStringLiteral("%1 is not a browser module").arg(loader->fileName())
                           : loader->errorString();
        why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qWarning().noquote() << "morvane: the web strip is off:" << why;
    }
    return m.engine;
}

} // namespace toolkit
