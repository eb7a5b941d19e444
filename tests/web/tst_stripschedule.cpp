/*
 * Tests StripSchedule's decisions without a window, a thread or the network. A Driver plays a
 * space-separated event script against one schedule, carries out each returned Step the way the
 * strip controller does, and logs what the strip does. events() compares that log, the page
 * counter and whether a probe is still pending with each data row. timeline() replays a run second
 * by second, with each probe answering in the same second. All state sits in the Driver: the
 * schedule, the log, and two flags that make later probes or pages fail.
 */
#include "Unit2/StripSchedule.h"

#include <QTest>

namespace {

// Takes the schedule's steps as the strip controller does, with the probe's
// answers, a thread that cannot be had and a missing browser engine played
// by the script, and writes down what the strip would do:
//   "?"      a probe started
//   "!"      a probe that could not start
//   "show"   the strip shown with page 1
//   "<n>"    page n asked for (shown or hidden strip)
//   "timed"  the timed page opened
class Driver {
public:
    StripSchedule schedule;
    // Entries in the order they happened; the tests compare them joined by single spaces.
    QStringList done;
    bool noThread = false; // the next probe cannot start
    bool noEngine = false; // the browser cannot be had from now on

    // Events, separated by spaces: start, drawn, tick, ok, fail (the probe
    // in flight answers), timed, nothread, noengine.
    void run(const QString& script) {
        // SkipEmptyParts means a doubled or trailing space, such as the one after "ok " in the
        // rotation row, yields no empty event, which would otherwise reach QFAIL.
        for (const QString& event : script.split(u' ', Qt::SkipEmptyParts)) {
            if (event == u"start")
                apply(schedule.start());
            else if (event == u"drawn")
                apply(schedule.mainWindowDrawn());
            else if (event == u"tick")
                apply(schedule.tick());
            else if (event == u"ok" || event == u"fail")
                answer(event == u"ok");
            else if (event == u"timed")
                timed();
            else if (event == u"nothread")
                noThread = true;
            else if (event == u"noengine")
                noEngine = true;
            else
                QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
    }

    // The waiting tick is taken only after this answer's own step has been applied, so its "?"
    // follows this answer's page. For "start tick drawn ok ok", the first ok logs "show" and then
    // the waiting tick's "?"; the second ok logs "1".
    void answer(bool reachable) {
        QVERIFY2(schedule.probeInFlight() != StripSchedule::Probe::None,
                 "an answer with no probe in flight");
        apply(schedule.answered(reachable));
        apply(schedule.takeWaitingTick());
    }

    // Logs "timed" only when timedPageDue() agrees, so the three timed events in the last events
    // row leave one entry.
    void timed() {
        if (schedule.timedPageDue())
            done << QStringLiteral("timed");
    }

    // Handles the page part of a step before its probe part. While noEngine is set, any page
    // request marks the engine missing instead and logs nothing. After that, ticks start no probe,
    // as the first no-engine row shows.
    void apply(StripSchedule::Step step) {
        if (step.page != StripSchedule::Page::None && noEngine) {
            schedule.markEngineMissing();
        } else if (step.page == StripSchedule::Page::First) {
            done << QStringLiteral("show");
            schedule.firstPageShown();
        } else if (step.page == StripSchedule::Page::Next) {
            done << QString::number(schedule.nextPage());
        }
        if (step.probe == StripSchedule::Probe::None)
            return;
        // One-shot: cleared so that only the next probe fails to start. probeStarted is not
        // called, so the schedule is told of no probe in flight and the next tick may probe.
        if (noThread) {
            noThread = false;
            done << QStringLiteral("!");
            return;
        }
        // The schedule must never hand out a second probe while one is in flight.
        QVERIFY2(schedule.probeInFlight() == StripSchedule::Probe::None,
                 "a second probe while one is in flight");
        schedule.probeStarted(step.probe);
        done << QStringLiteral("?");
    }
};

// Joins with single spaces; times 0 gives an empty string.
QString repeated(const QString& text, int times) {
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << text;
    return parts.join(u' ');
}

} // namespace

// The strip's timetable without a window, a thread or the network: what each
// start, first frame, tick, probe answer and timed page does.
class TestStripSchedule : public QObject {
    Q_OBJECT
private slots:
    void events_data();
    void events();
    void timeline_data();
    void timeline();
};

// Each row gives a script, the expected log, AdPageNumber afterwards and probePending afterwards.
void TestStripSchedule::events_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("counter");
    QTest::addColumn<bool>("pending");

