// Loading a large photograph as the background: our libjpeg decoder (reading
// the file as it decodes, at the smallest M/8 scale that covers what the
// panel and a 300-dpi print need, resampled row by row into the kept image)
// against Qt's own JPEG reader at full size and with setScaledSize to the same
// output size. Each variant runs in a child process of its own so that its
// peak memory can be read.
//
//   bench_jpeg [photo.jpg]   (written first when it does not exist)
#include "../common.h"
#include "picture/PictureLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 5;

QString makePhotograph(const QString& path) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(40, 100, 200));
    sky.setColorAt(1, QColor(60, 160, 60));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 4000; ++i) { // detail, so the file is photograph-sized
        p.setPen(QColor::fromHsv(i * 7 % 360, 120, 200));
        p.drawLine((i * 37) % 6000, (i * 91) % 4000, (i * 53) % 6000, (i * 17) % 4000);
    }
    p.end();
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return path;
}

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One variant, in this process: prints "milliseconds cpuMilliseconds peakMiB
// width height" (the best of kRuns loads; CPU time is less disturbed by other
// work on the machine than the elapsed time).
int runVariant(const QString& variant, const QString& file) {
    QElapsedTimer clock;
    double best = 1e9;
    double bestCpu = 1e9;
    QSize size;
    for (int i = 0; i < kRuns; ++i) {
        const double cpu = cpuMilliseconds();
        clock.start();
        if (variant == u"morvane") {
            size = picture::loadPictureFile(file).image().size();
        } else {
            QImageReader reader(file, "jpeg");
            QImageReader::setAllocationLimit(1024);
            if (variant == u"qt-scaled")
                reader.setScaledSize(QSize(picture::kCoverSide, picture::kCoverSide));
            size = reader.read().size();
        }
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
        bestCpu = std::min(bestCpu, cpuMilliseconds() - cpu);
        if (size.isEmpty())
            return 1;
    }
    std::printf("%.1f %.1f %.1f %d %d\n", best, bestCpu, bench::peakMemoryMiB(), size.width(),
                size.height());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed; the child processes inherit this.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return runVariant(args[1], args[2]);

    // An optional argument names the photograph to use; it is written there
    // first when it does not exist yet.
    QTemporaryDir dir;
    QString file = args.size() == 2 ? args[1] : QString();
    if (file.isEmpty())
        file = makePhotograph(dir.path() + QStringLiteral("/large.jpg"));
    else if (!QFileInfo::exists(file))
        makePhotograph(file);
    std::printf("6000 x 4000 JPEG, %.1f MB; best of %d loads; a full frame is 91.6 MiB\n",
                QFileInfo(file).size() / 1e6, kRuns);
    struct Result {
        QString name;
        double ms = 0, cpu = 0, mib = 0;
        QByteArray size;
    };
    QList<Result> results;
    for (const QString& variant :
         {QStringLiteral("morvane"), QStringLiteral("qt-full"), QStringLiteral("qt-scaled")}) {
        QProcess child;
        child.start(app.applicationFilePath(), {variant, file});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "variant %s failed: %s\n", qPrintable(variant),
                         child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        results.append({variant, out.value(0).toDouble(), out.value(1).toDouble(),
                        out.value(2).toDouble(), out.value(3) + " x " + out.value(4)});
    }
    std::printf("%-10s %13s %8s %8s %9s %11s %12s %12s\n", "variant", "output", "time ms", "CPU ms",
                "peak MiB", "time ratio", "CPU ratio", "memory ratio");
    for (const Result& r : results)
        std::printf("%-10s %13s %8.1f %8.1f %9.1f %10.2fx %11.2fx %11.2fx\n", qPrintable(r.name),
                    r.size.constData(), r.ms, r.cpu, r.mib, r.ms / results[0].ms,
                    r.cpu / results[0].cpu, r.mib / results[0].mib);
    return 0;
}
