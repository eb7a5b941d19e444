#pragma once

#include <QObject>
#include <QString>
#include <utility>

namespace toolkit {

// The helper object attached to `owner` under `name`: a direct child of the
// owner found by that name, or, the first time, the one `make` returns (made
// as a child of the owner) named so. A function called again for the same
// owner thus finds the helper it made before instead of attaching a second.
// The name is the helper's class name; nothing else of the owner's carries it.
template <class Helper, class Make>
Helper& attachedOnce(QObject& owner, const QString& name, Make&& make) {
    if (auto* found = owner.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return *static_cast<Helper*>(found);
    Helper* made = std::forward<Make>(make)();
    made->setObjectName(name);
    return *made;
}

} // namespace toolkit
