#include "Unit1/Unit1.h"
#include "app/Startup.h"
#include "common/FileWriters.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/ModalDriver.h"
#include "common/StalledFileSystem.h"
#include "common/TestMain.h"
#include "picture/PictureLoader.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/dialogs/PictureLoadDialog.h"
#include "toolkit/dialogs/PicturePreview.h"
#include "toolkit/dialogs/PictureReads.h"
#include "toolkit/dialogs/PictureSource.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/PictureElement.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// A file system that answers slowly: files whose name holds "slow" are read
// only after that many bytes have come through a pipe, one for each read, as
// a network file system that takes seconds a read would let them through.
// Other files are read at once.
class SlowReads {
public:
    explicit SlowReads(int reads)
        : m_state(std::make_shared<State>()) {
        m_state->reads = reads;
        if (::pipe(m_state->pipe) != 0)
            qFatal("no pipe");
        toolkit::PictureSource::setLoad([state = m_state](const QString& fileName, int coverSide) {
            if (QFileInfo(fileName).fileName().contains(u"slow")) {
                state->reading = true;
                for (int i = 0; i < state->reads; ++i) {
                    char byte = 0;
                    while (::read(state->pipe[0], &byte, 1) < 0 && errno == EINTR) {
                    }
                }
                state->reading = false;
            }
            return picture::loadPictureFile(fileName, coverSide);
        });
    }
    // Lets every read still waiting go, so that no thread stays blocked after
    // the test (the pipe stays open for them).
    ~SlowReads() {
        toolkit::PictureSource::setLoad({});
        feed(m_state->reads * 4);
    }

    // Lets `count` reads through.
    void feed(int count = 1) {
        for (int i = 0; i < count; ++i)
            (void)!::write(m_state->pipe[1], "x", 1);
    }
    // Feeds one read every `intervalMs` from a thread of its own, `count` times.
    void feedEvery(int intervalMs, int count) {
        std::thread([state = m_state, intervalMs, count] {
            for (int i = 0; i < count; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
                (void)!::write(state->pipe[1], "x", 1);
            }
        }).detach();
    }
    bool reading() const { return m_state->reading; }

private:
    struct State {
        int reads = 0;
        int pipe[2] = {-1, -1};
        std::atomic<bool> reading{false};
    };
    std::shared_ptr<State> m_state;
};

// Measures the longest time the windows' thread went without running its
// timers.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
    }
    qint64 longestGapMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Types a full file name into the open-picture dialog and confirms.
void pick(QFileDialog* dialog, const QString& path) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    QTest::qWait(200);
    edit->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

QProgressDialog* progressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The names of this process's threads.
QStringList threadNames() {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

int threadCount() {
    return int(threadNames().size());
}

// The program as main() runs it, in a process of its own that a test started
// (MORVANE_TEST_CHILD): "ending:FILE" picks FILE as background and says
// "picked" once the open-picture dialog has taken it; "dialog" opens the
// open-picture dialog on the working folder and says, every 50 ms, for how
// long it has been up and the longest time the windows' thread went without
// answering. Either way the test then ends it with SIGTERM.
int childRun(toolkit::Application& app, const QString& mode) {
    std::optional<Heartbeat> heartbeat;
    QElapsedTimer up;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        std::printf("up %lld gap %lld\n", up.elapsed(), heartbeat->longestGapMs());
        std::fflush(stdout);
    });
    QTimer::singleShot(0, [&] {
        if (mode.startsWith(u"ending:")) {
            testing::whenModalOf<QFileDialog>([path = mode.mid(7)](QFileDialog* dialog) {
                pick(dialog, path);
                std::puts("picked");
                std::fflush(stdout);
            });
        } else {
            testing::whenModalOf<QFileDialog>([&](QFileDialog*) {
                heartbeat.emplace();
                up.start();
                report.start(50);
            });
        }
        testing::child<QAction>(Form1, QStringLiteral("SelectBackImageMenu"))->trigger();
    });
    const int code = app::run(app);
    toolkit::OffThread::leaveIfBusy(code);
    return code;
}

// Starts this test's program in a child mode; "" when it could not start.
struct Child {
    QProcess process;
    QElapsedTimer sinceSignal;

