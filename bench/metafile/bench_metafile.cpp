// Loading and playing every corpus metafile (regressions included) and the
// player's own regression files at 96, 450 and 1406 pixels square: the
// preview, the panel and the print sizes.
// Each figure is the best of a few runs of load plus play; the last line
// names the slowest file and size.
// Usage: bench_metafile [folder or file ...] [--dump folder]; --dump also
// writes each 450-pixel rendering as a PNG for looking at.
#include "picture/Picture.h"
#include "picture/metafile/Metafile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

QStringList metafilesUnder(const QString& root) {
    if (QFileInfo(root).isFile())
        return {root};
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.emf"), QStringLiteral("*.wmf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Milliseconds to load and play `data` onto a canvas of `side` pixels
// square; negative when the file is refused.
double loadAndPlay(const QByteArray& data, picture::Metafile::Format format, QImage& canvas) {
    canvas.fill(Qt::white);
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<const picture::Metafile> m;
    try {
        m = picture::Metafile::load(data, format);
    } catch (const picture::Error&) {
        return -1;
    }
    QPainter painter(&canvas);
    m->play(painter, QRectF(canvas.rect()));
    painter.end();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dump;
    if (const qsizetype at = args.indexOf(QStringLiteral("--dump"));
        at >= 0 && at + 1 < args.size()) {
        dump = args[at + 1];
        args.remove(at, 2);
        QDir().mkpath(dump);
    }
    if (args.isEmpty())
        args << QStringLiteral(MORVANE_CORPUS_DIR "/emf")
             << QStringLiteral(MORVANE_CORPUS_DIR "/wmf")
             << QStringLiteral(MORVANE_METAFILE_REGRESSIONS);
    QStringList files;
    for (const QString& root : args)
        files << metafilesUnder(root);
    files.sort();
    if (files.isEmpty()) {
        std::printf("no metafiles under %s\n", qPrintable(args.join(u' ')));
        return 0;
    }
    constexpr int kSides[] = {96, 450, 1406};
    std::printf("%-60s %10s %10s %10s\n", "file (load + play, ms)", "96", "450", "1406");
    double slowest = -1;
    QString slowestFile;
    int slowestSide = 0, played = 0;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        const auto format = path.endsWith(u".emf", Qt::CaseInsensitive)
                                ? picture::Metafile::Format::Emf
                                : picture::Metafile::Format::Wmf;
        QString line = QStringLiteral("%1").arg(QFileInfo(path).fileName(), -60);
        bool refused = false;
        for (int side : kSides) {
            QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
            // The best of three runs; one run for slow or refused files.
            double best = loadAndPlay(data, format, canvas);
            for (int run = 1; run < 3 && best >= 0 && best < 200; ++run)
                best = std::min(best, loadAndPlay(data, format, canvas));
            if (best < 0) {
                refused = true;
                break;
            }
            line += QStringLiteral(" %1").arg(best, 10, 'f', 2);
            if (best > slowest) {
                slowest = best;
                slowestFile = path;
                slowestSide = side;
            }
            if (side == 450 && !dump.isEmpty())
                canvas.save(dump + QLatin1Char('/') + QFileInfo(path).fileName() +
                            QStringLiteral(".png"));
        }
        if (refused)
            line += QStringLiteral(" %1").arg(QStringLiteral("refused"), 10);
        else
            ++played;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    std::printf("played %d of %lld files at 96, 450 and 1406 px square\n", played,
                qlonglong(files.size()));
    std::printf("slowest %.0f ms (%s at %d x %d)\n", slowest, qPrintable(slowestFile), slowestSide,
                slowestSide);
    return 0;
}
