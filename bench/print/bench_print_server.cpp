// How long a print holds the windows' thread: one print of the label with the
// background picture shown, at 300, 600 and 1200 dots per inch, with its wall
// time, the longest the windows' thread went without running a 10-ms timer,
// the peak memory the print adds and what stays after it. Prints through the
// default CUPS queue when there is one (run as
// `tests/print/private-cups.sh DIR bench_print_server` for the cups-pdf queue
// of the printing tests), to a PDF file otherwise. Beside the private server
// (MORVANE_CUPSD_PID), it also prints with the server stopped (SIGSTOP)
// before the print and during the hand-over, and tells how long the windows'
// thread was held and how long the failure took to be known. bench_print
// compares the print's time and memory with other ways of printing.
#include "Unit1/Unit1.h"
#include "app/Startup.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Error.h"
#include "toolkit/print/ClientAreaPainter.h"
#include "toolkit/print/FormPrinter.h"
#include "toolkit/print/JobHandover.h"
#include "toolkit/print/PrinterState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// A field of /proc/self/status in MiB.
double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Lets the kernel restart the peak resident size from the current one.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest the windows' thread went without running a 10-ms timer.
class Heartbeat {
public:
    Heartbeat() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(10);
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

struct Figures {
    double ms, peakMiB, afterMiB;
    qint64 heldMs;
    QString failure;
};

Figures measure(const std::function<void()>& print) {
    const double before = statusMiB("VmRSS:");
    resetPeak();
    const Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    QString failure;
    try {
        print();
    } catch (const toolkit::Error& e) {
        failure = e.message();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    return {ms, statusMiB("VmHWM:") - before, statusMiB("VmRSS:") - before, heartbeat.longestMs(),
            failure};
}

} // namespace

int main(int argc, char** argv) {
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    TForm1 form;
    Form1 = &form;
    form.findChild<QAction*>(QStringLiteral("BackImageMenu"))->trigger();
    form.show();
    app.processEvents();

    const bool spooler = !QPrinterInfo::defaultPrinterName().isEmpty();
    QTemporaryDir dir;
    std::function<void(int)> printAt;
    if (spooler) {
        std::printf("printing to the CUPS queue %s\n",
                    qPrintable(QPrinterInfo::defaultPrinterName()));
        printAt = [&](int dpi) {
            toolkit::PrinterState::instance().printer().setResolution(dpi);
            toolkit::printForm(form);
        };
    } else {
        std::printf("no CUPS queue: printing to a PDF file\n");
        printAt = [&](int dpi) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("label.pdf")));
            printer.setResolution(dpi);
            QPainter painter(&printer);
            painter.scale(double(toolkit::mulDiv(form.width(), dpi, 96)) / form.width(),
                          double(toolkit::mulDiv(form.height(), dpi, 96)) / form.height());
            toolkit::paintClientArea(painter, form);
        };
    }
    printAt(300); // fonts, printer drivers and the like load once
    constexpr int runs = 5;
    std::printf("%6s %10s %10s %16s %16s\n", "dpi", "ms", "held ms", "peak added MiB",
                "kept after MiB");
    for (int dpi : {300, 600, 1200}) {
        Figures worst{0, 0, 0, 0, {}};
        double totalMs = 0;
        for (int i = 0; i < runs; ++i) {
            const Figures f = measure([&] { printAt(dpi); });
            totalMs += f.ms;
            worst.peakMiB = std::max(worst.peakMiB, f.peakMiB);
            worst.afterMiB = std::max(worst.afterMiB, f.afterMiB);
            worst.heldMs = std::max(worst.heldMs, f.heldMs);
        }
        std::printf("%6d %10.1f %10lld %16.1f %16.1f\n", dpi, totalMs / runs, worst.heldMs,
                    worst.peakMiB, worst.afterMiB);
    }
    std::printf("(mean time of %d prints; held, peak and kept memory: the largest of them)\n",
                runs);

    // The print server stops answering.
    const pid_t cupsd = qEnvironmentVariableIntValue("MORVANE_CUPSD_PID");
    if (!spooler || cupsd <= 0)
        return 0;
    std::printf("\nprint server stopped (SIGSTOP), 300 dpi:\n%-28s %10s %10s  %s\n", "when", "ms",
                "held ms", "reported");
    const auto stalled = [&](const char* when, bool beforePrint) {
        if (beforePrint)
            ::kill(cupsd, SIGSTOP);
        else
            toolkit::JobHandover::setBeforeHandover([cupsd] { ::kill(cupsd, SIGSTOP); });
        const Figures f = measure([&] { printAt(300); });
        toolkit::JobHandover::setBeforeHandover({});
        ::kill(cupsd, SIGCONT);
        std::printf("%-28s %10.1f %10lld  %s\n", when, f.ms, f.heldMs, qPrintable(f.failure));
    };
    stalled("before the print", true);
    stalled("during the hand-over", false);
    Form1 = nullptr;
    return 0;
}
