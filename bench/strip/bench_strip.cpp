// The memory of the program's process tree (the program and the browser
// engine's processes, PSS summed) while the web strip shows hostile pages:
// for each, the worst figure while it shows, and the figure 20 s after the
// next tick has shown a healthy page, against the healthy level measured
// first (page 1 shown and settled); and the same for the tree's own memory
// (anonymous and shared, the libraries' share left out).
//   bench_strip [seconds each hostile page shows (55)] [row names...]
//   bench_strip soak [ticks (26)]: healthy pages only, a tick every 5 s;
//   the tree's growth per tick.
// Each hostile page is the next page of the rotation, brought by a tick of
// the strip's own; the next tick then brings a healthy page. Run it under a
// display (run-strip-bench.sh: Xvfb, loopback-only network namespace).
// MORVANE_BENCH_MODULE_DIR names another build of the browser module.
#include "StripBench.h"
#include "Unit1/Unit1.h"
#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "app/Startup.h"
#include "common/HostilePages.h"
#include "common/LoopbackServer.h"
#include "common/TestPaths.h"
#include "toolkit/core/Application.h"
#include "toolkit/web/BrowserModule.h"
#include "toolkit/web/Sites.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QByteArray readProc(qint64 pid, const char* what) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process's PSS, and the part of it that is its own (anonymous and
// shared memory, not the libraries it maps: their share moves with how many
// other processes of the machine map them), in MiB.
struct Pss {
    double total = 0;
    double own = 0;
};

Pss pssMiB(qint64 pid) {
    Pss pss;
    for (const QByteArray& line : readProc(pid, "smaps_rollup").split('\n')) {
        const double mib =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("Pss:"))
            pss.total = mib;
        else if (line.startsWith("Pss_Anon:") || line.startsWith("Pss_Shmem:"))
            pss.own += mib;
    }
    return pss;
}

// What kind of process: this one, or the engine's --type=... of the helper;
// renderers are forked from the zygote and keep its command line.
QString kind(qint64 pid, qint64 parent) {
    if (pid == getpid())
        return QStringLiteral("program");
    QString type = QStringLiteral("other");
    for (const QByteArray& arg : readProc(pid, "cmdline").split('\0'))
        if (arg.startsWith("--type="))
            type = QString::fromLatin1(arg.mid(7));
    if (type == u"zygote" && kind(parent, 0) == u"zygote")
        return QStringLiteral("renderer");
    return type;
}

qint64 parentOf(qint64 pid) {
    const QByteArray stat = readProc(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? 0 : stat.mid(close + 2).split(' ').value(1).toLongLong();
}

// This process and all its descendants.
QList<qint64> tree() {
    QMap<qint64, qint64> parent;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = readProc(pid, "stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        parent.insert(pid, stat.mid(close + 2).split(' ').value(1).toLongLong());
    }
    QList<qint64> found{getpid()};
    for (qsizetype i = 0; i < found.size(); ++i)
        for (auto it = parent.cbegin(); it != parent.cend(); ++it)
            if (it.value() == found[i])
                found << it.key();
    return found;
}

struct Sample {
    double total = 0;
    double own = 0;
    QMap<QString, double> byKind;
};

Sample sample() {
    Sample s;
    for (qint64 pid : tree()) {
        const Pss pss = pssMiB(pid);
        s.total += pss.total;
        s.own += pss.own;
        s.byKind[kind(pid, parentOf(pid))] += pss.total;
    }
    return s;
}

QString breakdown(const Sample& s) {
    QStringList parts;
    for (auto it = s.byKind.cbegin(); it != s.byKind.cend(); ++it)
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value(), 0, 'f', 0);
    return parts.join(QStringLiteral(", "));
}

