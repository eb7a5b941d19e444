// How long the windows' thread goes without answering while pictures load.
//
// 1. The background: a 24-megapixel JPEG, a 6000 x 4000 bitmap, and a small
//    JPEG on a file system that takes 3 s a read (two reads; a stand-in
//    reader sleeps), each loaded as the background command loads it (on a
//    thread of its own, with the progress dialog) and, for comparison, on
//    the windows' thread, as the command did before. A 5-ms timer on the windows' thread
//    measures the longest gap between its ticks: the longest time the windows
//    would not have answered the window manager.
// 2. The open-picture dialog: arrowing down through a folder of 12-megapixel
//    photographs, once in the program's dialog with its preview pane and once
//    in Qt's plain dialog without one, and once in the plain dialog decoding
//    each photograph on the windows' thread as the preview pane did before.
//    Each move's stall is the time the key
//    press holds the windows' thread, plus the longest gap of the timer over
//    the whole walk (when a preview's result comes in).
//
//   bench_picture_load [folder for the photographs] [moves]
#include "picture/PictureLoader.h"
#include "toolkit/dialogs/PictureFileChooser.h"
#include "toolkit/dialogs/PictureLoadDialog.h"
#include "toolkit/dialogs/PictureSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_clock.start();
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

QImage photograph(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 100, 200));
    sky.setColorAt(1, QColor(60, 160, 60));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 4000; ++i) {
        p.setPen(QColor::fromHsv(i * 7 % 360, 120, 200));
        p.drawLine((i * 37) % size.width(), (i * 91) % size.height(), (i * 53) % size.width(),
                   (i * 17) % size.height());
    }
    return image;
}

void writeJpeg(const QString& path, QSize size) {
    if (QFileInfo::exists(path))
        return;
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(photograph(size));
}

void backgroundLoads(const QString& dir) {
    const QString jpeg = dir + QStringLiteral("/photo-24mp.jpg");
    const QString bmp = dir + QStringLiteral("/photo-6000x4000.bmp");
    const QString slow = dir + QStringLiteral("/slow.jpg");
    writeJpeg(jpeg, QSize(6000, 4000));
    if (!QFileInfo::exists(bmp))
        photograph(QSize(6000, 4000)).save(bmp, "bmp");
    writeJpeg(slow, QSize(300, 200));

    QWidget window;
    window.resize(509, 501);
    window.show();
    std::printf("Background picture      load ms  longest gap ms  loaded on\n");
    for (const QString& file : {jpeg, bmp, slow}) {
        const bool isSlow = file == slow;
        toolkit::PictureSource::setLoad([isSlow](const QString& name, int cover) {
            if (isSlow)
                for (int read = 0; read < 2; ++read)
                    std::this_thread::sleep_for(std::chrono::seconds(3));
            return picture::loadPictureFile(name, cover);
        });
        for (const bool before : {true, false}) {
            QTest::qWait(200);
            QElapsedTimer clock;
            const Heartbeat heartbeat;
            QTest::qWait(20);
            clock.start();
            if (before)
                toolkit::PictureSource::load()(file, picture::kCoverSide);
            else
                toolkit::PictureLoadDialog::load(file, &window);
            const qint64 ms = clock.elapsed();
            QTest::qWait(20);
            std::printf("%-22s %8lld %15lld  %s\n", qPrintable(QFileInfo(file).fileName()), ms,
                        heartbeat.longestMs(), before ? "the windows' thread" : "its own thread");
        }
    }
    toolkit::PictureSource::setLoad({});
}

struct Walk {
    std::vector<double> stalls;
    qint64 longestGap = 0;
};

enum class Pane { None, Threaded, OnWindowsThread };

// Opens the dialog on `folder`, arrows down `moves` times, 50 ms apart.
Walk walk(const QString& folder, int moves, Pane pane) {
    Walk result;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        dialog->setDirectory(folder);
        if (!QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= moves; },
                             60000)) {
            dialog->reject();
            return;
        }
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
        QTest::qWait(500);
        const Heartbeat heartbeat;
        for (int i = 0; i < moves; ++i) {
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(view, Qt::Key_Down);
            result.stalls.push_back(double(clock.nsecsElapsed()) / 1e6);
            QTest::qWait(50);
        }
        QTest::qWait(500);
        result.longestGap = heartbeat.longestMs();
        dialog->reject();
    });
    if (pane == Pane::Threaded) {
        toolkit::PictureFileChooser dialog;
        dialog.execute(nullptr);
    } else {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(QStringLiteral("JPEG Image File (*.jpg)"));
        if (pane == Pane::OnWindowsThread)
            QObject::connect(&dialog, &QFileDialog::currentChanged, [](const QString& file) {
                if (!QFileInfo(file).isFile())
                    return;
                const picture::Picture picture = picture::loadPictureFile(file);
                QImage canvas(156, 117, QImage::Format_ARGB32);
                QPainter painter(&canvas);
                picture.draw(painter, canvas.rect());
            });
        dialog.exec();
    }
    return result;
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void dialogWalks(const QString& dir, int moves) {
    const QString folder = dir + QStringLiteral("/photos");
    QDir().mkpath(folder);
    const QString first = folder + QStringLiteral("/photo-0000.jpg");
    writeJpeg(first, QSize(4000, 3000));
    // The same photograph under many names (hard links: no disk is spent).
    for (int i = 1; i <= moves; ++i) {
        const QString name =
            folder + QStringLiteral("/photo-%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(name))
            (void)::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData());
    }
    std::printf("\nOpen-picture dialog, %d moves through 12-MP photographs\n", moves);
    std::printf("%-28s %10s %10s %15s\n", "dialog", "median ms", "worst ms", "longest gap ms");
    for (const Pane pane : {Pane::None, Pane::Threaded, Pane::OnWindowsThread}) {
        const Walk w = walk(folder, moves, pane);
        const double worst =
            w.stalls.empty() ? -1 : *std::max_element(w.stalls.begin(), w.stalls.end());
        std::printf("%-28s %10.1f %10.1f %15lld\n",
                    pane == Pane::None       ? "Qt's plain dialog"
                    : pane == Pane::Threaded ? "with the preview pane"
                                             : "preview as before",
                    median(w.stalls), worst, w.longestGap);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int moves = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    QDir().mkpath(dir);
    backgroundLoads(dir);
    dialogWalks(dir, moves);
    return 0;
}
