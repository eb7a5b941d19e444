/*
 * Shows a picture set directly or named by a resource path. The path is decoded lazily by the
 * const picture(), which fills the mutable cache the first time auto-size, painting or a caller
 * asks for it. Painting can shrink an oversized raster to a device's resolution, and an error kept
 * by the decoded picture is shown after the first paint.
 */
#include "toolkit/elements/PictureElement.h"

#include "picture/PictureLoader.h"
#include "toolkit/core/Application.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {
// The design's pixels are 96 to the inch.
constexpr int kPixelsPerInch = 96;
} // namespace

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

// Clearing m_pending keeps an earlier resource from being decoded later over this picture.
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
    applyAutoSize();
    update();
}

void PictureElement::applyAutoSize() {
    // Calling picture() first decodes any pending resource, so m_picture is current when its size
    // is read.
    if (m_autoSize && !picture().isEmpty())
        resize(m_picture.size());
}

void PictureElement::paint(QPainter& painter, int maxDotsPerInch) const {
    if (picture().isEmpty())
        return;
    const bool fill = m_stretch && m_picture.kind() != picture::Picture::Kind::Icon;
    const QRect target = fill ? rect() : QRect(QPoint(0, 0), m_picture.size());
    const QImage& pixels = m_picture.image();
    if (m_picture.kind() != picture::Picture::Kind::Raster || maxDotsPerInch <= 0) {
        m_picture.draw(painter, target);
        return;
    }
    // E.g. at 300 dpi the ratio is 3.125, and a 100×50 target holds at most 313×157 pixels
    // (rounded up, at least 1 on each axis).
    const double ratio = double(maxDotsPerInch) / kPixelsPerInch;
    const QSize most(std::max(1, int(std::ceil(target.width() * ratio))),
                     std::max(1, int(std::ceil(target.height() * ratio))));
    if (pixels.width() <= most.width() && pixels.height() <= most.height()) {
        m_picture.draw(painter, target);
        return;
    }
    // Each axis is reduced on its own, so a 1000×100 raster becomes 313×100 and its aspect may
    // change; the rebuilt picture is given the original picture's size.
    const QImage reduced = pixels.scaled(std::min(pixels.width(), most.width()),
                                         std::min(pixels.height(), most.height()),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture::Picture::fromRaster(reduced, m_picture.size()).draw(painter, target);
}

void PictureElement::paintEvent(QPaintEvent*) {
    if (picture().isEmpty())
        return;
    QPainter painter(this);
    paint(painter);

    // Pixels lost in a damaged file are reported once, when first drawn.
    if (auto message = m_picture.takeDeferredError()) {
        // The message is posted to the event loop rather than shown from inside the paint event;
        // the lambda holds its own copy of the message.
        QTimer::singleShot(0, qApp, [message = *message] {
            if (auto* app = Application::instance())
                app->showErrorMessage(message);
        });
    }
}

} // namespace toolkit