    bool start(const QString& mode, const QString& folder = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVANE_TEST_CHILD"), mode);
        process.setProcessEnvironment(environment);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        return process.waitForStarted(10000);
    }
    // The next line the child says, or "" when it says nothing for 20 s.
    QByteArray line() {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(20000))
                return {};
        return process.readLine().trimmed();
    }
    void terminate() {
        sinceSignal.start();
        ::kill(pid_t(process.processId()), SIGTERM);
    }
    // Waits for the child's end; how long it took from the signal.
    qint64 waitForEnd() {
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return sinceSignal.elapsed();
    }
};

} // namespace

// Pictures are read off the windows' thread: a file system that answers
// slowly (or never) does not hold the windows, the progress dialog's Cancel
// keeps the previous picture, the program ends while a read hangs, and the
// open-picture preview shows the newest file, not a stale one.
class TestPictureLoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void slowFileLoadsWhileWindowsAnswer_data();
    void slowFileLoadsWhileWindowsAnswer();
    void damagedJpegDataIsReportedOnceWhenShown();
    void endingDuringLoad_data();
    void endingDuringLoad();
    void previewShowsTheNewestFile_data();
    void previewShowsTheNewestFile();
    void endingDuringDecode();
    void cancelledLoadsOfAStalledFile();
    void stuckReadsAreBounded();
    void dialogOnAStalledFolder();

private:
    QString writeImage(const QString& name, QSize size, QColor colour, const char* format);
    QTemporaryDir m_dir;
};

void TestPictureLoad::initTestCase() {
    QVERIFY(m_dir.isValid());
}

QString TestPictureLoad::writeImage(const QString& name, QSize size, QColor colour,
                                    const char* format) {
    const QString path = m_dir.filePath(name);
    if (!testing::writeImage(path, size, colour, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPictureLoad::slowFileLoadsWhileWindowsAnswer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("outcome"); // "shown", "kept" or the message
    QTest::newRow("picture shows") << "slow.jpg" << false << "shown";
    QTest::newRow("Cancel keeps the previous picture") << "slow.jpg" << true << "kept";
    QTest::newRow("damaged file gives its message")
        << "slow-bad.bmp" << false << "Bitmap image is not valid";
}

void TestPictureLoad::slowFileLoadsWhileWindowsAnswer() {
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    QFETCH(QString, outcome);
    constexpr int kReads = 3;
    constexpr int kReadMs = 800;
    QString path = m_dir.filePath(name);
    if (name.endsWith(u".bmp"))
        QVERIFY(testing::writeFile(path, "BMxxxx"));
    else
        path = writeImage(name, QSize(300, 200), Qt::red, "jpeg");
    testing::Forms forms;
    forms.create(testing::Forms::OnlyForm1);
    TForm1* form = forms.form1();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* back = testing::child<toolkit::PictureElement>(form, QStringLiteral("BackImage"));
    auto* mark = testing::child<QAction>(form, QStringLiteral("BackImageMenu"));
    auto* column = testing::child<toolkit::Memo>(form, QStringLiteral("LeftWords"));
    const QString columnText = column->toPlainText();

    SlowReads slow(kReads);
    bool dialogShown = false;
    bool typed = false;
    std::optional<Heartbeat> heartbeat;
    testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
        pick(dialog, path);
        heartbeat.emplace();
        slow.feedEvery(kReadMs, cancel ? 0 : kReads);
        // Once the progress dialog is up: typing into the design does nothing;
        // then Cancel, when asked for.
        testing::whenFound<QProgressDialog>(
            progressDialog,
            [&](QProgressDialog* progress) {
                dialogShown = true;
                column->setFocus();
                QTest::keyClicks(column, QStringLiteral("abc"));
                typed = true;
                if (cancel)
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            },
            5000);
    });
    QString message;
    try {
        form->SelectBackImageMenuClick();
    } catch (const picture::Error& e) {
        message = e.message();
    }
    QVERIFY(heartbeat);
    qInfo("longest time the windows' thread did not answer: %lld ms", heartbeat->longestGapMs());
    QVERIFY(dialogShown && typed);
    QCOMPARE(column->toPlainText(), columnText);
    // Each read takes kReadMs; a windows' thread that waited for one would
    // not have answered for that long.
    QVERIFY(heartbeat->longestGapMs() < kReadMs);
    QVERIFY(!progressDialog());
    if (outcome == u"shown") {
        QVERIFY(!back->isHidden());
        QVERIFY(mark->isChecked());
        QCOMPARE(back->picture().size(), QSize(300, 200));
    } else {
        if (outcome != u"kept")
            QCOMPARE(message, outcome);
        QVERIFY(back->isHidden());
        QVERIFY(!mark->isChecked());
        QCOMPARE(back->picture().size(), QSize(450, 450)); // the built-in photograph
    }
}

