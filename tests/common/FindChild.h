#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace testing {

// The child of `parent` of type T named `name` (any name when empty). When
// there is none the test run stops with a message naming what was missing,
// instead of crashing on a null pointer.
template <typename T> T* child(const QObject* parent, const QString& name = {}) {
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found) {
        const QByteArray type = T::staticMetaObject.className();
        const QByteArray owner = parent ? QByteArray(parent->metaObject()->className()) + " \"" +
                                              parent->objectName().toUtf8() + '"'
                                        : QByteArray("(null parent)");
        qFatal("no %s%s%s under %s", type.constData(), name.isEmpty() ? "" : " named ",
               name.toUtf8().constData(), owner.constData());
    }
    return found;
}

} // namespace testing
