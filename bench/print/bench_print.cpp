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
#include "toolkit/Application.h"
#include "toolkit/Memo.h"
#include "toolkit/PictureElement.h"
#include "toolkit/Shape.h"
#include "toolkit/TextLabel.h"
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
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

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

struct Figures {
    double ms, peakMiB, afterMiB;
};

Figures measure(const std::function<void()>& print) {
    const double before = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    print();
    const double ms = clock.nsecsElapsed() / 1e6;
    return {ms, statusMiB("VmHWM:") - before, statusMiB("VmRSS:") - before};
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

    constexpr int runs = 5;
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
            double minimalMs = 0;
            struct Row {
                double ms;
                Figures worst;
                qint64 bytes;
            };
            QList<Row> rows;
            for (const Way& way : ways) {
                Figures worst{0, 0, 0};
                double totalMs = 0;
                for (int i = 0; i < runs; ++i) {
                    const Figures f = measure([&] { way.print(dpi); });
                    totalMs += f.ms;
                    worst.peakMiB = std::max(worst.peakMiB, f.peakMiB);
                    worst.afterMiB = std::max(worst.afterMiB, f.afterMiB);
                }
                // MORVANE_BENCH_PDFS=DIR keeps the pages there for a look.
                const QString keep = qEnvironmentVariable("MORVANE_BENCH_PDFS");
                const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("page.pdf"))
                                                    : QStringLiteral("%1/label%2-%3-%4.pdf")
                                                          .arg(keep)
                                                          .arg(label)
                                                          .arg(QLatin1String(way.name))
                                                          .arg(dpi);
                const qint64 bytes = pdfBytes(form, way.draw, dpi, file);
                rows.append({totalMs / runs, worst, bytes});
                if (std::string_view(way.name) == "minimal")
                    minimalMs = totalMs / runs;
            }
            for (qsizetype i = 0; i < rows.size(); ++i)
                std::printf("%6d %-8s %10.1f %10.2f %16.1f %16.1f %10.1f\n", dpi, ways[i].name,
                            rows[i].ms, rows[i].ms / std::max(1e-9, minimalMs),
                            rows[i].worst.peakMiB, rows[i].worst.afterMiB, rows[i].bytes / 1024.0);
        }
    }
    std::printf("(time from the job's start to the job handed over, mean of %d prints; peak and "
                "kept memory: the largest of them; PDF: the same page written to a file)\n",
                runs);
    Form1 = nullptr;
    return 0;
}
