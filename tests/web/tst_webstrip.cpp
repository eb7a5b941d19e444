#include "Unit1/Unit1.h"
#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/StalledHost.h"
#include "common/StandInSites.h"
#include "common/TestMain.h"
#include "common/TestPaths.h"
#include "common/UrlCatcher.h"
#include "toolkit/web/BrowserModule.h"
#include "toolkit/web/ConnectivityProbe.h"
#include "toolkit/web/Sites.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QStringList g_said;
QtMessageHandler g_previous = nullptr;

// The strip's diagnostics (all on the UI thread).
void catchStripMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && QByteArray(context.category) == "morvane.strip")
        g_said << text;
    else
        g_previous(type, context, text);
}

} // namespace

// The docked web strip, its page rotation and the timed page, against a
// server on 127.0.0.1.
class TestWebStrip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void onlineStartShowsDockedStripWithPageOne();
    void ticksRotateThroughTenPages();
    void offlineStartKeepsStripHiddenButNavigates();
    void failedProbeSkipsNoPage();
    void timersAreArmed();
    void timedPageOpensOnce();
    void pointerOverMarginRedocksButNotOverPanel();
    void probeIsBoundedAgainstSilentHost();
    void stalledStartLeavesTheWindowsWorking();
    void stalledTickLeavesTheWindowsWorking();
    void ticksDuringAProbeWaitTheirTurn();
    void closingDuringAProbeEndsAtOnce();
    void saysWhatItDoesOnDemand();

private:
    void start(bool online);
    void setOnline(bool online);
    QStringList ticks(int count);
    StripController* strip() const;
    bool probesSettle();
    bool firstPageRequested();
    static bool typeIntoColumn(const QString& text);

    testing::StandInSites m_sites;
    testing::Forms m_forms;
};

void TestWebStrip::initTestCase() {
    QVERIFY(m_sites.isReady());
}

void TestWebStrip::setOnline(bool online) {
    m_sites.setOnline(online);
}

void TestWebStrip::start(bool online) {
    QVERIFY(m_sites.start(m_forms, online));
}

void TestWebStrip::cleanup() {
    m_forms.destroy();
}

StripController* TestWebStrip::strip() const {
    return m_forms.form1() ? m_forms.form1()->findChild<StripController*>() : nullptr;
}

// Waits until no probe is in flight or waiting (the probe's own bound is 3 s).
bool TestWebStrip::probesSettle() {
    return strip() && QTest::qWaitFor([this] { return !strip()->probePending(); }, 10000);
}

// Waits for the first page's own request, so that a tick's is the next one.
bool TestWebStrip::firstPageRequested() {
    return QTest::qWaitFor([this] { return !m_sites.server().requests().isEmpty(); }, 10000);
}

// Types `text` at the end of the left column; whether it is there at once,
// with no more than the events that typing itself makes dispatched.
bool TestWebStrip::typeIntoColumn(const QString& text) {
    auto* column = testing::child<QPlainTextEdit>(Form1, QStringLiteral("LeftWords"));
    column->setFocus();
    column->moveCursor(QTextCursor::End);
    const QString before = column->toPlainText();
    QTest::keyClicks(column, text);
    return column->toPlainText() == before + text;
}

QStringList TestWebStrip::ticks(int count) {
    QStringList pages;
    for (int i = 0; i < count; ++i) {
        const qsizetype before = m_sites.server().requests().size();
        m_forms.form1()->Timer1Timer();
        if (QTest::qWaitFor([&] { return m_sites.server().requests().size() > before; }, 10000))
            pages << m_sites.server().requests().last();
        else
            pages << QStringLiteral("<none>");
    }
    return pages;
}

void TestWebStrip::onlineStartShowsDockedStripWithPageOne() {
    start(true);
    // The probe answers off the UI thread; the strip follows the main window.
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QVERIFY(!strip()->probePending());
    QVERIFY(Form2->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect main = Form1->frameGeometry();
    QCOMPARE(Form2->pos(), QPoint(main.left(), main.top() + main.height()));
    QCOMPARE(Form2->size(), QSize(448, 60));
    QCOMPARE(Form2->WebBrowser1->geometry(), QRect(-20, 0, 468, 80));
    QCOMPARE(strip()->AdPageNumber(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_sites.server().requests().value(0), QStringLiteral("/ad/1.php"),
                              10000);
    // The page really loads in the browser.
    QTRY_COMPARE_WITH_TIMEOUT(Form2->WebBrowser1->property("title").toString(),
                              QStringLiteral("Ad 1"), 20000);
    QCOMPARE(Form2->WebBrowser1->property("url").toUrl(),
             QUrl(m_sites.server().base() + QStringLiteral("/ad/1.php")));
}

void TestWebStrip::ticksRotateThroughTenPages() {
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sites.server().requests().isEmpty(), 10000);
    QStringList expected;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1})
        expected << QStringLiteral("/ad/%1.php").arg(n);
    QCOMPARE(ticks(11), expected);
    QCOMPARE(strip()->AdPageNumber(), 1);
}

