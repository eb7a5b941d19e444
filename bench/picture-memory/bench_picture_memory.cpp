// How much a picture that fails costs: loads every file of the public corpus
// that our loader refuses (and any extra files or folders given on the command
// line), each in a child process of its own, and prints per format the worst
// growth of peak resident memory and the slowest refusal, and the worst growth
// among files that load with an error left for their first draw.
//
//   bench_picture_memory [corpus-dir] [extra file or folder ...]
#include "common/DecodeProbe.h"
#include "common/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cstdio>

namespace {

struct Worst {
    int failing = 0;
    int loading = 0;
    int deferred = 0; // loaded, with an error left for the first draw
    double deferredGrowthMiB = -1;
    double growthMiB = -1;
    QString growthFile;
    double ms = -1;
    QString slowFile;
};

QString formatOf(const QString& file) {
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == u"jpeg" ? QStringLiteral("jpg") : ext;
}

QStringList corpusFiles(const QString& corpus) {
    QStringList files;
    QFile table(corpus + QStringLiteral("/expected.tsv"));
    if (!table.open(QIODevice::ReadOnly))
        return files;
    table.readLine(); // header
    while (!table.atEnd()) {
        const QString path = QString::fromUtf8(table.readLine()).section(QLatin1Char('\t'), 0, 0);
        if (!path.isEmpty())
            files << corpus + QLatin1Char('/') + path;
    }
    return files;
}

QStringList extraFiles(const QString& path) {
    if (QFileInfo(path).isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (probe::isDecodeProbeRun(argc, argv)) {
        QCoreApplication app(argc, argv);
        return probe::decodeProbeChild(argv);
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString corpus = args.isEmpty() ? testpaths::corpusDir() : args.takeFirst();
    QStringList files = corpusFiles(corpus);
    if (files.isEmpty())
        std::fprintf(stderr, "no corpus table under %s\n", qPrintable(corpus));
    for (const QString& extra : std::as_const(args))
        files << extraFiles(extra);

    QMap<QString, Worst> worst;
    int crashed = 0;
    for (const QString& file : std::as_const(files)) {
        const QString format = formatOf(file);
        if (format != u"jpg" && format != u"bmp" && format != u"ico")
            continue; // the metafile player is measured by its own benchmark
        const probe::DecodeResult r = probe::probeDecode(app.applicationFilePath(), file);
        if (!r.ran) {
            std::printf("did not finish: %s\n", qPrintable(file));
            ++crashed;
            continue;
        }
        Worst& w = worst[format];
        const bool failed = !r.message.isEmpty() && !r.message.startsWith(u"deferred:");
        if (!failed) {
            ++w.loading;
            if (!r.message.isEmpty()) {
                ++w.deferred;
                w.deferredGrowthMiB = std::max(w.deferredGrowthMiB, r.peakGrowthMiB);
            }
            continue;
        }
        ++w.failing;
        if (r.peakGrowthMiB > w.growthMiB) {
            w.growthMiB = r.peakGrowthMiB;
            w.growthFile = file;
        }
        if (r.milliseconds > w.ms) {
            w.ms = r.milliseconds;
            w.slowFile = file;
        }
    }

    std::printf("%-5s %8s %16s %14s %8s %9s %16s  %s\n", "kind", "failing", "worst growth MiB",
                "slowest ms", "loading", "deferred", "deferred growth",
                "files (worst growth; slowest)");
    for (auto it = worst.cbegin(); it != worst.cend(); ++it) {
        const Worst& w = it.value();
        std::printf("%-5s %8d %16.1f %14.1f %8d %9d %16.1f  %s; %s\n", qPrintable(it.key()),
                    w.failing, w.growthMiB, w.ms, w.loading, w.deferred, w.deferredGrowthMiB,
                    qPrintable(QFileInfo(w.growthFile).fileName()),
                    qPrintable(QFileInfo(w.slowFile).fileName()));
    }
    return crashed == 0 ? 0 : 1;
}
