/*
 * Gives graphic elements an accessibility interface: install() registers a factory that wraps
 * GraphicElement objects, and the interface takes its name, menu action and key binding from the
 * element. The action is listed only while a popup menu is set and the element is visible.
 */
#include "toolkit/elements/ElementAccessible.h"

#include "toolkit/elements/GraphicElement.h"
#include "toolkit/elements/TextLabel.h"

#include <QTimer>

namespace toolkit {

namespace {

// The text as the label draws it: "&" marks the next character and is not
// drawn, "&&" draws one "&".
QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An ampersand is skipped and the next character kept whatever it is, so "a&&b" gives
        // "a&b" and "&File" gives "File"; a lone trailing ampersand is dropped.
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown;
}

// Any other class name, or an object that is not a GraphicElement, gets nullptr.
QAccessibleInterface* elementFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(GraphicElement::staticMetaObject.className()))
        if (auto* element = qobject_cast<GraphicElement*>(object))
            return new ElementAccessible(element);
    return nullptr;
}

} // namespace

// TextLabel elements take the StaticText role, and every other element takes Graphic.
ElementAccessible::ElementAccessible(GraphicElement* element)
    : QAccessibleWidget(element, qobject_cast<TextLabel*>(element) ? QAccessible::StaticText
                                                                   : QAccessible::Graphic) {}

GraphicElement* ElementAccessible::element() const {
    return static_cast<GraphicElement*>(widget());
}

QString ElementAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        if (auto* label = qobject_cast<TextLabel*>(element()))
            return shownText(label->text());
    return QAccessibleWidget::text(t);
}

QStringList ElementAccessible::actionNames() const {
    if (element()->popupMenu() && element()->isVisible())
        return {showMenuAction()};
    return {};
}

void ElementAccessible::doAction(const QString& actionName) {
    if (actionName != showMenuAction())
        return;
    // The call comes over the accessibility bus, which waits for its answer:
    // the menu opens once it has it.
    GraphicElement* shown = element();
    QTimer::singleShot(0, shown, [shown] { shown->showPopupMenu(); });
}

QStringList ElementAccessible::keyBindingsForAction(const QString& actionName) const {
    const QKeySequence key = element()->menuKey();
    // There is no binding when the name is not the menu action or no key is set.
    if (actionName != showMenuAction() || key.isEmpty())
        return {};
    return {key.toString(QKeySequence::NativeText)};
}

void ElementAccessible::install() {
    QAccessible::installFactory(elementFactory);
}

} // namespace toolkit