void TestWebStrip::offlineStartKeepsStripHiddenButNavigates() {
    start(false);
    QVERIFY(probesSettle());
    QVERIFY(!Form2->isVisible());
    QTest::qWait(300);
    QVERIFY(m_sites.server().requests().isEmpty());
    // The geometry is set up all the same.
    QCOMPARE(Form2->size(), QSize(448, 60));
    setOnline(true);
    QCOMPARE(ticks(2), (QStringList{"/ad/1.php", "/ad/2.php"}));
    QVERIFY(!Form2->isVisible());
}

void TestWebStrip::failedProbeSkipsNoPage() {
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sites.server().requests().isEmpty(), 10000);
    QCOMPARE(ticks(2), (QStringList{"/ad/1.php", "/ad/2.php"}));
    setOnline(false);
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    QCOMPARE(strip()->AdPageNumber(), 2);
    setOnline(true);
    QCOMPARE(ticks(1), QStringList{"/ad/3.php"});
    QVERIFY(Form2->isVisible());
}

void TestWebStrip::timersAreArmed() {
    start(false);
    QCOMPARE(Form1->Timer1->interval(), 55000);
    QCOMPARE(Form1->Timer2->interval(), 125000);
    QVERIFY(Form1->Timer1->isActive());
    QVERIFY(Form1->Timer2->isActive());
    QVERIFY(!Form1->Timer1->isSingleShot());
}

void TestWebStrip::timedPageOpensOnce() {
    start(false);
    QList<QUrl> opened;
    {
        UrlCatcher catcher({QStringLiteral("http")});
        Form1->Timer2Timer();
        opened = catcher.urls;
    }
    QCOMPARE(opened, QList<QUrl>{QUrl(m_sites.server().base() +
                                      QStringLiteral("/dir/?id=Tessoly20110313_run125"))});
    QVERIFY(!Form1->Timer2->isActive());
}

void TestWebStrip::pointerOverMarginRedocksButNotOverPanel() {
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    const QPoint docked = Form2->pos();
    Form1->move(Form1->x() + 40, Form1->y() + 30);
    QCoreApplication::processEvents();
    QCOMPARE(Form2->pos(), docked); // moving the window does not take the strip along
    QWindow* window = Form1->windowHandle();
    QTest::mouseMove(window, QPoint(23 + 225, 33 + 100)); // over the panel
    QCoreApplication::processEvents();
    QCOMPARE(Form2->pos(), docked);
    QTest::mouseMove(window, QPoint(10, 10)); // over the margin
    QCoreApplication::processEvents();
    const QRect main = Form1->frameGeometry();
    QCOMPARE(Form2->pos(), QPoint(main.left(), main.top() + main.height()));
}

void TestWebStrip::probeIsBoundedAgainstSilentHost() {
    // New connections to it get no answer at all.
    const testing::StalledHost silent;
    QVERIFY(silent.isReady());
    QElapsedTimer clock;
    clock.start();
    const bool reached = toolkit::probeConnection(silent.url());
    const qint64 elapsed = clock.elapsed();
    qInfo("probe of a silent host returned after %lld ms", elapsed);
    QVERIFY(!reached);
    // The probe gives up after its 3 s; three times that leaves room for a
    // loaded machine, and a probe left to the system's own connect timeout
    // (minutes) fails here.
    QVERIFY2(elapsed < 9000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    // And a port where nothing listens answers without waiting.
    clock.restart();
    QVERIFY(!toolkit::probeConnection(
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_sites.closedPort()))));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void TestWebStrip::stalledStartLeavesTheWindowsWorking() {
    // The probe host takes no connection: the start-up probe waits out its
    // bound while the main window is up and takes typing.
    const testing::StalledHost stalled;
    QVERIFY(stalled.isReady());
    m_sites.setProbe(stalled.url());
    m_sites.server().clearRequests();
    m_forms.create();
    m_forms.form1()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_forms.form1()));
    QVERIFY(strip()->probePending());
    QVERIFY(typeIntoColumn(QStringLiteral("abc")));
    QVERIFY(strip()->probePending());
    // Then the probe fails: the strip stays hidden, nothing is loaded.
    QSignalSpy answered(strip(), &StripController::probeAnswered);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.first().first().toBool(), false);
    QTest::qWait(200);
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form2->WebBrowser1);
    QCOMPARE(strip()->AdPageNumber(), 0);
    QCOMPARE(m_sites.server().requests(), QStringList());
}