    QTest::newRow("online start, the probe answering before the first frame")
        << "start ok drawn"
        << "? show" << 0 << false;
    QTest::newRow("online start, the first frame before the probe answers")
        << "start drawn ok"
        << "? show" << 0 << false;
    // Eleven tick/ok pairs ask for pages 1 to 10 and then wrap to 1, leaving the counter at 1.
    QTest::newRow("online: page 1 again, then through ten pages and round")
        << "start drawn ok " + repeated(QStringLiteral("tick ok"), 11)
        << "? show ? 1 ? 2 ? 3 ? 4 ? 5 ? 6 ? 7 ? 8 ? 9 ? 10 ? 1" << 1 << false;
    // The start-up probe fails, so "show" never appears, yet later good probes still ask for pages
    // 1, 2 and 3.
    QTest::newRow("offline start: never shown, pages asked for once online")
        << "start drawn fail tick fail tick ok tick ok tick ok"
        << "? ? ? 1 ? 2 ? 3" << 3 << false;
    QTest::newRow("failed probes change nothing and skip no page")
        << "start drawn ok tick ok tick ok tick fail tick fail tick ok"
        << "? show ? 1 ? 2 ? ? ? 3" << 3 << false;
    QTest::newRow("a tick during the start-up probe waits for its answer") << "start tick drawn"
                                                                           << "?" << 0 << true;
    QTest::newRow("the waiting tick probes once the start-up probe has answered")
        << "start tick drawn ok ok"
        << "? show ? 1" << 1 << false;
    QTest::newRow("ticks during a probe: one waits, the rest are dropped")
        << "start drawn ok tick tick tick tick ok ok"
        << "? show ? 1 ? 2" << 2 << false;
    QTest::newRow("a failed probe lets the waiting tick probe")
        << "start drawn ok tick tick fail ok"
        << "? show ? ? 1" << 1 << false;
    QTest::newRow("a tick's page before the first frame: shown with page 1, counter 0")
        << "start ok tick ok drawn tick ok"
        << "? ? 1 show ? 1" << 1 << false;
    QTest::newRow("a start-up probe that cannot start: offline, ticks probe on")
        << "nothread start drawn tick ok"
        << "! ? 1" << 1 << false;
    QTest::newRow("a tick's probe that cannot start: the next tick probes")
        << "start drawn ok nothread tick tick ok"
        << "? show ! ? 1" << 1 << false;
    QTest::newRow("no browser engine at the first show: ticks no longer probe")
        << "noengine start drawn ok tick tick"
        << "?" << 0 << false;
    QTest::newRow("no browser engine for a hidden strip's first page")
        << "start drawn fail tick noengine ok tick"
        << "? ?" << 0 << false;
    // pending is true because the last tick's probe is never answered.
    QTest::newRow("the timed page opens once, online or not")
        << "start timed drawn fail timed tick timed"
        << "? timed ?" << 0 << true;
}

void TestStripSchedule::events() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(int, counter);
    QFETCH(bool, pending);
    Driver driver;
    driver.run(script);
    QCOMPARE(driver.done.join(u' '), expected);
    // 0 until a tick's page has been asked for.
    QCOMPARE(driver.schedule.AdPageNumber(), counter);
    QCOMPARE(driver.schedule.probePending(), pending);
}

void TestStripSchedule::timeline_data() {
    // Probes before this second answer as failed.
    QTest::addColumn<int>("onlineFrom"); // seconds after the start
    QTest::addColumn<int>("at");         // seconds after the start
    QTest::addColumn<QString>("expected");

    QTest::newRow("online: start") << 0 << 0 << "show";
    QTest::newRow("online: 55 s") << 0 << 55 << "1";
    QTest::newRow("online: 110 s") << 0 << 110 << "2";
    QTest::newRow("online: 125 s") << 0 << 125 << "timed";
    QTest::newRow("online: 165 s") << 0 << 165 << "3";
    QTest::newRow("online: 550 s") << 0 << 550 << "10";
    QTest::newRow("online: 605 s") << 0 << 605 << "1";
    QTest::newRow("online: 660 s") << 0 << 660 << "2";
    QTest::newRow("online from 100 s: start") << 100 << 0 << "";
    QTest::newRow("online from 100 s: 55 s") << 100 << 55 << "";
    QTest::newRow("online from 100 s: 110 s") << 100 << 110 << "1";
    QTest::newRow("online from 100 s: 125 s") << 100 << 125 << "timed";
    QTest::newRow("online from 100 s: 165 s") << 100 << 165 << "2";
    QTest::newRow("online from 100 s: 250 s, the timed page's timer stopped") << 100 << 250 << "";
}

// The main window's two timers over a run, second by second: `Timer1` every
// page interval, `Timer2` at the timed page's delay (and stopped by it), each
// probe answering at once.
void TestStripSchedule::timeline() {
    QFETCH(int, onlineFrom);
    QFETCH(int, at);
    QFETCH(QString, expected);
    using std::chrono::seconds;
    // The rows assume whole seconds: pages every 55 s and the timed page at 125 s.
    const qint64 pageEvery =
        std::chrono::duration_cast<seconds>(StripSchedule::kPageInterval).count();
    const qint64 timedAt =
        std::chrono::duration_cast<seconds>(StripSchedule::kTimedPageDelay).count();
    Driver driver;
    bool timedPageTimer = true;
    QStringList opened;
    // Runs every second from 0 to at inclusive. before marks where this second's entries begin in
    // the log.
    for (int t = 0; t <= at; ++t) {
        const qsizetype before = driver.done.size();
        const bool online = t >= onlineFrom;
        if (t == 0)
            driver.run(QStringLiteral("start drawn"));
        // No tick at second 0, where start already probes. With at = 110 the ticks come at 55 and
        // 110.
        if (t > 0 && t % pageEvery == 0)
            driver.run(QStringLiteral("tick"));
        // Answers at once, failing while t < onlineFrom.
        if (driver.schedule.probeInFlight() != StripSchedule::Probe::None)
            driver.answer(online);
        // Fires only once, as a timer stopped by its own handler would. At 250 s, twice the delay,
        // nothing is logged.
        if (timedPageTimer && t > 0 && t % timedAt == 0) {
            driver.timed();
            timedPageTimer = false;
        }
        if (t == at) {
            QStringList happened = driver.done.mid(before);
            // Probe starts are dropped so that rows name only visible actions. For example, online
            // from 100 s at 55 s leaves just "?", which becomes "".
            happened.removeAll(QStringLiteral("?"));
            QCOMPARE(happened.join(u' '), expected);
        }
    }
    // The timed page must appear exactly once whenever the run reaches its delay, and never before
    // it.
    QCOMPARE(driver.done.count(QStringLiteral("timed")), at >= timedAt ? 1 : 0);
}

// Runs without a GUI, since the schedule needs no widgets.
QTEST_GUILESS_MAIN(TestStripSchedule)

#include "tst_stripschedule.moc"
