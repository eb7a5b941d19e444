#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QShortcut;

namespace toolkit {

// A graphic element of the design panel: drawn on the panel, never takes the
// keyboard focus. A right-click opens the element's popup menu, or passes on
// to the panel (and from there to the window) when it has none.
class GraphicElement : public QWidget {
    Q_OBJECT
public:
    explicit GraphicElement(QWidget* parent = nullptr);

    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    QMenu* popupMenu() const { return m_popupMenu; }

    // A key that opens the popup menu at the element while its window is
    // active and the element shown: the keyboard's way to a menu of an
    // element that never takes the focus. None by default.
    void setMenuKey(const QKeySequence& key);
    QKeySequence menuKey() const;

    // Opens the popup menu under the element's top-left corner and returns at
    // once (for assistive technology, whose call must not wait on the menu).
    // False when there is nothing to open: no menu, or the element hidden.
    bool showPopupMenu();

    // Position and size in the panel's coordinates, as the commands set them.
    void setLeft(int left) { move(left, y()); }
    void setWidth(int width) { resize(width, height()); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPoint menuPosition() const;

    QPointer<QMenu> m_popupMenu;
    QShortcut* m_menuKey = nullptr;
};

} // namespace toolkit
