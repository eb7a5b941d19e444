/*
 * Every reach into Qt's internals goes through a check here: a reach that finds nothing calls
 * missing() and gives back null or false for the caller to carry on without.
 */
#include "toolkit/core/QtInternals.h"

#include "toolkit/core/Logging.h"

#include <QMutex>
#include <QOpenGLContext>
#include <QSet>
#include <QWindow>

// Exported by QtGui for the modules that share Qt's contexts; no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace toolkit::qtInternals {

void missing(const char* what) {
    // The static set is shared by all callers on every thread under the mutex, so a reach that
    // keeps failing warns only the first time.
    static QMutex mutex;
    static QSet<QByteArray> said;
    const QMutexLocker lock(&mutex);
    if (!said.contains(what)) {
        said.insert(what);
        qCWarning(lcQtInternals) << "not found in this Qt:" << what;
    }
}

QObject* childOfClass(const QObject& parent, const char* className) {
    QObject* found = nullptr;
    // Only widget children are searched, at any depth; each match overwrites the last, so the last
    // one findChildren lists wins.
    for (QObject* child : parent.findChildren<QWidget*>())
        if (qstrcmp(child->metaObject()->className(), className) == 0)
            found = child;
    if (!found)
        missing(className);
    return found;
}

bool disconnectPrivateSlot(const QObject* sender, const char* signal, const QObject* receiver,
                           const char* slot) {
    const bool done = sender && receiver && QObject::disconnect(sender, signal, receiver, slot);
    if (!done)
        missing(slot + 1); // past the SLOT() code
    return done;
}

bool callPrivateSlot(QObject* receiver, const char* slot, int argument) {
    const bool done = QMetaObject::invokeMethod(receiver, slot, Q_ARG(int, argument));
    if (!done)
        missing(slot);
    return done;
}

void showWithoutActivating(QWindow& window, bool quiet) {
    // An invalid QVariant removes the dynamic property instead of setting it false.
    window.setProperty("_q_showWithoutActivating", quiet ? QVariant(true) : QVariant());
}

void setGlobalShareContext(QOpenGLContext* context) {
    qt_gl_set_global_share_context(context);
    // The private call returns nothing, so reading the global context back shows whether it took.
    if (QOpenGLContext::globalShareContext() != context)
        missing("qt_gl_set_global_share_context");
}

QStringList cupsOptions(const QVariant& value, bool native) {
    if (native && !value.isValid())
        missing("the CUPS print engine's options key");
    return value.toStringList();
}

} // namespace toolkit::qtInternals
