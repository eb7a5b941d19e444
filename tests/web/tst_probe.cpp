#include "toolkit/web/ConnectivityProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

// The connectivity probe against servers of this process on the loopback
// interface: the forms of address a site may be given in, and the answers
// that must come without waiting for the probe's bound.
class TestProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reaches_data();
    void reaches();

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

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
