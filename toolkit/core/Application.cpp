/*
 * Implements the application object. The constructor takes the title from argv[0]. notify()
 * catches any exception that escapes event delivery and passes it to handleException, which turns
 * it into text by its type; showErrorMessage then shows that text in a modal critical box.
 */
#include "toolkit/core/Application.h"

#include "toolkit/core/Error.h"

#include <QFileInfo>
#include <QMessageBox>

namespace toolkit {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_title(titleFromExecutable(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString())) {}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

QString Application::titleFromExecutable(const QString& path) {
    QString name = QFileInfo(path).fileName();
    // Cut at the first dot and lower-case all but the first character, so "EDITOR.EXE" gives
    // "EDITOR" and then "Editor".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::errorText(const QString& message) {
    // This compares character codes only: "Failed" gains a full stop, while "Done." and "Failed!"
    // stay as they are, since '!' is below '.'.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void Application::handleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // silent by design
    } catch (const morvane::ReportedError& e) {
        showErrorMessage(e.message());
    } catch (const std::bad_alloc&) {
        showErrorMessage(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        showErrorMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showErrorMessage(QStringLiteral("Unknown error"));
    }
}

void Application::showErrorMessage(const QString& message) {
    // No parent: the box is application-modal, so the other windows are
    // disabled while it is up.
    QMessageBox box(QMessageBox::Critical, m_title, errorText(message), QMessageBox::Ok);
    box.exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        // False marks the event as not handled, and the program goes on.
        return false;
    }
}

} // namespace toolkit
