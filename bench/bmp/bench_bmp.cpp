// Loading a large bitmap as the background: our decoder (reading the rows a
// block at a time and resampling them into the picture the background keeps,
// the panel's size at 600 dpi), the whole-file decode it replaced (the file read
// into memory, decoded at full size by Qt's reader and kept so), and Qt's own
// reader at full size and with setScaledSize to the same output size. A
// 24-megapixel JPEG loaded by our decoder shows what a photograph of the same
// size keeps. Each variant runs in a child process of its own so that its
// peak memory, and the memory it keeps after the load, can be read.
//
//   bench_bmp [photo.bmp [photo.jpg]]   (written first when they do not exist)
#include "../common.h"
#include "picture/BmpDecoder.h"
#include "picture/PictureLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 5;

QImage photograph() {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(40, 100, 200));
    sky.setColorAt(1, QColor(60, 160, 60));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 4000; ++i) {
        p.setPen(QColor::fromHsv(i * 7 % 360, 120, 200));
        p.drawLine((i * 37) % 6000, (i * 91) % 4000, (i * 53) % 6000, (i * 17) % 4000);
    }
    return image;
}

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Resident memory now, in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

QImage load(const QString& variant, const QString& file) {
    if (variant == u"morvane" || variant == u"jpeg")
        return picture::loadPictureFile(file).image();
    if (variant == u"before") {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return picture::decodeBmpFile(f.readAll());
    }
    QImageReader reader(file, "bmp");
    QImageReader::setAllocationLimit(1024);
    if (variant == u"qt-scaled")
        reader.setScaledSize(QSize(picture::kCoverSide, picture::kCoverSide));
    return reader.read();
}

// One variant, in this process: prints "milliseconds cpuMilliseconds peakMiB
// keptMiB width height": the best of kRuns loads, the peak resident memory,
// and what stays resident while the last picture is kept.
int runVariant(const QString& variant, const QString& file) {
    QElapsedTimer clock;
    double best = 1e9;
    double bestCpu = 1e9;
    const double before = residentMiB();
    QImage kept;
    for (int i = 0; i < kRuns; ++i) {
        kept = QImage();
        const double cpu = cpuMilliseconds();
        clock.start();
        kept = load(variant, file);
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
        bestCpu = std::min(bestCpu, cpuMilliseconds() - cpu);
        if (kept.isNull())
            return 1;
    }
    std::printf("%.1f %.1f %.1f %.1f %d %d\n", best, bestCpu, bench::peakMemoryMiB(),
                residentMiB() - before, kept.width(), kept.height());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--variant")
        return runVariant(args[2], args[3]);

    QTemporaryDir dir;
    const QString bmp = args.value(1, dir.path() + QStringLiteral("/large.bmp"));
    const QString jpg = args.value(2, dir.path() + QStringLiteral("/large.jpg"));
    if (!QFileInfo::exists(bmp) || !QFileInfo::exists(jpg)) {
        const QImage image = photograph();
        if (!QFileInfo::exists(bmp))
            image.save(bmp, "bmp");
        if (!QFileInfo::exists(jpg)) {
            QImageWriter writer(jpg, "jpeg");
            writer.setQuality(90);
            writer.write(image);
        }
    }
    std::printf("6000 x 4000 bitmap, %.1f MB (24-bit); JPEG of the same picture, %.1f MB; best of "
                "%d loads\n",
                QFileInfo(bmp).size() / 1e6, QFileInfo(jpg).size() / 1e6, kRuns);
    struct Result {
        QString name;
        double ms = 0, cpu = 0, peak = 0, kept = 0;
        QByteArray size;
    };
    QList<Result> results;
    for (const QString& variant :
         {QStringLiteral("morvane"), QStringLiteral("before"), QStringLiteral("qt-full"),
          QStringLiteral("qt-scaled"), QStringLiteral("jpeg")}) {
        QProcess child;
        child.start(app.applicationFilePath(),
                    {QStringLiteral("--variant"), variant, variant == u"jpeg" ? jpg : bmp});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "variant %s failed: %s\n", qPrintable(variant),
                         child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        results.append({variant, out.value(0).toDouble(), out.value(1).toDouble(),
                        out.value(2).toDouble(), out.value(3).toDouble(),
                        out.value(4) + " x " + out.value(5)});
    }
    std::printf("%-10s %13s %8s %8s %9s %9s %11s %10s\n", "variant", "output", "time ms", "CPU ms",
                "peak MiB", "kept MiB", "time ratio", "CPU ratio");
    for (const Result& r : results)
        std::printf("%-10s %13s %8.1f %8.1f %9.1f %9.1f %10.2fx %9.2fx\n", qPrintable(r.name),
                    r.size.constData(), r.ms, r.cpu, r.peak, r.kept, r.ms / results[0].ms,
                    r.cpu / results[0].cpu);
    std::printf("(ratios against morvane; \"before\" is the whole-file decode this one replaced; "
                "\"jpeg\" loads the JPEG)\n");
    return 0;
}
