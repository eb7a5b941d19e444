/*
 * Checks that helpers reaching into Qt's private children, layouts, slots and properties still
 * find them in this Qt, and that a miss warns in the "morvane.qt.internals" category. initTestCase
 * installs a handler that counts those warnings in g_warnings and passes every message on to the
 * handler it replaced. Each test reads the count first and compares it afterwards, so both a
 * missing warning and an extra one show up. Misses that are expected are also registered with
 * ignoreMessage, which the forwarded handler then matches.
 */
#include "toolkit/core/QtInternals.h"
#include "toolkit/dialogs/FontDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QOpenGLContext>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QTest>
#include <memory>

// The program's reaches into Qt's internals against the Qt it is built
// with: each still finds what it looks for, and one that finds nothing says
// so once.
class TestQtInternals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qtStillHasWhatTheDialogsReachFor_data();
    void qtStillHasWhatTheDialogsReachFor();
    void printDialogInternals();
    void aReachThatFindsNothingWarnsOnce();
    void globalShareContextIsSet();
    void cupsOptionsRoundTrip();
    void fontDialogGoesOnWithoutItsFaceList();
};

namespace qi = toolkit::qtInternals;

namespace {

// Counts warnings since initTestCase; earlier tests add to it, so tests compare only differences
// from their own starting value.
int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && qstrcmp(context.category, "morvane.qt.internals") == 0)
        ++g_warnings;
    // Forwarding keeps normal output and lets QTest see messages registered with ignoreMessage;
    // without it those expectations would go unmet and fail.
    g_previous(type, context, text);
}

} // namespace

void TestQtInternals::initTestCase() {
    // g_previous must be set before any message reaches countWarnings, which calls it
    // unconditionally.
    g_previous = qInstallMessageHandler(countWarnings);
}

void TestQtInternals::qtStillHasWhatTheDialogsReachFor_data() {
    QTest::addColumn<QString>("reach");
    QTest::newRow("input dialog's line edit") << "input";
    QTest::newRow("file dialog's model and grid") << "file";
    QTest::newRow("font dialog's three lists") << "font";
}

void TestQtInternals::qtStillHasWhatTheDialogsReachFor() {
    QFETCH(QString, reach);
    const int before = g_warnings;
    if (reach == QLatin1String("input")) {
        QInputDialog dialog;
        dialog.setInputMode(QInputDialog::TextInput);
        QVERIFY(qi::child<QLineEdit>(dialog, "line edit"));
    } else if (reach == QLatin1String("file")) {
        QFileDialog dialog;
        // Only the non-native dialog builds Qt's own widgets, where the model and grid live.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QVERIFY(qi::child<QFileSystemModel>(dialog, "model"));
        QVERIFY(qi::layout<QGridLayout>(dialog, "grid"));
    } else {
        QFontDialog dialog;
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        // Asks for three lists, and exactly three must come back.
        QCOMPARE(qi::children<QListView>(dialog, 3, "lists").size(), 3);
    }
    // A found reach warns nothing, so the count is unchanged.
    QCOMPARE(g_warnings, before);
}

// With no print server to ask (a socket nobody listens on): the dialog's
// printer list, the widget behind it and its private slot are still there.
void TestQtInternals::printDialogInternals() {
    // The socket path has no listener, so the dialog is built without a reachable print server.
    qputenv("CUPS_SERVER", QFile::encodeName(QDir::tempPath() + "/morvane-no-cups-here.sock"));
    const int before = g_warnings;
    QPrinter printer;
    QPrintDialog dialog(&printer);
    auto* printers = qi::child<QComboBox>(dialog, "printers", QStringLiteral("printers"));
    QObject* widget = qi::childOfClass(dialog, "QUnixPrintWidget");
    QVERIFY(printers);
    QVERIFY(widget);
    QVERIFY(qi::child<QWidget>(dialog, "range", QStringLiteral("gbPrintRange")));
    QVERIFY(qi::disconnectPrivateSlot(printers, SIGNAL(currentIndexChanged(int)), widget,
                                      SLOT(_q_printerChanged(int))));
    QCOMPARE(g_warnings, before);
    // Once gone, the connection is not there to undo again: said.
    QVERIFY(!qi::disconnectPrivateSlot(printers, SIGNAL(currentIndexChanged(int)), widget,
                                       SLOT(_q_printerChanged(int))));
    // Removing the connection again returns false and adds exactly one warning.
    QCOMPARE(g_warnings, before + 1);
    qunsetenv("CUPS_SERVER");
}

