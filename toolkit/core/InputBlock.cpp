/*
 * While the block lives, it filters every event in the application and swallows user input unless
 * the target's window is the allowed one or the active modal widget.
 */
#include "toolkit/core/InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace toolkit {

InputBlock::InputBlock(std::function<QWidget*()> allowed)
    : m_allowed(std::move(allowed)) {
    qApp->installEventFilter(this);
}

InputBlock::~InputBlock() {
    qApp->removeEventFilter(this);
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
    case QEvent::DragEnter:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    // Window-level events reach the widgets afterwards.
    if (watched->isWindowType())
        return false;
    // A shortcut's or an action's own widget decides for it.
    QObject* owner = watched;
    // From a receiver that is not a widget, such as an action or a shortcut, this walks up to the
    // nearest widget ancestor; if there is none, the input is swallowed.
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    if (!owner)
        return true;
    const QWidget* window = static_cast<QWidget*>(owner)->window();
    // m_allowed is asked on every event, so a window made after the block starts can also be let
    // through.
    return window != m_allowed() && window != QApplication::activeModalWidget();
}

} // namespace toolkit
