/*
 * Drives the program's whole run through app::run on the application instance, ending each run
 * from inside its main loop with a timer callback or a hook on the modal box. initTestCase makes
 * the first start in the process and keeps the /proc/self/maps text seen while the main window is
 * up. The library test only reads that copy, so it relies on initTestCase having run first. The
 * failure test gives app::run a stage hook that throws at one chosen stage.
 */
#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "app/Startup.h"
#include "common/FindChild.h"
#include "common/ModalDriver.h"
#include "common/TestMain.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Error.h"

#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace {

// An error of a class of its own, as the platform raises them.
class ClassNotRegistered : public toolkit::Error {
public:
    // The message lacks a final full stop, while the failure test expects the box text to end with
    // one.
    ClassNotRegistered()
        : Error(QStringLiteral("Class not registered")) {}
    // The failure test expects this name right after "Exception " in the box text.
    const char* className() const noexcept override { return "EOleSysError"; }
};

} // namespace

// Start-up, the main loop and the end of the program.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startMapsNoLibraryTheWindowDoesNotNeed_data();
    void startMapsNoLibraryTheWindowDoesNotNeed();
    void failureWhileCreatingWindowsExitsWithOne_data();
    void failureWhileCreatingWindowsExitsWithOne();
    void closingTheMainWindowEndsWithZero_data();
    void closingTheMainWindowEndsWithZero();
    void closingOtherWindowsOnlyHidesThem();
    void aboutWindowContentWaitsForItsFirstShow();

private:
    QByteArray m_mapsAtStart;
};

void TestStartup::initTestCase() {
    // The first start in this process, before any other test has loaded
    // anything: the libraries mapped once the main window shows.
    QTimer::singleShot(200, [this] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (maps.open(QIODevice::ReadOnly))
            m_mapsAtStart = maps.readAll();
        Form1->close();
    });
    // The timer was queued before the main loop starts, so it fires 200 ms into the run; closing
    // Form1 there is what lets app::run return.
    QCOMPARE(app::run(*toolkit::Application::instance()), 0);
    // Proves the copy was taken with the widgets library loaded, so an empty or too early read
    // cannot pass the absence rows unnoticed.
    QVERIFY(m_mapsAtStart.contains("libQt6Widgets.so"));
}

void TestStartup::startMapsNoLibraryTheWindowDoesNotNeed_data() {
    QTest::addColumn<QByteArray>("path");
    // A leading slash anchors each fragment at a file name. "/libQt6WebEngine" has no suffix, so
    // it matches every library of that family, and "/imageformats/" matches any plugin in that
    // folder.
    QTest::newRow("printing system") << QByteArray("/libcups.so");
    QTest::newRow("Qt network") << QByteArray("/libQt6Network.so");
    QTest::newRow("image format plugins") << QByteArray("/imageformats/");
    QTest::newRow("Qt SVG") << QByteArray("/libQt6Svg.so");
    QTest::newRow("browser engine") << QByteArray("/libQt6WebEngine");
}

void TestStartup::startMapsNoLibraryTheWindowDoesNotNeed() {
    QFETCH(QByteArray, path);
    const qsizetype at = m_mapsAtStart.indexOf(path);
    // On failure the message is the maps line holding the match. For "a\nxx/libcups.so y\n", at is
    // 4 and the newlines around it are at 1 and 17, so mid(2, 16) gives that line with its
    // newline.
    QVERIFY2(at < 0, m_mapsAtStart
                         .mid(m_mapsAtStart.lastIndexOf('\n', at) + 1,
                              m_mapsAtStart.indexOf('\n', at) - m_mapsAtStart.lastIndexOf('\n', at))
                         .constData());
}

void TestStartup::failureWhileCreatingWindowsExitsWithOne_data() {
    QTest::addColumn<int>("stage");
    QTest::newRow("main window") << int(app::Stage::CreateForm1);
    QTest::newRow("web strip") << int(app::Stage::CreateForm2);
    QTest::newRow("About window") << int(app::Stage::CreateForm3);
}

void TestStartup::failureWhileCreatingWindowsExitsWithOne() {
    QFETCH(int, stage);
    QString caption, text;
    // Starts true so the last check fails if the modal hook never runs.
    bool anyWindowShown = true;
    testing::whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        anyWindowShown = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != box && top->isVisible() && !qobject_cast<QMenu*>(top))
                anyWindowShown = true;
        // Closing the box lets app::run go on and return its exit code.
        box->accept();
    });
    const int code = app::run(*toolkit::Application::instance(), [stage](app::Stage s) {
        if (int(s) == stage)
            throw ClassNotRegistered();
    });
    QCOMPARE(code, 1);
    QCOMPARE(caption, QStringLiteral("Application Error"));
    // The box names the error's class and the executable before the message.
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(text.startsWith(QStringLiteral("Exception EOleSysError in module %1").arg(module)),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Class not registered.")), qPrintable(text));
    QVERIFY(!anyWindowShown);
    QVERIFY(!Form1 && !Form2 && !Form3);
}

void TestStartup::closingTheMainWindowEndsWithZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("exit item") << "exit1";
}

void TestStartup::closingTheMainWindowEndsWithZero() {
    QFETCH(QString, how);
    bool sawWindows = false;
    QPoint shownAt;
    QTimer::singleShot(200, [&] {
        sawWindows = Form1 && Form2 && Form3 && Form1->isVisible() && !Form3->isVisible();
        shownAt = Form1->pos();
        Form3->show(); // an open About window does not keep the program alive
        if (how == QLatin1String("close"))
            Form1->close();
        else
            testing::child<QAction>(Form1, QStringLiteral("exit1"))->trigger();
    });
    const int code = app::run(*toolkit::Application::instance());
    QCOMPARE(code, 0);
    QVERIFY(sawWindows);
    QCOMPARE(shownAt, QPoint(204, 1));
    QVERIFY(!Form1 && !Form2 && !Form3);
}

void TestStartup::closingOtherWindowsOnlyHidesThem() {
    bool alive = false;
    QTimer::singleShot(200, [&] {
        Form3->show();
        Form3->close();
        Form2->show();
        Form2->close();
        // The second timer lets the event loop run between the closes and the check, so the forms
        // are seen as the closes left them.
        QTimer::singleShot(100, [&] {
            alive = Form1 && Form1->isVisible() && Form2 && Form3 && !Form3->isVisible();
            Form1->close();
        });
    });
    QCOMPARE(app::run(*toolkit::Application::instance()), 0);
    QVERIFY(alive);
}

void TestStartup::aboutWindowContentWaitsForItsFirstShow() {
    bool before = true, after = false;
    // A zero timer fires on the first pass of the main loop, before anything has shown the About
    // window.
    QTimer::singleShot(0, [&] {
        before = Form3->hasContent();
        Form1->AboutClick();
        after = Form3->hasContent() && Form3->isVisible();
        Form1->close();
    });
    QCOMPARE(app::run(*toolkit::Application::instance()), 0);
    QVERIFY(!before);
    QVERIFY(after);
}

MORVANE_TEST_MAIN(TestStartup)

#include "tst_startup.moc"
