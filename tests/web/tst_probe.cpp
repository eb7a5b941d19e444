#include "common/StalledHost.h"
#include "toolkit/web/ConnectivityProbe.h"
#include "toolkit/web/ProbeRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <thread>

namespace {

// The probe's diagnostics, from any thread.
QMutex g_lock;
QStringList g_said;
QtMessageHandler g_previous = nullptr;

void catchProbeMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && QByteArray(context.category) == "morvane.probe") {
        const QMutexLocker lock(&g_lock);
        g_said << text;
        return;
    }
    g_previous(type, context, text);
}

} // namespace

// The connectivity probe against servers of this process on the loopback
// interface: the forms of address a site may be given in, and the answers
// that must come without waiting for the probe's bound.
class TestProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reaches_data();
    void reaches();
    void stopsWhenAsked();
    void runnerAnswersThroughTheEventLoop();
    void runnerStopsAtOnceWhenDestroyed();
    void saysWhatItDidOnDemand_data();
    void saysWhatItDidOnDemand();

private:
    QTcpServer m_v4;
    QTcpServer m_v6;
    quint16 m_closedPort = 0;
};

void TestProbe::initTestCase() {
    QVERIFY(m_v4.listen(QHostAddress::LocalHost, 0));
    // IPv6 may be switched off in the test's network namespace.
    m_v6.listen(QHostAddress::LocalHostIPv6, 0);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    m_closedPort = closed.serverPort();
}

void TestProbe::reaches_data() {
    QTest::addColumn<QString>("url"); // ports: {v4}, {v6} (servers), {closed}
    QTest::addColumn<bool>("needsV6");
    QTest::addColumn<bool>("reached");
    QTest::newRow("IPv4 literal") << "http://127.0.0.1:{v4}/" << false << true;
    QTest::newRow("host name") << "http://localhost:{v4}/index.html" << false << true;
    QTest::newRow("IPv6 literal") << "http://[::1]:{v6}/" << true << true;
    QTest::newRow("closed port") << "http://127.0.0.1:{closed}/" << false << false;
    QTest::newRow("closed port by name") << "http://localhost:{closed}/" << false << false;
    QTest::newRow("IPv4 server asked on IPv6") << "http://[::1]:{v4}/" << false << false;
    QTest::newRow("unknown name") << "http://no-such-host.invalid:{v4}/" << false << false;
    QTest::newRow("no host") << "file:///tmp" << false << false;
    QTest::newRow("invalid URL") << "http://exa mple:{v4}/" << false << false;
}

void TestProbe::reaches() {
    QFETCH(QString, url);
    QFETCH(bool, needsV6);
    QFETCH(bool, reached);
    if (needsV6 && !m_v6.isListening())
        QSKIP("no IPv6 loopback here");
    url.replace(QStringLiteral("{v4}"), QString::number(m_v4.serverPort()))
        .replace(QStringLiteral("{v6}"), QString::number(m_v6.serverPort()))
        .replace(QStringLiteral("{closed}"), QString::number(m_closedPort));
    const QUrl target(url);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(toolkit::probeConnection(target), reached);
    // Every case here is answered at once; waiting out the 3 s bound would
    // mean the probe missed a refused connection or a failed lookup.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void TestProbe::stopsWhenAsked() {
    // A host that never answers, and a bound far away: only the request to
    // stop ends the wait.
    const testing::StalledHost stalled;
    QVERIFY(stalled.isReady());
    std::stop_source stop;
    std::jthread asker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!toolkit::probeConnection(stalled.url(), 60000, stop.get_token()));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

void TestProbe::runnerAnswersThroughTheEventLoop() {
    toolkit::ProbeRunner runner;
    QSignalSpy answered(&runner, &toolkit::ProbeRunner::answered);
    const QUrl open(QStringLiteral("http://127.0.0.1:%1/").arg(m_v4.serverPort()));
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/").arg(m_closedPort));
    for (const auto& [url, reached] : {std::pair{open, true}, std::pair{closed, false}}) {
        answered.clear();
        QVERIFY(runner.start(url));
        QVERIFY(runner.busy());
        // One at a time.
        QVERIFY(!runner.start(url));
        // The answer is never delivered inside start(): only by the loop.
        QCOMPARE(answered.size(), 0);
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toBool(), reached);
        QVERIFY(!runner.busy());
    }
}

void TestProbe::runnerStopsAtOnceWhenDestroyed() {
    const testing::StalledHost stalled;
    QVERIFY(stalled.isReady());
    QObject receiver;
    bool delivered = false;
    auto runner = std::make_unique<toolkit::ProbeRunner>();
    QObject::connect(runner.get(), &toolkit::ProbeRunner::answered, &receiver,
                     [&delivered] { delivered = true; });
    QVERIFY(runner->start(stalled.url(), 60000));
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    runner.reset();
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
}

void TestProbe::saysWhatItDidOnDemand_data() {
    QTest::addColumn<QString>("url"); // ports: {v4} (a server), {closed}, {silent}
    QTest::addColumn<QStringList>("said");
    QTest::newRow("reached") << "http://127.0.0.1:{v4}/"
                             << QStringList{"started", "connected to", "answered: reachable"};
    QTest::newRow("refused") << "http://127.0.0.1:{closed}/"
                             << QStringList{"started", "no connection", "answered: not reachable"};
    QTest::newRow("unknown name") << "http://no-such-host.invalid/"
                                  << QStringList{"started", "not resolved", "not reachable"};
    QTest::newRow("silent host") << "http://127.0.0.1:{silent}/"
                                 << QStringList{"started", "timed out after 300 ms",
                                                "not reachable"};
}

// Off by default; with morvane.probe switched on, each probe says that it
// started, how it ended and what it answered.
void TestProbe::saysWhatItDidOnDemand() {
    QFETCH(QString, url);
    QFETCH(QStringList, said);
    const testing::StalledHost silent;
    QVERIFY(silent.isReady());
    url.replace(QStringLiteral("{v4}"), QString::number(m_v4.serverPort()))
        .replace(QStringLiteral("{closed}"), QString::number(m_closedPort))
        .replace(QStringLiteral("{silent}"), QString::number(silent.url().port()));
    g_said.clear();
    g_previous = qInstallMessageHandler(catchProbeMessages);
    const auto probeOnce = [&] {
        toolkit::ProbeRunner runner;
        QSignalSpy answered(&runner, &toolkit::ProbeRunner::answered);
        QVERIFY(runner.start(QUrl(url), 300));
        QVERIFY(answered.wait(10000));
    };
    probeOnce();
    const QStringList byDefault = g_said;
    QLoggingCategory::setFilterRules(QStringLiteral("morvane.probe.debug=true"));
    probeOnce();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previous);

    QCOMPARE(byDefault, QStringList());
    const QString all = g_said.join(u'\n');
    for (const QString& part : said)
        QVERIFY2(all.contains(part), qPrintable(all));
}

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
