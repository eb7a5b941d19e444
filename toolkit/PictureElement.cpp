/*
 * Draws a picture in a widget and loads a picture resource lazily: setPictureResource only records
 * the path, and the first call to picture() decodes it, whether that call comes from painting or
 * from auto-sizing. With auto-size on, the widget is resized to the picture; with stretch on, the
 * picture fills the widget unless it is an icon.
 */
#include "toolkit/PictureElement.h"

#include "picture/PictureLoader.h"
#include "toolkit/Application.h"

#include <QPainter>
#include <QTimer>

namespace toolkit {

PictureElement::PictureElement(QWidget* parent)
    : GraphicElement(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

const picture::Picture& PictureElement::picture() const {
    if (m_pending) {
        m_pending = false;
        m_picture = picture::loadPictureFile(m_resource);
    }
    return m_picture;
}

void PictureElement::setPicture(const picture::Picture& picture) {
    m_pending = false;
    m_picture = picture;
    applyAutoSize();
    update();
}

void PictureElement::setStretch(bool stretch) {
    m_stretch = stretch;
    update();
}

void PictureElement::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    applyAutoSize();
}

void PictureElement::setPictureResource(const QString& path) {
    // A hidden background need not be decoded before the window shows.
    m_resource = path;
    m_picture = {};
    m_pending = true;
    // With auto-size on, this call reaches picture() and decodes the file at once, because the
    // size is needed.
    applyAutoSize();
    update();
}

void PictureElement::applyAutoSize() {
    if (m_autoSize && !picture().isEmpty())
        resize(m_picture.size());
}

void PictureElement::paintEvent(QPaintEvent*) {
    if (picture().isEmpty())
        return;
    QPainter painter(this);
    // Icons are always drawn at their own size, even when stretch is on.
    const bool fill = m_stretch && m_picture.kind() != picture::Picture::Kind::Icon;
    const QRect target = fill ? rect() : QRect(QPoint(0, 0), m_picture.size());
    m_picture.draw(painter, target);

    // Pixels lost in a damaged file are reported once, when first drawn.
    if (auto message = m_picture.takeDeferredError()) {
        // The zero timer shows the box from the event loop after painting has ended, not inside
        // paintEvent. If there is no Application, the message is dropped.
        QTimer::singleShot(0, qApp, [message = *message] {
            if (auto* app = Application::instance())
                app->showErrorMessage(message);
        });
    }
}

} // namespace toolkit
