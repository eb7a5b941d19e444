#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QOpenGLContext;
class QWindow;

// Every place where the program reaches into Qt's internals: widgets Qt's own
// dialogs make for themselves, private slots and properties, and private
// symbols. None of them is promised to stay from one Qt release to the next;
// a reach that finds nothing says so (category morvane.qt.internals) and the
// caller goes on without it.
namespace toolkit::qtInternals {

// Warns, once per reach, that `what` is not where it was.
void missing(const char* what);

// The child of `parent` of type T (and object name `name`, where given)
// that Qt makes for itself.
template <typename T> T* child(const QObject& parent, const char* what, const QString& name = {}) {
    T* found = parent.findChild<T*>(name);
    if (!found)
        missing(what);
    return found;
}

// The children of type T, in the order Qt makes them, where there are at
// least `needed` of them; none otherwise.
template <typename T>
QList<T*> children(const QObject& parent, qsizetype needed, const char* what) {
    QList<T*> found = parent.findChildren<T*>();
    if (found.size() < needed) {
        missing(what);
        return {};
    }
    return found;
}

// The layout Qt gives one of its widgets, as the type it has today.
template <typename T> T* layout(const QWidget& widget, const char* what) {
    auto* found = qobject_cast<T*>(widget.layout());
    if (!found)
        missing(what);
    return found;
}

// The last child widget of `parent` of a class Qt keeps private, by its name.
QObject* childOfClass(const QObject& parent, const char* className);

// Disconnects a by-name connection Qt made to one of its private slots
// (SIGNAL()/SLOT() strings); whether there was one.
bool disconnectPrivateSlot(const QObject* sender, const char* signal, const QObject* receiver,
                           const char* slot);

// Calls a private slot of Qt's that takes an int.
bool callPrivateSlot(QObject* receiver, const char* slot, int argument);

// Has Qt's X11 platform map `window` without giving it the focus (the
// _q_showWithoutActivating property it reads as it shows a window that
// exists already), or stops it doing so.
void showWithoutActivating(QWindow& window, bool quiet);

// Makes `context` the application-wide context Qt::AA_ShareOpenGLContexts
// stands for, which the application object would otherwise make as it
// starts (qt_gl_set_global_share_context, exported by QtGui without a public
// header).
void setGlobalShareContext(QOpenGLContext* context);

// The key under which Qt's CUPS print engine keeps a job's CUPS options, as
// a list of name, value, name, value ... (a QPrintEngine property key).
inline constexpr int kCupsOptionsKey = 0xfe00;

// The options a print engine gave for kCupsOptionsKey. An engine of the
// platform (`native`) that does not know the key gives nothing, which is
// said.
QStringList cupsOptions(const QVariant& value, bool native);

} // namespace toolkit::qtInternals
