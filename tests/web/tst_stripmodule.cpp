// The browser module as the program loads it: never while the strip has not
// been needed, once when it first is, and without it the program goes on
// with the strip hidden as when offline.
#include "Unit1/Unit1.h"
#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "common/Forms.h"
#include "common/StandInSites.h"
#include "common/TestMain.h"
#include "common/TestPaths.h"
#include "toolkit/web/BrowserModule.h"
#include "toolkit/web/Sites.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The distinct files of the browser engine's libraries mapped into this process.
QStringList mappedEngineLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable /proc/self/maps>")};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(slash));
        if (file.contains(QLatin1String("libQt6WebEngine")) && !files.contains(file))
            files << file;
    }
    return files;
}

#ifdef MORVANE_BROKEN_MODULE
// Counts the warnings that are not Qt's own chatter, and keeps them.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void catchWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("morvane:")))
        g_warnings << text;
    g_previous(type, context, text);
}
#endif

} // namespace

class TestStripModule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
#ifndef MORVANE_BROKEN_MODULE
    void engineLoadedOnceWhenTheStripIsFirstNeeded();
    void onlineStartLoadsTheEngineBeforeShowing();
#else
    void brokenModuleLeavesTheStripHiddenAndTheProgramWorking();
#endif

private:
    void start(bool online);
    void setOnline(bool online);
    bool tick(const QString& expectedPath);
    bool probesSettle();

    testing::StandInSites m_sites;
    testing::Forms m_forms;
};

void TestStripModule::initTestCase() {
    QVERIFY(m_sites.isReady());
}

void TestStripModule::setOnline(bool online) {
    m_sites.setOnline(online);
}

void TestStripModule::start(bool online) {
    QVERIFY(m_sites.start(m_forms, online));
}

void TestStripModule::cleanup() {
    m_forms.destroy();
}

// Waits until no probe is in flight or waiting (they answer off the UI thread).
bool TestStripModule::probesSettle() {
    auto* strip = m_forms.form1()->findChild<StripController*>();
    return strip && QTest::qWaitFor([strip] { return !strip->probePending(); }, 10000);
}

// One page rotation; whether it asked the server for `expectedPath`.
bool TestStripModule::tick(const QString& expectedPath) {
    const qsizetype before = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    return QTest::qWaitFor(
        [&] {
            return m_sites.server().requests().size() > before &&
                   m_sites.server().requests().last() == expectedPath;
        },
        10000);
}

#ifndef MORVANE_BROKEN_MODULE

void TestStripModule::engineLoadedOnceWhenTheStripIsFirstNeeded() {
    start(false);
    QVERIFY(probesSettle());
    QTest::qWait(100);
    QCOMPARE(mappedEngineLibraries(), QStringList());
    QVERIFY(!Form2->WebBrowser1);
    // Nor is the OpenGL context the engine shares made yet.
    QVERIFY(!QOpenGLContext::globalShareContext());
    // Ticks whose probe fails do not need the browser either.
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    QCOMPARE(mappedEngineLibraries(), QStringList());
    QVERIFY(!Form2->WebBrowser1);
    QCOMPARE(m_forms.form1()->findChild<StripController*>()->AdPageNumber(), 0);

    // The first tick that reaches the probe site makes the browser, hidden.
    setOnline(true);
    QVERIFY(tick(QStringLiteral("/ad/1.php")));
    QVERIFY(!mappedEngineLibraries().isEmpty());
    QVERIFY(QOpenGLContext::globalShareContext());
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QWidget* browser = Form2->WebBrowser1;
    QVERIFY(browser);
    QCOMPARE(browser->parentWidget(), Form2);
    QCOMPARE(browser->geometry(), QRect(-20, 0, 468, 80));
    QVERIFY(!Form2->isVisible());

    // Later ticks use the same browser and load nothing more.
    const QStringList mapped = mappedEngineLibraries();
    QVERIFY(tick(QStringLiteral("/ad/2.php")));
    QCOMPARE(Form2->WebBrowser1, browser);
    QCOMPARE(Form2->findChildren<QWidget*>(QStringLiteral("WebBrowser1")).size(), 1);
    QCOMPARE(mappedEngineLibraries(), mapped);
}

void TestStripModule::onlineStartLoadsTheEngineBeforeShowing() {
    start(true);
    // The probe answers off the UI thread, and the engine waits for the main
    // window's first frame: the strip follows it.
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QVERIFY(Form2->WebBrowser1);
    QVERIFY(Form2->WebBrowser1->isVisible());
    QCOMPARE(Form2->findChildren<QWidget*>(QStringLiteral("WebBrowser1")).size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Form2->WebBrowser1->property("title").toString(),
                              QStringLiteral("Ad 1"), 20000);
}

#else

void TestStripModule::brokenModuleLeavesTheStripHiddenAndTheProgramWorking() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile broken(dir.filePath(QStringLiteral("libmorvane_webengine.so")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\x7f"
                 "ELF but nothing more");
    broken.close();
    toolkit::setBrowserModuleDirForTesting(dir.path());

    g_previous = qInstallMessageHandler(catchWarnings);
    start(true);
    QVERIFY(probesSettle());
    QTest::qWait(300); // the module is tried after the main window's first frame
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form2->WebBrowser1);
    // Ticks with the probe site answering change nothing either.
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    QTest::qWait(300);
    qInstallMessageHandler(g_previous);

    QCOMPARE(g_warnings.size(), 1);
    QVERIFY2(!g_warnings.first().contains(QLatin1Char('\n')), qPrintable(g_warnings.first()));
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form2->WebBrowser1);
    QCOMPARE(m_forms.form1()->findChild<StripController*>()->AdPageNumber(), 0);
    QCOMPARE(m_sites.server().requests(), QStringList());
    QCOMPARE(mappedEngineLibraries(), QStringList());
    // The main window goes on: docking still follows it.
    Form1->move(Form1->x() + 40, Form1->y());
    Form1->FormMouseMove();
    QCOMPARE(Form2->x(), Form1->frameGeometry().left());
}

#endif

MORVANE_TEST_MAIN(TestStripModule, toolkit::setBrowserModuleDirForTesting(testpaths::moduleDir()))

#include "tst_stripmodule.moc"
