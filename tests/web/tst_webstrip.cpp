#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "common/Forms.h"
#include "common/StandInSites.h"
#include "common/TestMain.h"
#include "common/UrlCatcher.h"
#include "toolkit/web/BrowserModule.h"
#include "toolkit/web/ConnectivityProbe.h"
#include "toolkit/web/Sites.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

private:
    void start(bool online);
    void setOnline(bool online);
    QStringList ticks(int count);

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
    QVERIFY(Form2->isVisible());
    QVERIFY(Form2->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect main = Form1->frameGeometry();
    QCOMPARE(Form2->pos(), QPoint(main.left(), main.top() + main.height()));
    QCOMPARE(Form2->size(), QSize(448, 60));
    QCOMPARE(Form2->WebBrowser1->geometry(), QRect(-20, 0, 468, 80));
    QCOMPARE(AdPageNumber, 0);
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
    QCOMPARE(AdPageNumber, 1);
}

void TestWebStrip::offlineStartKeepsStripHiddenButNavigates() {
    start(false);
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
    m_forms.form1()->Timer1Timer();
    QCOMPARE(AdPageNumber, 2);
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
    // A listening socket that never accepts, with its queue already full:
    // new connections get no answer at all.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    QCOMPARE(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const quint16 port = ntohs(addr.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
        fillers.back()->waitForConnected(300);
    }
    QElapsedTimer clock;
    clock.start();
    const bool reached =
        toolkit::probeConnection(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    const qint64 elapsed = clock.elapsed();
    ::close(fd);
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

MORVANE_TEST_MAIN(TestWebStrip,
                  toolkit::setBrowserModuleDirForTesting(QStringLiteral(MORVANE_MODULE_DIR)))

#include "tst_webstrip.moc"
