// Hostile pages in the web strip, each the next page of the rotation,
// served from 127.0.0.1: pages that take memory without end, stop
// answering or never finish loading are ended, and the next tick shows the
// next page on a fresh renderer; pages that ask for dialogs, files,
// permissions, passwords, downloads, printing, full screen or new windows
// get none of it, open no window and leave the designer's typing alone. The
// ticks are the main window's Timer1Timer handler, called at once; the
// engine's bounds are shortened so that a row takes seconds.
#include "Unit1/Unit1.h"
#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "common/FindChild.h"
#include "common/Forms.h"
#include "common/HostilePages.h"
#include "common/StandInSites.h"
#include "common/TestMain.h"
#include "common/TestPaths.h"
#include "toolkit/web/BrowserEngine.h"
#include "toolkit/web/BrowserModule.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <csignal>

namespace {

QWebEnginePage* stripPage() {
    auto* view = Form2 ? qobject_cast<QWebEngineView*>(Form2->WebBrowser1) : nullptr;
    return view ? view->page() : nullptr;
}

QString stripTitle() {
    QWebEnginePage* page = stripPage();
    return page ? page->title() : QString();
}

// How long the process's main thread has run or waited to run, in ms.
qint64 mainThreadRunnableMs(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
    return fields.size() < 2 ? -1 : (fields[0].toLongLong() + fields[1].toLongLong()) / 1000000;
}

QList<QWindow*> visibleWindows() {
    QList<QWindow*> shown;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible())
            shown << w;
    return shown;
}

} // namespace

class TestHostilePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageIsHeldToTheStrip_data();
    void pageIsHeldToTheStrip();
    void pageAskedForWhileTheLastHoldsTheRendererShows();

private:
    static bool typeIntoColumn(const QString& text);
    bool requested(const QString& path, qsizetype before);

    testing::StandInSites m_sites;
    testing::Forms m_forms;
    // Modal windows that came up (and were closed again, so that a fault
    // fails the test instead of hanging it).
    QStringList m_modals;
    QTimer m_modalWatch;
};