void TestWebStrip::stalledTickLeavesTheWindowsWorking() {
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QVERIFY(firstPageRequested());
    QCOMPARE(ticks(1), QStringList{"/ad/1.php"});
    const testing::StalledHost stalled;
    QVERIFY(stalled.isReady());
    m_sites.setProbe(stalled.url());
    const qsizetype requests = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    QVERIFY(strip()->probePending());
    // A key typed during the tick lands in the column at once.
    QVERIFY(typeIntoColumn(QStringLiteral("x")));
    QVERIFY(strip()->probePending());
    QVERIFY(probesSettle());
    // The failed probe changed nothing; the next good one asks for page 2.
    QCOMPARE(strip()->AdPageNumber(), 1);
    QCOMPARE(m_sites.server().requests().size(), requests);
    setOnline(true);
    QCOMPARE(ticks(1), QStringList{"/ad/2.php"});
}

void TestWebStrip::ticksDuringAProbeWaitTheirTurn() {
    // Ticks that come while a probe is in flight probe one after another;
    // at most one more waits, the rest are dropped as a busy timer drops
    // them, and no page is skipped.
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QVERIFY(firstPageRequested());
    QVERIFY(probesSettle());
    QSignalSpy answered(strip(), &StripController::probeAnswered);
    m_forms.form1()->Timer1Timer();
    m_forms.form1()->Timer1Timer();
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    QCOMPARE(answered.size(), 2);
    QCOMPARE(strip()->AdPageNumber(), 2);
    // The browser may drop the first of two pages asked for at once; the
    // last one it loads is the second.
    const auto lastRequest = [this] {
        const QStringList requests = m_sites.server().requests();
        return requests.value(requests.size() - 1);
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastRequest(), QStringLiteral("/ad/2.php"), 10000);
}

void TestWebStrip::closingDuringAProbeEndsAtOnce() {
    const testing::StalledHost stalled;
    QVERIFY(stalled.isReady());
    start(false);
    QVERIFY(probesSettle());
    m_sites.setProbe(stalled.url());
    m_forms.form1()->Timer1Timer();
    QVERIFY(strip()->probePending());
    // The windows go as the program ends them; the probe's thread is woken
    // and joined, not waited out.
    QElapsedTimer clock;
    clock.start();
    m_forms.destroy();
    const qint64 elapsed = clock.elapsed();
    qInfo("windows destroyed %lld ms into a pending probe", elapsed);
    QVERIFY2(elapsed < 1500, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    // No answer arrives for the windows that are gone.
    QTest::qWait(100);
}

// With morvane.strip switched on, the strip says when it shows, which page it
// asks for, which ticks change nothing and where it docks.
void TestWebStrip::saysWhatItDoesOnDemand() {
    g_said.clear();
    g_previous = qInstallMessageHandler(catchStripMessages);
    QLoggingCategory::setFilterRules(QStringLiteral("morvane.strip.debug=true"));
    start(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QVERIFY(firstPageRequested());
    QCOMPARE(ticks(1), QStringList{"/ad/1.php"});
    setOnline(false);
    m_forms.form1()->Timer1Timer();
    m_forms.form1()->Timer1Timer();
    QVERIFY(probesSettle());
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previous);

    const QString all = g_said.join(u'\n');
    for (const char* part : {"docked under the main window", "strip shown with page 1", "page 1",
                             "waits its turn", "tick skipped"})
        QVERIFY2(all.contains(QLatin1String(part)), qPrintable(all));
}

MORVANE_TEST_MAIN(TestWebStrip, toolkit::setBrowserModuleDirForTesting(testpaths::moduleDir()))

#include "tst_webstrip.moc"
