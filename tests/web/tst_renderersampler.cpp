// The renderer watch's sampler on its own, against child processes that
// stand in for renderers: one that never sleeps, one that idles holding
// 64 MiB. It says what crosses a line, and nothing else.
#include "toolkit/web/engine/RendererSampler.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// A child that runs `program` until the test ends.
struct Child {
    explicit Child(const QString& program, const QStringList& arguments) {
        process.start(program, arguments);
    }
    ~Child() {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

} // namespace

class TestRendererSampler : public QObject {
    Q_OBJECT
private slots:
    void reportsOnlyWhatCrossesALine();
    void watchesTheRendererItIsGiven();
};

void TestRendererSampler::reportsOnlyWhatCrossesALine() {
    Child spinning(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    Child holding(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys, time\n"
                                              "b = bytearray(64 << 20)\n"
                                              "for i in range(0, len(b), 4096): b[i] = 1\n"
                                              "print('ready', flush=True)\n"
                                              "time.sleep(600)\n")});
    QVERIFY(spinning.process.waitForStarted());
    QVERIFY(holding.process.waitForReadyRead(30000));

    // The same bound for both, and a second watch of the holder with room.
    RendererSampler ofSpinning(32 * kMiB);
    RendererSampler ofHolding(32 * kMiB);
    RendererSampler roomy(256 * kMiB);
    QSignalSpy spinningBusy(&ofSpinning, &RendererSampler::busy);
    QSignalSpy spinningOver(&ofSpinning, &RendererSampler::overBound);
    QSignalSpy holdingBusy(&ofHolding, &RendererSampler::busy);
    QSignalSpy holdingOver(&ofHolding, &RendererSampler::overBound);
    QSignalSpy roomyOver(&roomy, &RendererSampler::overBound);
    ofSpinning.watch(spinning.process.processId());
    ofHolding.watch(holding.process.processId());
    roomy.watch(holding.process.processId());

    // A thread that never sleeps is reported once a second, however loaded
    // the machine (it waits to run, never to be woken).
    QTRY_VERIFY_WITH_TIMEOUT(spinningBusy.size() >= 3, 20000);
    QCOMPARE(spinningBusy.first().first().toLongLong(), spinning.process.processId());
    QCOMPARE(spinningOver.size(), 0);
    // Three seconds later: the holder was reported over its bound once, and
    // never busy; with room, not at all.
    QCOMPARE(holdingOver.size(), 1);
    QCOMPARE(holdingOver.first().first().toLongLong(), holding.process.processId());
    QCOMPARE(holdingBusy.size(), 0);
    QCOMPARE(roomyOver.size(), 0);
    QVERIFY(roomy.lastBytes(holding.process.processId()) >= 64 * kMiB);
    QCOMPARE(roomy.lastBytes(spinning.process.processId()), 0);
}

void TestRendererSampler::watchesTheRendererItIsGiven() {
    Child first(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    Child second(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    QVERIFY(first.process.waitForStarted());
    QVERIFY(second.process.waitForStarted());
    RendererSampler sampler(0);
    QSignalSpy busy(&sampler, &RendererSampler::busy);
    QSignalSpy over(&sampler, &RendererSampler::overBound);

    sampler.watch(first.process.processId());
    QTRY_VERIFY_WITH_TIMEOUT(busy.size() >= 1, 20000);
    QCOMPARE(over.size(), 1);
    // A new renderer is reported afresh, the old one no more.
    sampler.watch(second.process.processId());
    busy.clear();
    QTRY_VERIFY_WITH_TIMEOUT(busy.size() >= 2, 20000);
    QCOMPARE(over.size(), 2);
    for (const QList<QVariant>& report : busy)
        QCOMPARE(report.first().toLongLong(), second.process.processId());
    QCOMPARE(over.last().first().toLongLong(), second.process.processId());

    // None: nothing more is read or reported, while another sampler of the
    // same spinning child reports it twice.
    RendererSampler reference(0);
    QSignalSpy referenceBusy(&reference, &RendererSampler::busy);
    sampler.watch(0);
    reference.watch(second.process.processId());
    busy.clear();
    QTRY_VERIFY_WITH_TIMEOUT(referenceBusy.size() >= 2, 20000);
    QCOMPARE(busy.size(), 0);
    QCOMPARE(over.size(), 2);
}

QTEST_GUILESS_MAIN(TestRendererSampler)

#include "tst_renderersampler.moc"
