// One print of the label, three ways, at 300, 600 and 1200 dots per inch:
//  - "vectors": the program's own print (printForm, the page drawn straight
//    onto the printer);
//  - "image": the client area rendered into one image at the printer's
//    resolution (at most 300 dpi) and drawn stretched onto the page, as the
//    program printed before;
//  - "minimal": a minimal QPrinter program drawing the same label as vectors
//    with plain QPainter calls, the yardstick for the time.
// For each: the time from the start of the job to the job handed over (the
// painter's end, when Qt gives the document to CUPS), the peak memory the
// print adds, what stays after it, and the size of the same page written to a
// PDF file. Two labels: the default one, and one with a 2000-pixel JPEG
// background and Latin and Chinese lines typed into both columns. Prints
// through the default CUPS queue when there is one (run as
// `tests/print/private-cups.sh DIR bench_print` for the cups-pdf queue of the
// printing tests), to a PDF file otherwise. MORVANE_BENCH_PDFS=DIR keeps the
// PDF files there.
#include "Unit1/Unit1.h"
#include "app/Startup.h"
#include "picture/JpegDecoder.h"
#include "toolkit/core/Application.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/PictureElement.h"
#include "toolkit/elements/Shape.h"
#include "toolkit/elements/TextLabel.h"
#include "toolkit/print/ClientAreaPainter.h"
#include "toolkit/print/FormPrinter.h"
#include "toolkit/print/PrinterState.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

// The resident memory in MiB.
double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Figures {
    double ms, peakMiB, afterMiB;
};

// The print's time, and the resident memory it adds at its peak (sampled
// every half millisecond on a thread of its own) and after it.
Figures measure(const std::function<void()>& print) {
    const double before = residentMiB();
    std::atomic<bool> done{false};
    std::atomic<double> peak{before};
    std::thread sampler([&] {
        while (!done) {
            const double now = residentMiB();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    QElapsedTimer clock;
    clock.start();
    print();
    const double ms = clock.nsecsElapsed() / 1e6;
    done = true;
    sampler.join();
    return {ms, peak - before, residentMiB() - before};
}

// Waits (up to 60 s) until the queue has printed what it was given, so that
// its filters do not take the processor from the next print.
void waitForIdleQueue() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        lpstat.waitForFinished();
        if (lpstat.readAllStandardOutput().trimmed().isEmpty())
            return;
        QThread::msleep(50);
    }
}

// The client area's place on the page, as printForm computes it.
QRect pageTarget(const QWidget& form, const QPrinter& printer) {
    const QMarginsF margins = toolkit::printableMargins(printer.pageLayout());
    const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    return QRect(qRound(margins.left() * dpiX / 72), qRound(margins.top() * dpiY / 72),
                 toolkit::mulDiv(form.width(), dpiX, 96), toolkit::mulDiv(form.height(), dpiY, 96));
}

void drawVectors(QPainter& painter, QWidget& form, const QRect& target) {
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / form.width(), double(target.height()) / form.height());
    toolkit::paintClientArea(painter, form);
}

void drawImage(QPainter& painter, QWidget& form, const QRect& target) {
    const int dpi = painter.device()->logicalDpiX();
    const QImage image = toolkit::renderClientArea(form, toolkit::renderDpi(form.size(), dpi, dpi));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

// The same label with nothing but QPainter's own calls: what a small program
// of its own would draw.
void drawMinimal(QPainter& painter, QWidget& form, const QRect& target) {
    painter.translate(target.topLeft());
    painter.scale(double(target.width()) / form.width(), double(target.height()) / form.height());
    painter.fillRect(form.rect(), Qt::white);
    const auto* panel = form.findChild<QWidget*>(QStringLiteral("Panel1"));
    painter.translate(panel->pos());
    painter.setClipRect(panel->rect());
    for (QObject* object : panel->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isHidden())
            continue;
        const QRect r = w->geometry();
        if (auto* p = qobject_cast<toolkit::PictureElement*>(w)) {
            painter.drawImage(p->stretch() ? r : QRect(r.topLeft(), p->picture().size()),
                              p->picture().image());
        } else if (auto* s = qobject_cast<toolkit::Shape*>(w)) {
            painter.setBrush(Qt::white);
            painter.setPen(QPen(Qt::black, 1, s->penStyle()));
            if (s->shapeType() == toolkit::Shape::Circle)
                painter.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
            else
                painter.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        } else if (auto* t = qobject_cast<toolkit::TextLabel*>(w)) {
            painter.setFont(t->font());
            painter.setPen(t->fontColor());
            painter.drawText(r, int(t->alignment() | Qt::AlignTop), t->text());
        } else if (auto* m = qobject_cast<toolkit::Memo*>(w)) {
            painter.fillRect(r, Qt::white);
            painter.setFont(m->font());
            painter.setPen(Qt::black);
            // the lines in view, one a row
            QTextBlock block = m->cursorForPosition(QPoint(2, 0)).block();
            for (int y = 0; block.isValid() && y + 12 <= r.height(); block = block.next(), y += 12)
                painter.drawText(QPointF(r.left() + 2, r.top() + y + 10), block.text());
        }
    }
}

using Draw = void (*)(QPainter&, QWidget&, const QRect&);

