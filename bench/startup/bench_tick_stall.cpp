// The UI thread's longest stall over one page-rotation tick (Timer1) while
// the probe host takes no connection (a full-queue server on 127.0.0.1): a
// repeating 10-ms timer on the UI thread records the largest gap between its
// ticks from just before the tick until the probe has answered. For scale,
// the same is measured around the probe run on the UI thread itself, as a
// synchronous probe would.
//   bench_tick_stall [repeats (default 3)]
// Run it under a display (run-tick-stall-bench.sh: Xvfb, loopback-only
// network namespace).
#include "Unit1/Unit1.h"
#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "app/Startup.h"
#include "common/StalledHost.h"
#include "toolkit/core/Application.h"
#include "toolkit/web/ConnectivityProbe.h"
#include "toolkit/web/Sites.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs the loop from `begin` until `done` is called, with a 10-ms timer
// ticking; returns the longest gap between its ticks (or from the start to
// the first, or from the last to the end), in ms.
double longestGap(const std::function<void(std::function<void()> done)>& begin) {
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    bool finished = false;
    QTimer::singleShot(0, [&] {
        begin([&] {
            finished = true;
            // A little longer, so that a stall at the very end shows too.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
        });
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    if (!finished)
        std::printf("(no answer within 20 s)\n");
    return double(longest) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    const testing::StalledHost stalled;
    if (!stalled.isReady()) {
        std::fprintf(stderr, "bench_tick_stall: no stalled host\n");
        return 2;
    }
    // Started offline: the start-up probe is answered at once.
    toolkit::Sites::setForTesting({refused, refused, refused, QString()});
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    while (!(Form1->windowHandle() && Form1->windowHandle()->isExposed()))
        app.processEvents(QEventLoop::AllEvents, 5);
    auto* strip = Form1->findChild<StripController*>();
    while (strip->probePending())
        app.processEvents(QEventLoop::AllEvents, 5);
    toolkit::Sites::setForTesting({stalled.url(), refused, refused, QString()});

    std::printf("longest UI-thread stall over one Timer1 tick, probe host stalled (ms)\n");
    std::vector<double> ticks, synchronous;
    for (int i = 0; i < repeats; ++i) {
        // The tick itself, as the timer delivers it, brought forward to now.
        const double tick = longestGap([&](std::function<void()> done) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection =
                QObject::connect(strip, &StripController::probeAnswered, [connection, done] {
                    QObject::disconnect(*connection);
                    done();
                });
            // One tick, then the timer's own interval again.
            QObject::connect(
                Form1->Timer1, &QTimer::timeout, Form1->Timer1,
                [] { Form1->Timer1->setInterval(55000); }, Qt::SingleShotConnection);
            Form1->Timer1->setInterval(1);
        });
        ticks.push_back(tick);
        const double sync = longestGap([&](std::function<void()> done) {
            toolkit::probeConnection(stalled.url());
            done();
        });
        synchronous.push_back(sync);
        std::printf("run %d tick %.1f  probe on the UI thread %.1f\n", i + 1, tick, sync);
        std::fflush(stdout);
    }
    std::sort(ticks.begin(), ticks.end());
    std::sort(synchronous.begin(), synchronous.end());
    std::printf("median: tick %.1f ms (worst %.1f); probe on the UI thread %.1f ms\n",
                ticks[ticks.size() / 2], ticks.back(), synchronous[synchronous.size() / 2]);
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
