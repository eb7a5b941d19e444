#include "toolkit/windows/WindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace toolkit {

namespace {

// Asked for each class of a widget's ancestry in turn, from its own: a
// dialog or a menu has had its interface by the time QWidget's turn comes.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void WindowAccessible::install() {
    QAccessible::installFactory(windowFactory);
}

} // namespace toolkit