// The size of the page written to a PDF file.
qint64 pdfBytes(QWidget& form, Draw draw, int dpi, const QString& file) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    printer.setFullPage(true);
    QPainter painter(&printer);
    draw(painter, form, pageTarget(form, printer));
    painter.end();
    return QFileInfo(file).size();
}

QByteArray jpegOfSide(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x * 255 / side, 160 + (x ^ y) % 64, y * 255 / side));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

void typeInto(toolkit::Memo* memo, const QString& text) {
    QTextCursor cursor = memo->textCursor();
    cursor.insertText(text);
    memo->setTextCursor(cursor);
}

} // namespace

int main(int argc, char** argv) {
    // Large blocks come from the system and go back to it when freed, so
    // that the resident size shows what a print takes (glibc would keep them
    // on its heap after the first print).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    TForm1 form;
    Form1 = &form;
    form.show();
    app.processEvents();

    const QString queue = QPrinterInfo::defaultPrinterName();
    QTemporaryDir dir;
    QPrinter plain(QPrinter::HighResolution);
    if (!queue.isEmpty()) {
        std::printf("printing to the CUPS queue %s\n", qPrintable(queue));
        plain.setPrinterName(queue);
    } else {
        std::printf("no CUPS queue: printing to a PDF file\n");
        plain.setOutputFormat(QPrinter::PdfFormat);
        plain.setOutputFileName(dir.filePath(QStringLiteral("plain.pdf")));
    }
    plain.setFullPage(true);
    const auto printWith = [&](Draw draw, int dpi) {
        plain.setResolution(dpi);
        QPainter painter(&plain);
        draw(painter, form, pageTarget(form, plain));
    };
    const auto printVectors = [&](int dpi) {
        if (queue.isEmpty()) {
            printWith(drawVectors, dpi);
            return;
        }
        toolkit::PrinterState::instance().printer().setResolution(dpi);
        toolkit::printForm(form);
    };
    struct Way {
        const char* name;
        std::function<void(int)> print;
        Draw draw;
    };
    const Way ways[] = {
        {"vectors", printVectors, drawVectors},
        {"image", [&](int dpi) { printWith(drawImage, dpi); }, drawImage},
        {"minimal", [&](int dpi) { printWith(drawMinimal, dpi); }, drawMinimal},
    };
    for (const Way& way : ways)
        way.print(300); // fonts, printer drivers and the like load once

    constexpr int runs = 9;
    for (int label = 0; label < 2; ++label) {
        if (label == 1) {
            auto* background =
                form.findChild<toolkit::PictureElement*>(QStringLiteral("BackImage"));
            background->setPicture(picture::decodeJpeg(jpegOfSide(2000)));
            form.findChild<QAction*>(QStringLiteral("BackImageMenu"))->trigger();
            for (const char* name : {"LeftWords", "RightWords"})
                typeInto(form.findChild<toolkit::Memo*>(QString::fromLatin1(name)),
                         QString::fromUtf8("Morvane 2026\n光盘标签 Label\n"));
            app.processEvents();
            std::printf("\nwith a 2000-pixel JPEG background and typed lines\n");
        } else {
            std::printf("\nthe default label\n");
        }
        std::printf("%6s %-8s %10s %10s %16s %16s %10s\n", "dpi", "way", "ms", "x minimal",
                    "peak added MiB", "kept after MiB", "PDF KiB");
        for (int dpi : {300, 600, 1200}) {
            struct Row {
                QList<double> ms;
                Figures worst{0, 0, 0};
                qint64 bytes = 0;
                double median() {
                    std::sort(ms.begin(), ms.end());
                    return ms[ms.size() / 2];
                }
            };
            Row rows[3];
            // the three ways in turn, each on an idle queue
            for (int i = 0; i < runs; ++i)
                for (int w = 0; w < 3; ++w) {
                    if (!queue.isEmpty())
                        waitForIdleQueue();
                    const Figures f = measure([&] { ways[w].print(dpi); });
                    rows[w].ms.append(f.ms);
                    rows[w].worst.peakMiB = std::max(rows[w].worst.peakMiB, f.peakMiB);
                    rows[w].worst.afterMiB = std::max(rows[w].worst.afterMiB, f.afterMiB);
                }
            for (int w = 0; w < 3; ++w) {
                // MORVANE_BENCH_PDFS=DIR keeps the pages there for a look.
                const QString keep = qEnvironmentVariable("MORVANE_BENCH_PDFS");
                const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("page.pdf"))
                                                    : QStringLiteral("%1/label%2-%3-%4.pdf")
                                                          .arg(keep)
                                                          .arg(label)
                                                          .arg(QLatin1String(ways[w].name))
                                                          .arg(dpi);
                rows[w].bytes = pdfBytes(form, ways[w].draw, dpi, file);
            }
            const double minimalMs = rows[2].median();
            for (int w = 0; w < 3; ++w)
                std::printf("%6d %-8s %10.1f %10.2f %16.1f %16.1f %10.1f\n", dpi, ways[w].name,
                            rows[w].median(), rows[w].median() / minimalMs, rows[w].worst.peakMiB,
                            rows[w].worst.afterMiB, rows[w].bytes / 1024.0);
        }
    }
    std::printf(
        "(time from the job's start to the job handed over, median of %d prints, each on an "
        "idle queue; peak and kept memory: the largest of them; PDF: the same page "
        "written to a file)\n",
        runs);
    Form1 = nullptr;
    return 0;
}
