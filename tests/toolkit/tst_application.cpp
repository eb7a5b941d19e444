/*
 * Tests toolkit::Application's title and error-text helpers, and the report made when
 * toolkit::runGuarded catches an exception. The helper tests are table-driven: each _data method
 * fills rows, and the matching test runs once per row, fetching its values with QFETCH. The
 * reporting tests arm a zero-delay single-shot timer before calling runGuarded. That timer only
 * fires once an event loop spins, which the tests expect to be the critical box's own loop, so the
 * lambda can read the box's text and caption and accept it, letting runGuarded return. main builds
 * the Application first, because the tests need its instance and title.
 */
#include "picture/Error.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Error.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

// Each private slot is a QTest case; a slot with a _data partner runs once for each row that
// partner adds.
class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void titleFromExecutable_data();
    void titleFromExecutable();
    void errorText_data();
    void errorText();
    void escapedExceptionIsReportedAndProgramGoesOn();
    void silentAbortShowsNothing();
    void pictureErrorIsReportedLikeAnyError_data();
    void pictureErrorIsReportedLikeAnyError();
};

// The rows expect the last path component, cut at its first full stop, with the first character
// kept and the rest lowered: "/x/Morvane.Beta.exe" gives "Morvane.Beta.exe", then "Morvane", and
// ".hidden" is cut at its very start, leaving "".
void TestApplication::titleFromExecutable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "/usr/bin/morvane"
                                << "morvane";
    QTest::newRow("capitals lowered but the first") << "/opt/MORVANE"
                                                    << "Morvane";
    QTest::newRow("first character keeps its case") << "MorVANE"
                                                    << "Morvane";
    QTest::newRow("lower-case first stays lower") << "morVane"
                                                  << "morvane";
    QTest::newRow("cut at the first full stop") << "/x/Morvane.Beta.exe"
                                                << "Morvane";
    QTest::newRow("directory with dots ignored") << "/a.b/c.d/Label.bin"
                                                 << "Label";
    QTest::newRow("one character") << "/bin/M"
                                   << "M";
    QTest::newRow("starts with a dot") << "/bin/.hidden"
                                       << "";
}

void TestApplication::titleFromExecutable() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(toolkit::Application::titleFromExecutable(path), title);
}

// The rows fit a rule of adding a full stop only when the last character's code is above that of
// '.'. Thus '/' (0x2F), letters, digits and CJK characters get one, while '.', '!', ')' and space,
// all at or below 0x2E, do not; an empty message has no last character to test.
void TestApplication::errorText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter gets a full stop") << "Printer selected is not valid"
                                             << "Printer selected is not valid.";
    QTest::newRow("digit gets a full stop") << "JPEG error #53"
                                            << "JPEG error #53.";
    QTest::newRow("Chinese character gets one") << "打印错误"
                                                << "打印错误.";
    QTest::newRow("full stop not doubled") << "Done."
                                           << "Done.";
    QTest::newRow("exclamation mark") << "Stop!"
                                      << "Stop!";
    QTest::newRow("closing bracket") << "Unknown picture file extension (.gif)"
                                     << "Unknown picture file extension (.gif)";
    QTest::newRow("trailing space") << "Oops "
                                    << "Oops ";
    QTest::newRow("slash is greater than the dot") << "a/"
                                                   << "a/.";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestApplication::errorText() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(toolkit::Application::errorText(message), text);
}

void TestApplication::escapedExceptionIsReportedAndProgramGoesOn() {
    auto* app = toolkit::Application::instance();
    QVERIFY(app);
    QString caption;
    QString text;
    bool after = false;
    // Posted before runGuarded so it fires inside the box's event loop; without it the modal box
    // would wait for a user and the test would hang.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->accept();
    });
    bool stateChangedBefore = false;
    // Set before the throw to prove the body ran, so the checks below cannot pass on a body that
    // was skipped.
    toolkit::runGuarded([&] {
        stateChangedBefore = true;
        throw toolkit::Error(QStringLiteral("Cannot open file /tmp/x"));
        after = true; // never reached
    });
    QVERIFY(stateChangedBefore);
    // Reaching these checks is the "program goes on" part: runGuarded returned normally after the
    // throw.
    QVERIFY(!after);
    QCOMPARE(caption, app->title());
    // The message ends in a letter, so the report adds the full stop, just as errorText would.
    QCOMPARE(text, QStringLiteral("Cannot open file /tmp/x."));
}

void TestApplication::silentAbortShowsNothing() {
    bool boxSeen = false;
    // Records any modal widget that appears and closes it, so a wrongly shown box cannot block the
    // run.
    QTimer::singleShot(0, [&] {
        if (auto* w = QApplication::activeModalWidget()) {
            boxSeen = true;
            w->close();
        }
    });
    toolkit::runGuarded([] { throw toolkit::Abort(); });
    // With no box shown, no event loop has run and the timer is still pending; processing events
    // lets it fire and look for a modal widget before the check.
    QCoreApplication::processEvents();
    QVERIFY(!boxSeen);
}

void TestApplication::pictureErrorIsReportedLikeAnyError_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("digit gets a full stop") << "JPEG error #53"
                                            << "JPEG error #53.";
    QTest::newRow("bracket keeps none") << "Unknown picture file extension (.gif)"
                                        << "Unknown picture file extension (.gif)";
    QTest::newRow("name outside ASCII") << "Cannot open file /tmp/封面 ü.jpg"
                                        << "Cannot open file /tmp/封面 ü.jpg.";
}

// A decoder's error goes through the same report as the program's own: the
// same caption, the same text, the full-stop rule, and the program goes on.
void TestApplication::pictureErrorIsReportedLikeAnyError() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    auto* app = toolkit::Application::instance();
    QVERIFY(app);
    // Both exception types carry the same message, so the loop checks that each yields the same
    // caption and text.
    const std::function<void()> throwers[] = {
        [&] { throw toolkit::Error(message); },
        [&] { throw picture::Error(message); },
    };
    for (const auto& thrower : throwers) {
        QString shown;
        QString caption;
        // Armed again on each pass, since a single-shot timer fires only once.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            caption = box->windowTitle();
            box->accept();
        });
        bool after = false;
        toolkit::runGuarded([&] {
            thrower();
            after = true; // never reached
        });
        QVERIFY(!after);
        QCOMPARE(caption, app->title());
        QCOMPARE(shown, text);
    }
}

int main(int argc, char** argv) {
    // Constructed before qExec and kept for the whole run, because the tests need
    // Application::instance() to return it.
    toolkit::Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
