// The floor of bench_strip_wakeups: a bare browser view of the strip's
// size (468 x 80) showing the same page, idle.
//   bench_view_wakeups [seconds (30)]
#include "WakeupCount.h"
#include "common/LoopbackServer.h"

#include <QApplication>
#include <QWebEngineView>
#include <cstdlib>

int main(int argc, char** argv) {
    // Set before the QApplication exists, as Qt WebEngine needs shared OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    LoopbackServer server;
    QWebEngineView view;
    view.resize(468, 80);
    bool loaded = false;
    // Connected before the quit below, so `loaded` is already set when the wait returns.
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view.load(QUrl(server.base() + QStringLiteral("/ad/1.php")));
    view.show();
    QEventLoop wait;
    QTimer::singleShot(30000, &wait, &QEventLoop::quit);
    // The wait ends at the first load result or after 30 s; a timeout or failed load leaves
    // `loaded` false and exits with 2.
    QObject::connect(&view, &QWebEngineView::loadFinished, &wait, &QEventLoop::quit);
    wait.exec();
    if (!loaded) {
        std::fprintf(stderr, "bench_view_wakeups: the page did not load\n");
        return 2;
    }
    // Ten idle seconds first, so the page's own start-up work stays out of the count.
    QEventLoop settle;
    QTimer::singleShot(10000, &settle, &QEventLoop::quit);
    settle.exec();
    bench::printWakeups("view", seconds);
    return 0;
}
