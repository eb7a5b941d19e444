#include "toolkit/web/BrowserModule.h"

#include "toolkit/core/QtInternals.h"
#include "toolkit/web/BrowserEngine.h"
#include "toolkit/web/EngineInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QtGlobal>
#include <cstdio>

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

QtMessageHandler g_handler = nullptr;

// Qt warns that the attribute belongs before the application object; here it
// is set late on purpose, together with the context it would have made.
void withoutLateAttributeWarning(QtMsgType type, const QMessageLogContext& context,
                                 const QString& text) {
    if (text.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts")))
        return;
    if (g_handler)
        g_handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// What the browser engine needs before it is loaded: contexts shared across
// the application, and the shared context itself. The application object
// would make that context at start when the attribute is set before it
// exists (the public route), which loads a software renderer's libraries
// into every start, with the strip or without. Measured on Xvfb, 2 cores:
// the application object took 250 ms instead of 54 ms (bench_startpath,
// medians of 4 warm runs), the offline start 340-606 ms instead of
// 253-264 ms, 2.3x the text window instead of 1.1-1.2x, and 57-69 MiB
// instead of 16-33 MiB PSS (run-startup-bench.sh, medians of 7 runs, load
// 4-8). So it is made here, when the engine first comes, exactly as the
// application object makes it, through Qt's private setter.
void prepareForEngine() {
    if (QOpenGLContext::globalShareContext())
        return;
    g_handler = qInstallMessageHandler(withoutLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(g_handler);
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qtInternals::setGlobalShareContext(context);
}

} // namespace

QString browserModulePath() {
    const QString dir =
        moduleDirForTesting().isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/morvane/modules")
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
    // The module's description is read without loading it: no shared
    // context is made for a module that is not there. The engine's own parts
    // are looked for before it is loaded, since it ends the program when it
    // starts without them.
    QObject* root = nullptr;
    QString why;
    if (loader->metaData().isEmpty())
        why = loader->errorString();
    else
        why = missingEnginePart();
    if (why.isEmpty()) {
        prepareForEngine();
        root = loader->instance();
        if (!root)
            why = loader->errorString();
    }
    m.engine = qobject_cast<BrowserEngine*>(root);
    m.state = m.engine ? State::Loaded : State::Failed;
    if (!m.engine) {
        if (why.isEmpty())
            why = QStringLiteral("not a browser module");
        why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qWarning().noquote() << QStringLiteral("morvane: the web strip is off (%1): %2")
                                    .arg(browserModulePath(), why);
    }
    return m.engine;
}

} // namespace toolkit
