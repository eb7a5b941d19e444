#pragma once

#include <QAccessibleWidget>

namespace toolkit {

class GraphicElement;

// What assistive technology (a screen reader through AT-SPI) sees of a
// graphic element: a text label is static text named by the text it shows,
// ampersands resolved as drawn, its accessible description saying which text
// it is; a shape or a picture is a graphic named by its accessible name. An
// element with a popup menu offers the "show menu" action, bound to its menu
// key, while it is shown: the way to its menu without a pointer, the element
// itself never taking the focus.
class ElementAccessible : public QAccessibleWidget {
public:
    explicit ElementAccessible(GraphicElement* element);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Has every graphic element seen through this interface. Call once the
    // application object exists.
    static void install();

private:
    GraphicElement* element() const;
};

} // namespace toolkit
