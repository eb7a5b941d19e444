#include "toolkit/print/ClientAreaPainter.h"

#include "toolkit/elements/DesignPanel.h"
#include "toolkit/elements/Memo.h"
#include "toolkit/elements/PictureElement.h"
#include "toolkit/elements/Shape.h"
#include "toolkit/elements/TextLabel.h"
#include "toolkit/print/FormPrinter.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace toolkit {

namespace {

void paintWidget(QPainter& painter, QWidget& widget);

void paintBackground(QPainter& painter, const QWidget& widget) {
    painter.fillRect(widget.rect(), widget.palette().brush(widget.backgroundRole()));
}

// The shown children, bottom first, as they are stacked on screen.
void paintChildren(QPainter& painter, QWidget& parent) {
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->isHidden())
            paintWidget(painter, *child);
    }
}

// Widgets that draw nothing of their own but their background.
bool isContainer(const QWidget& widget) {
    return qobject_cast<const DesignPanel*>(&widget) ||
           widget.metaObject() == &QWidget::staticMetaObject;
}

// The device's dots per inch along one axis of the painter's coordinates.
int deviceDpi(double dx, double dy) {
    return std::max(1, int(std::lround(std::hypot(dx, dy) * kDesignPixelsPerInch)));
}

// A widget of a kind drawn nowhere else: imaged, with its children, at the
// device's resolution (at most kMaxRenderDpi), and drawn as that image.
void paintAsImage(QPainter& painter, QWidget& widget) {
    const QTransform device = painter.deviceTransform();
    const double dpi = renderDpi(widget.size(), deviceDpi(device.m11(), device.m12()),
                                 deviceDpi(device.m21(), device.m22()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(widget.rect()), renderClientArea(widget, dpi));
}

void paintWidget(QPainter& painter, QWidget& widget) {
    painter.save();
    painter.translate(widget.pos());
    painter.setClipRect(widget.rect(), Qt::IntersectClip);
    if (auto* label = qobject_cast<TextLabel*>(&widget)) {
        label->paint(painter);
    } else if (auto* shape = qobject_cast<Shape*>(&widget)) {
        shape->paint(painter);
    } else if (auto* picture = qobject_cast<PictureElement*>(&widget)) {
        picture->paint(painter, kMaxPictureDpi);
    } else if (auto* memo = qobject_cast<Memo*>(&widget)) {
        memo->paintShown(painter);
    } else if (isContainer(widget)) {
        if (widget.autoFillBackground())
            paintBackground(painter, widget);
        paintChildren(painter, widget);
    } else {
        paintAsImage(painter, widget);
    }
    painter.restore();
}

} // namespace

void paintClientArea(QPainter& painter, QWidget& window) {
    painter.save();
    painter.setClipRect(window.rect(), Qt::IntersectClip);
    paintBackground(painter, window);
    paintChildren(painter, window);
    painter.restore();
}

} // namespace toolkit