// A JPEG whose image data is cut short loads (decoded on its own thread) and
// reports its error once, when it is first drawn.
void TestPictureLoad::damagedJpegDataIsReportedOnceWhenShown() {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 40));
    QPainter p(&image);
    for (int x = 0; x < 200; x += 9)
        p.fillRect(x, 0, 4, 200, QColor(200, 40, 90));
    p.end();
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "jpeg"));
    const QString path = m_dir.filePath(QStringLiteral("slow-cut.jpg"));
    QVERIFY(testing::writeFile(path, whole.first(whole.size() * 2 / 3)));

    testing::Forms forms;
    forms.create(testing::Forms::OnlyForm1);
    TForm1* form = forms.form1();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* back = testing::child<toolkit::PictureElement>(form, QStringLiteral("BackImage"));
    SlowReads slow(1);
    QStringList boxes;
    const auto catchBoxes = [&boxes] {
        testing::whenModalOf<QMessageBox>(
            [&boxes](QMessageBox* box) {
                boxes << box->text();
                box->accept();
            },
            1500);
    };
    testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
        pick(dialog, path);
        slow.feedEvery(100, 1);
    });
    form->SelectBackImageMenuClick();
    QVERIFY(!back->isHidden());
    QCOMPARE(back->picture().size(), QSize(200, 200));
    catchBoxes();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), 1, 3000);
    QCOMPARE(boxes.first(), QStringLiteral("JPEG error #120."));
    // Drawn again, it says nothing more.
    catchBoxes();
    back->repaint();
    (void)form->grab();
    QTest::qWait(1700);
    QCOMPARE(boxes.size(), 1);
}

void TestPictureLoad::endingDuringLoad_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("dialogUp"); // ended once the progress dialog shows
    QTest::newRow("close box, at once") << "close" << false;
    QTest::newRow("close box, progress dialog up") << "close" << true;
    QTest::newRow("SIGTERM, at once") << "SIGTERM" << false;
    QTest::newRow("SIGTERM, progress dialog up") << "SIGTERM" << true;
}

// A read that never ends does not keep the program: it ends as usual, with 0,
// leaving the read behind.
void TestPictureLoad::endingDuringLoad() {
    QFETCH(QString, how);
    QFETCH(bool, dialogUp);
    const QString path =
        writeImage(QStringLiteral("slow-stalled.jpg"), QSize(30, 20), Qt::blue, "jpeg");
    SlowReads slow(1); // never fed until the program has ended
    bool wasReading = false;
    bool dialogWasUp = false;
    QElapsedTimer waited;
    QTimer poll;
    // Ends the program as soon as the read is under way ("at once", before the
    // dialog's delay) or once the progress dialog shows, whatever the load on
    // the machine; after 10 s without either it ends anyway, and the checks
    // below say why.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool ready = slow.reading() && (!dialogUp || progressDialog());
        if (!ready && waited.elapsed() < 10000)
            return;
        poll.stop();
        wasReading = slow.reading();
        dialogWasUp = progressDialog() != nullptr;
        if (how == u"close") {
            // What the window system's close request does.
            QCloseEvent* close = new QCloseEvent;
            QCoreApplication::postEvent(Form1->windowHandle(), close);
        } else {
            ::kill(::getpid(), SIGTERM);
        }
    });
    QTimer::singleShot(100, [&] {
        testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
            pick(dialog, path);
            waited.start();
            poll.start(5);
        });
        testing::child<QAction>(Form1, QStringLiteral("SelectBackImageMenu"))->trigger();
    });
    const int code = app::run(*toolkit::Application::instance());
    QCOMPARE(code, 0);
    QVERIFY(wasReading);
    QVERIFY(slow.reading()); // still blocked, and not waited for
    QCOMPARE(dialogWasUp, dialogUp);
    QVERIFY(!Form1);
}