void TestQtInternals::aReachThatFindsNothingWarnsOnce() {
    QObject nothing;
    const int before = g_warnings;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not found in this Qt:.*a lost child"));
    QCOMPARE(qi::child<QLineEdit>(nothing, "a lost child"), nullptr);
    QCOMPARE(qi::child<QLineEdit>(nothing, "a lost child"), nullptr);
    // The same missing name asked twice warns only once: 1, not 2.
    QCOMPARE(g_warnings, before + 1);
    QWidget bare;
    QVERIFY(qi::children<QListView>(bare, 1, "no lists").isEmpty());
    QCOMPARE(qi::layout<QGridLayout>(bare, "no grid"), nullptr);
    QCOMPARE(qi::childOfClass(bare, "QNoSuchWidget"), nullptr);
    // Three more differently named misses each warn once, so the count stands at before + 4.
    QCOMPARE(g_warnings, before + 4);
}

void TestQtInternals::globalShareContextIsSet() {
    const int before = g_warnings;
    auto context = std::make_unique<QOpenGLContext>();
    qi::setGlobalShareContext(context.get());
    QCOMPARE(QOpenGLContext::globalShareContext(), context.get());
    // Reset before the context is destroyed at scope end, so no later code sees a pointer to a
    // deleted context.
    qi::setGlobalShareContext(nullptr);
    QCOMPARE(g_warnings, before);
}

void TestQtInternals::cupsOptionsRoundTrip() {
    const int before = g_warnings;
    // An engine that does not know the key.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("options key"));
    QVERIFY(qi::cupsOptions(QVariant(), true).isEmpty());
    QVERIFY(qi::cupsOptions(QVariant(), false).isEmpty()); // a PDF engine: nothing to say
    // Only the call with true warned about the absent key; with false an empty value stays quiet.
    QCOMPARE(g_warnings, before + 1);
    QPrinter printer;
    // Without a native-format printer there is no CUPS engine whose property could round-trip.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        QSKIP("no printer here, so no CUPS print engine (tests/print has them)");
    const auto key = QPrintEngine::PrintEnginePropertyKey(qi::kCupsOptionsKey);
    const QStringList options{QStringLiteral("InputSlot"), QStringLiteral("Tray2")};
    printer.printEngine()->setProperty(key, options);
    QCOMPARE(qi::cupsOptions(printer.printEngine()->property(key), true), options);
    // A value actually present reads back as set and adds no warning.
    QCOMPARE(g_warnings, before + 1);
}

// Where the font chooser's lists are not where they were, the font dialog
// opens without focusing one.
void TestQtInternals::fontDialogGoesOnWithoutItsFaceList() {
    toolkit::FontDialog dialog;
    // Deleting the chooser's list views makes the dialog's own lookup miss when it is shown.
    qDeleteAll(dialog.fontChooser()->findChildren<QListView*>());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not found in this Qt:.*font dialog"));
    dialog.show();
    QVERIFY(dialog.isVisible());
    // With the lists gone, faceList gives nullptr instead of failing, and the dialog stays
    // visible.
    QCOMPARE(dialog.faceList(), nullptr);
    QTest::qWait(50);
    dialog.hide();
}

QTEST_MAIN(TestQtInternals)
#include "tst_qtinternals.moc"
