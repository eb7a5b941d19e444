// How often the windows' thread wakes while nothing happens: the program
// offline (no strip), or online with the strip showing page 1 (settled).
//   bench_strip_wakeups offline|strip [seconds (30)]
// MORVANE_BENCH_MODULE_DIR names another build of the browser module.
// The page ticks are stopped in both. Run it under a display
// (run-wakeups-bench.sh: Xvfb, loopback-only network namespace), against
// bench_view_wakeups, a bare browser view of the strip's size.
#include "StripBench.h"
#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "WakeupCount.h"
#include "app/Startup.h"
#include "common/LoopbackServer.h"
#include "common/TestPaths.h"
#include "toolkit/core/Application.h"
#include "toolkit/web/BrowserModule.h"
#include "toolkit/web/Sites.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTimer>
#include <cstdlib>

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

using stripbench::title;
using stripbench::waitFor;

int main(int argc, char** argv) {
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    stripbench::chooseBrowserModule();
    const bool online = argc > 1 && QByteArray(argv[1]) == "strip";
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    LoopbackServer server;
    // Offline: the probe site refuses the connection (a port no one takes).
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    toolkit::Sites::setForTesting({QUrl(online ? server.base() + QStringLiteral("/") : refused),
                                   QUrl(server.base()),
                                   QUrl(server.base() + QStringLiteral("/dir")), QString()});
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    if (online && !waitFor([] { return title() == u"Ad 1"; }, 30000)) {
        std::fprintf(stderr, "bench_strip_wakeups: page 1 did not show\n");
        return 2;
    }
    if (!online && !waitFor([] { return Form1->isVisible(); }, 10000))
        return 2;
    settle(10000);
    if (online == Form2->isVisible())
        bench::printWakeups(online ? "strip" : "offline", seconds);
    else
        std::fprintf(stderr, "bench_strip_wakeups: the strip is %s\n",
                     Form2->isVisible() ? "shown" : "hidden");
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