void TestPictureLoad::previewShowsTheNewestFile_data() {
    QTest::addColumn<int>("olderReadMs"); // when the older file's read ends; -1: after the newer
    QTest::newRow("older read ends first") << 100;
    QTest::newRow("older read stalls") << -1;
}

void TestPictureLoad::previewShowsTheNewestFile() {
    QFETCH(int, olderReadMs);
    const QString older =
        writeImage(QStringLiteral("slow-older.jpg"), QSize(120, 80), Qt::red, "jpeg");
    const QString newer = writeImage(QStringLiteral("newer.bmp"), QSize(64, 48), Qt::blue, "bmp");
    SlowReads slow(1);
    toolkit::PicturePreview preview;
    preview.show();
    QSignalSpy shown(&preview, &toolkit::PicturePreview::shown);
    preview.showFile(older);
    preview.showFile(newer); // the user moved on at once
    if (olderReadMs >= 0)
        slow.feedEvery(olderReadMs, 1);
    QVERIFY(shown.wait(5000));
    QCOMPARE(shown.takeFirst().value(0).toString(), newer);
    QCOMPARE(preview.sizeLabel()->text(), QStringLiteral("64 × 48"));
    // The older read ends now, if it has not: its picture never shows.
    slow.feed();
    QTest::qWait(300);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(preview.sizeLabel()->text(), QStringLiteral("64 × 48"));
    QCOMPARE(preview.imageLabel()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::blue));
}

// The program ends with 0, at once, whenever SIGTERM comes while Qt's reader
// decodes a large bitmap on the worker: main() does not return (and destroy
// Qt's globals) under it. Each run is a process of its own, signalled 0 to
// 290 ms after the open-picture dialog took the file.
void TestPictureLoad::endingDuringDecode() {
    constexpr int kRuns = 30;
    const QString path = m_dir.filePath(QStringLiteral("large.bmp"));
    if (!QFileInfo::exists(path)) {
        QImage image(2800, 2800, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        QVERIFY(image.save(path, "bmp"));
    }
    int ended = 0;
    qint64 longest = 0;
    for (int run = 0; run < kRuns; ++run) {
        Child child;
        QVERIFY(child.start(QStringLiteral("ending:") + path));
        QCOMPARE(child.line(), QByteArray("picked"));
        QThread::msleep(run * 300 / kRuns); // the moment chosen, not a wait
        child.terminate();
        const qint64 took = child.waitForEnd();
        QVERIFY2(took >= 0, qPrintable(QStringLiteral("run %1 did not end").arg(run)));
        QVERIFY2(child.process.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("run %1 crashed").arg(run)));
        QCOMPARE(child.process.exitCode(), 0);
        longest = std::max(longest, took);
        ++ended;
    }
    qInfo("%d of %d runs ended with 0; the longest took %lld ms after SIGTERM", ended, kRuns,
          longest);
    QVERIFY(longest < 5000);
}