void TestHostilePages::initTestCase() {
    QVERIFY(m_sites.isReady());
    toolkit::BrowserEngine* engine = toolkit::browserEngine();
    QVERIFY(engine);
    toolkit::BrowserBounds bounds;
    bounds.loadMs = 3000;
    bounds.answerMs = 2000;
    bounds.rendererBytes = qint64(256) << 20;
    engine->setBounds(bounds);
    connect(&m_modalWatch, &QTimer::timeout, this, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            m_modals << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    m_modalWatch.start(100);

    QVERIFY(m_sites.start(m_forms, true));
    // The ticks are the test's own.
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    QTRY_VERIFY_WITH_TIMEOUT(Form2->isVisible(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(stripTitle(), QStringLiteral("Ad 1"), 20000);
}

void TestHostilePages::cleanupTestCase() {
    m_forms.destroy();
}

bool TestHostilePages::typeIntoColumn(const QString& text) {
    auto* column = testing::child<QPlainTextEdit>(Form1, QStringLiteral("LeftWords"));
    column->setFocus();
    column->moveCursor(QTextCursor::End);
    const QString before = column->toPlainText();
    QTest::keyClicks(column, text);
    return column->toPlainText() == before + text;
}

bool TestHostilePages::requested(const QString& path, qsizetype before) {
    return QTest::qWaitFor([&] { return m_sites.server().requests().mid(before).contains(path); },
                           10000);
}

void TestHostilePages::pageIsHeldToTheStrip_data() {
    QTest::addColumn<int>("row");
    const QList<testing::HostilePage> pages = testing::hostilePages();
    for (int i = 0; i < pages.size(); ++i)
        QTest::newRow(pages[i].name) << i;
}

void TestHostilePages::pageIsHeldToTheStrip() {
    QFETCH(int, row);
    const testing::HostilePage hostile = testing::hostilePages().at(row);
    QWebEnginePage* page = stripPage();
    QVERIFY(page);
    const QList<QWindow*> windows = visibleWindows();
    m_modals.clear();

    const auto* strip = m_forms.form1()->findChild<StripController*>();
    QVERIFY(strip);
    const int number = strip->AdPageNumber() % 10 + 1;
    const QString path = QStringLiteral("/ad/%1.php").arg(number);
    testing::serveHostilePage(m_sites.server(), path, hostile);
    qsizetype before = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    QVERIFY(requested(path, before));
    QCOMPARE(strip->AdPageNumber(), number);
    // The renderer of the page (a new one when the last was ended first).
    if (hostile.outcome == testing::HostilePage::Ended ||
        hostile.outcome == testing::HostilePage::Stopped)
        QTRY_VERIFY_WITH_TIMEOUT(page->url().path() == path && page->renderProcessPid() > 0, 10000);
    const qint64 renderer = page->renderProcessPid();
    const auto rendererEnded = [&] {
        return page->renderProcessPid() != renderer || ::kill(pid_t(renderer), 0) != 0;
    };
    QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);

    // While it shows, the designer types as ever.
    QVERIFY(typeIntoColumn(QStringLiteral("abc")));
    switch (hostile.outcome) {
    case testing::HostilePage::Ended:
        QVERIFY2(QTest::qWaitFor(rendererEnded, 30000), "the page was not ended");
        break;
    case testing::HostilePage::Stopped: {
        qint64 streamed = -1;
        const auto stoppedLoading = [&] {
            const bool still = m_sites.server().streamed() == streamed;
            streamed = m_sites.server().streamed();
            QTest::qWait(500);
            return still;
        };
        QVERIFY2(QTest::qWaitFor([&] { return rendererEnded() || stoppedLoading(); }, 30000),
                 "the page was neither ended nor stopped");
        QVERIFY(m_sites.server().streamed() < testing::kEndlessPageBytes);
        break;
    }
    case testing::HostilePage::Done:
        QTRY_COMPARE_WITH_TIMEOUT(stripTitle(), QStringLiteral("done"), 10000);
        QTest::qWait(500);
        QCOMPARE(ended.size(), 0);
        break;
    case testing::HostilePage::Quiet:
        QTest::qWait(1500);
        QCOMPARE(ended.size(), 0);
        break;
    }
    QVERIFY(typeIntoColumn(QStringLiteral("d")));
    QCOMPARE(m_modals, QStringList());
    QCOMPARE(visibleWindows(), windows);
    QVERIFY(!QApplication::activeModalWidget());
    m_sites.server().clearResponse(path);

    // The next tick shows the next page; after an ended page, on a fresh
    // renderer.
    const int next = number % 10 + 1;
    before = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    QVERIFY(requested(QStringLiteral("/ad/%1.php").arg(next), before));
    QTRY_COMPARE_WITH_TIMEOUT(stripTitle(), QStringLiteral("Ad %1").arg(next), 20000);
    QCOMPARE(strip->AdPageNumber(), next);
    if (hostile.outcome == testing::HostilePage::Ended) {
        QVERIFY(page->renderProcessPid() > 0);
        QVERIFY(rendererEnded());
    }
    QCOMPARE(visibleWindows(), windows);
    QCOMPARE(m_modals, QStringList());
}

// The next tick comes while a page's script holds the renderer before the
// page has loaded (before the load deadline): the renderer is ended at the
// deadline, and the page asked for meanwhile comes on a fresh one.
void TestHostilePages::pageAskedForWhileTheLastHoldsTheRendererShows() {
    testing::HostilePage looping{};
    for (const testing::HostilePage& hostile : testing::hostilePages())
        if (QByteArray(hostile.name) == "endless loop while loading")
            looping = hostile;
    QVERIFY(looping.name != nullptr);
    QWebEnginePage* page = stripPage();
    QVERIFY(page);
    const auto* strip = m_forms.form1()->findChild<StripController*>();
    const int number = strip->AdPageNumber() % 10 + 1;
    const QString path = QStringLiteral("/ad/%1.php").arg(number);
    testing::serveHostilePage(m_sites.server(), path, looping);
    qsizetype before = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    QVERIFY(requested(path, before));
    QTRY_VERIFY_WITH_TIMEOUT(page->url().path() == path && page->renderProcessPid() > 0, 10000);
    // Its script runs.
    const qint64 renderer = page->renderProcessPid();
    const qint64 ran = mainThreadRunnableMs(renderer);
    QVERIFY(QTest::qWaitFor([&] { return mainThreadRunnableMs(renderer) > ran + 300; }, 10000));
    m_sites.server().clearResponse(path);

    const int next = number % 10 + 1;
    before = m_sites.server().requests().size();
    m_forms.form1()->Timer1Timer();
    QTRY_COMPARE_WITH_TIMEOUT(stripTitle(), QStringLiteral("Ad %1").arg(next), 20000);
    QVERIFY(page->renderProcessPid() != renderer);
}

MORVANE_TEST_MAIN(TestHostilePages, toolkit::setBrowserModuleDirForTesting(testpaths::moduleDir()))

#include "tst_hostilepages.moc"
