#include "toolkit/elements/GraphicElement.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>

namespace toolkit {

GraphicElement::GraphicElement(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void GraphicElement::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_popupMenu) {
        event->ignore();
        return;
    }
    m_popupMenu->exec(event->globalPos());
}

void GraphicElement::setMenuKey(const QKeySequence& key) {
    if (!m_menuKey) {
        // A shortcut of the element's own works only while the element is
        // shown: a hidden element offers no menu, as to the mouse.
        m_menuKey = new QShortcut(this);
        m_menuKey->setContext(Qt::WindowShortcut);
        connect(m_menuKey, &QShortcut::activated, this, [this] {
            if (m_popupMenu)
                m_popupMenu->exec(menuPosition());
        });
    }
    m_menuKey->setKey(key);
}

QKeySequence GraphicElement::menuKey() const {
    return m_menuKey ? m_menuKey->key() : QKeySequence();
}

bool GraphicElement::showPopupMenu() {
    if (!m_popupMenu || !isVisible())
        return false;
    m_popupMenu->popup(menuPosition());
    return true;
}

QPoint GraphicElement::menuPosition() const {
    return mapToGlobal(QPoint(0, height()));
}

} // namespace toolkit