// Loads of a file whose reads never answer, each cancelled, share one stuck
// read: the threads stay bounded, and a healthy picture still loads after.
void TestPictureLoad::cancelledLoadsOfAStalledFile() {
    testing::StalledFileSystem stalled(0);
    if (!stalled.mounted())
        QSKIP(qPrintable(QStringLiteral("NO FUSE, NOT TESTED: ") + stalled.whyNot()));
    const QString healthy =
        writeImage(QStringLiteral("healthy.jpg"), QSize(90, 60), Qt::red, "jpeg");
    testing::Forms forms;
    forms.create(testing::Forms::OnlyForm1);
    TForm1* form = forms.form1();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* back = testing::child<toolkit::PictureElement>(form, QStringLiteral("BackImage"));
    const int before = threadCount();
    int cancelled = 0;
    for (int i = 0; i < 10; ++i) {
        testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
            pick(dialog, stalled.unreadFile());
            testing::whenFound<QProgressDialog>(
                progressDialog,
                [&](QProgressDialog* progress) {
                    ++cancelled;
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                },
                5000);
        });
        form->SelectBackImageMenuClick();
        QVERIFY(back->isHidden());
    }
    QCOMPARE(cancelled, 10);
    qInfo("threads: %d before, %d after ten cancelled loads (%s)", before, threadCount(),
          qPrintable(threadNames().join(u", ")));
    // One read stuck for all ten; the file dialog's look-up thread and Qt's
    // pooled threads (idle) besides.
    QVERIFY(toolkit::PictureReads::running() <= 1);
    QVERIFY(toolkit::OffThread::running() <= 1);
    QVERIFY(threadCount() <= before + 5);
    testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) { pick(dialog, healthy); });
    form->SelectBackImageMenuClick();
    QVERIFY(!back->isHidden());
    QCOMPARE(back->picture().size(), QSize(90, 60));
}

// Reads of one file share one thread; beyond kMaxReads stuck files a read
// fails at once, saying so, instead of leaving one more thread behind.
void TestPictureLoad::stuckReadsAreBounded() {
    using toolkit::PictureReads;
    SlowReads slow(1);
    QList<QFuture<picture::Picture>> reads;
    for (int i = 0; i < PictureReads::kMaxReads; ++i) {
        const QString name = m_dir.filePath(QStringLiteral("slow-stuck-%1.jpg").arg(i));
        reads << PictureReads::read(name, 100) << PictureReads::read(name, 100);
    }
    QCOMPARE(PictureReads::running(), PictureReads::kMaxReads);
    const QString beyond = m_dir.filePath(QStringLiteral("slow-beyond.jpg"));
    const QFuture<picture::Picture> refused = PictureReads::read(beyond, 100);
    QVERIFY(refused.isFinished());
    QVERIFY_THROWS_EXCEPTION(picture::Error, refused.result());
    QCOMPARE(PictureReads::running(), PictureReads::kMaxReads);
    // Once they end, reads start again.
    slow.feed(PictureReads::kMaxReads);
    QTRY_COMPARE(PictureReads::running(), 0);
    for (const QFuture<picture::Picture>& read : reads)
        QVERIFY(read.isFinished());
    const QString healthy = writeImage(QStringLiteral("bounded.bmp"), QSize(8, 6), Qt::red, "bmp");
    QFuture<picture::Picture> read = PictureReads::read(healthy, 100);
    QTRY_VERIFY(read.isFinished());
    QCOMPARE(read.result().size(), QSize(8, 6));
}

// The open-picture dialog on a folder of files whose stat never answers:
// the windows' thread keeps answering, and SIGTERM ends the program with 0.
void TestPictureLoad::dialogOnAStalledFolder() {
    testing::StalledFileSystem stalled(5000);
    if (!stalled.mounted())
        QSKIP(qPrintable(QStringLiteral("NO FUSE, NOT TESTED: ") + stalled.whyNot()));
    Child child;
    QVERIFY(child.start(QStringLiteral("dialog"), stalled.folder()));
    qint64 gap = -1;
    for (;;) {
        const QByteArray said = child.line();
        QVERIFY2(!said.isEmpty(), "the windows' thread stopped answering");
        const QList<QByteArray> words = said.split(' ');
        QCOMPARE(words.size(), 4);
        gap = words[3].toLongLong();
        if (words[1].toLongLong() >= 2000)
            break;
    }
    child.terminate();
    const qint64 took = child.waitForEnd();
    qInfo("longest time the windows' thread did not answer: %lld ms; ended %lld ms after "
          "SIGTERM",
          gap, took);
    QVERIFY(gap < 1000);
    QVERIFY(took >= 0);
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process.exitCode(), 0);
    QVERIFY(took < 5000);
}

MORVANE_TEST_MAIN(TestPictureLoad,
                  if (const QString mode = qEnvironmentVariable("MORVANE_TEST_CHILD");
                      !mode.isEmpty()) return childRun(app, mode))

#include "tst_pictureload.moc"
