/*
 * Makes the panel a white widget that never takes focus, tracks the pointer and accepts every move
 * it gets.
 */
#include "toolkit/elements/DesignPanel.h"

#include <QMouseEvent>

namespace toolkit {

DesignPanel::DesignPanel(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void DesignPanel::mouseMoveEvent(QMouseEvent* event) {
    // An accepted move is not passed on to the parent widget.
    event->accept();
}

} // namespace toolkit