// Runs the event loop for `ms`, sampling every 250 ms; the worst sample.
Sample worstOver(int ms) {
    Sample worst;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QDeadlineTimer step(250);
        while (!step.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const Sample s = sample();
        if (s.total > worst.total)
            worst = s;
    }
    return worst;
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

using stripbench::title;
using stripbench::waitFor;

int main(int argc, char** argv) {
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    stripbench::chooseBrowserModule();
    const bool soak = argc > 1 && QByteArray(argv[1]) == "soak";
    const int showMs = (argc > 1 && !soak ? std::max(1, std::atoi(argv[1])) : 55) * 1000;
    const int soakTicks = soak && argc > 2 ? std::max(1, std::atoi(argv[2])) : 26;
    QStringList rows;
    for (int i = 2; i < argc && !soak; ++i)
        rows << QString::fromLocal8Bit(argv[i]);

    LoopbackServer server;
    toolkit::Sites::setForTesting({QUrl(server.base() + QStringLiteral("/")), QUrl(server.base()),
                                   QUrl(server.base() + QStringLiteral("/dir")), QString()});
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    // The ticks are the bench's own.
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    const auto* strip = Form1->findChild<StripController*>();
    if (!waitFor([] { return title() == u"Ad 1"; }, 30000)) {
        std::fprintf(stderr, "bench_strip: page 1 did not show\n");
        return 2;
    }
    spin(10000);
    const Sample healthy = worstOver(2000);
    std::printf("healthy tree (page 1 shown, settled): %.0f MiB PSS (%s), own %.0f MiB\n",
                healthy.total, qPrintable(breakdown(healthy)), healthy.own);
    std::printf("each hostile page shows %d s; after: 20 s after the next tick showed a healthy "
                "page\n",
                showMs / 1000);
    std::printf("%-28s %10s %10s %7s  %s\n", "page", "worst MiB", "after MiB", "after/h",
                "worst by process (MiB)");
    std::fflush(stdout);

    if (soak) {
        // Healthy pages only, one tick every 5 s: the growth of the tree
        // per tick, settled 20 s after the last.
        for (int tick = 0; tick < soakTicks; ++tick) {
            const QString expected = QStringLiteral("Ad %1").arg(strip->AdPageNumber() % 10 + 1);
            Form1->Timer1Timer();
            waitFor([&] { return title() == expected; }, 30000);
            spin(5000);
        }
        spin(20000);
        const Sample after = worstOver(2000);
        std::printf("soak: %d ticks, tree %.0f MiB PSS after (%s): %+.0f KiB a tick\n", soakTicks,
                    after.total, qPrintable(breakdown(after)),
                    (after.total - healthy.total) * 1024 / soakTicks);
    }
    // Besides the tests' pages, one whose cost is the compositor's: large
    // layers animated without end (tiles rastered and composited in this
    // process).
    QList<testing::HostilePage> pages = testing::hostilePages();
    pages << testing::HostilePage{
        "CSS animation", testing::HostilePage::Stopped,
        testing::scriptPage(
            "const s = document.createElement('style'); s.textContent ="
            " 'div { position: absolute; left: 0; top: 0; width: 3000px; height: 3000px;"
            " will-change: transform; opacity: 0.6; animation: spin 2s linear infinite;"
            " background: linear-gradient(45deg, red, blue, green); }"
            " @keyframes spin { from { transform: rotate(0deg) scale(1); }"
            " to { transform: rotate(360deg) scale(2); } }';"
            " document.head.appendChild(s);"
            " for (let i = 0; i < 60; ++i) { const d = document.createElement('div');"
            " d.style.animationDelay = -i * 0.1 + 's'; document.body.appendChild(d); }")};
    for (const testing::HostilePage& page : pages) {
        if (soak)
            break;
        const QString name = QString::fromLatin1(page.name);
        // By default the pages that take memory or time, and one dialog.
        const bool heavy = page.outcome == testing::HostilePage::Ended ||
                           page.outcome == testing::HostilePage::Stopped || name == u"alert";
        if (rows.isEmpty() ? !heavy : !rows.contains(name))
            continue;
        const int next = strip->AdPageNumber() % 10 + 1;
        const QString path = QStringLiteral("/ad/%1.php").arg(next);
        testing::serveHostilePage(server, path, page);
        Form1->Timer1Timer();
        const Sample worst = worstOver(showMs);
        server.clearResponse(path);

        const int healthyPage = next % 10 + 1;
        const QString expected = QStringLiteral("Ad %1").arg(healthyPage);
        Form1->Timer1Timer();
        QElapsedTimer clock;
        clock.start();
        const bool shown = waitFor([&] { return title() == expected; }, 30000);
        const qint64 showing = clock.elapsed();
        spin(20000);
        const Sample after = sample();
        std::printf("%-28s %10.0f %10.0f %7.2f  %s%s\n", page.name, worst.total, after.total,
                    after.total / healthy.total, qPrintable(breakdown(worst)),
                    shown ? "" : "  (next page NOT shown)");
        std::printf("%-28s own (no libraries): worst %.0f, after %.0f MiB, %.2f x healthy\n", "",
                    worst.own, after.own, after.own / healthy.own);
        if (shown)
            std::printf("%-28s next page shown %lld ms after its tick; after: %s\n", "", showing,
                        qPrintable(breakdown(after)));
        std::fflush(stdout);
    }
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
