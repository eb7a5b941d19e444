/*
 * Measures the device-space area a metafile would draw: image, gradient and text calls each turn
 * their output into a path, map it through toDevice and widen m_measured by its bounding
 * rectangle, without painting anything.
 */
#include "picture/metafile/BoundsOutput.h"

#include "picture/metafile/TextLayout.h"

namespace picture::metafile {

void BoundsOutput::add(const QPainterPath& logical, const QTransform& toDevice) {
    const QRectF r = toDevice.map(logical).boundingRect();
    // Only an empty box at the device origin is skipped; an empty box elsewhere still widens the
    // bounds.
    if (r.isNull() && r.topLeft().isNull())
        return;
    m_measured = m_measured.isNull() ? r : m_measured.united(r);
}

std::optional<double> BoundsOutput::text(const Text& text, const QTransform& toDevice,
                                         const GdiState& state) {
    const std::optional<TextLayout> layout = layoutText(text, state, toDevice, 12);
    if (!layout)
        return std::nullopt;
    // Roughly the text's box.
    const double em = layout->em;
    QPainterPath box;
    // An estimate from the em size: 0.6 em wide per character, 1.2 em tall, starting one em above
    // the anchor.
    box.addRect(QRectF(text.at.x(), text.at.y() - em, em * 0.6 * text.text.size(), em * 1.2));
    add(box, toDevice);
    // Always returns nullopt, after adding the box.
    return std::nullopt;
}

void BoundsOutput::image(const QRectF& dest, const QImage& image, const QRectF&,
                         std::optional<QPainter::CompositionMode>, double,
                         const QTransform& toDevice, const GdiState&) {
    if (image.isNull())
        return;
    QPainterPath box;
    box.addRect(dest.normalized());
    add(box, toDevice);
}

void BoundsOutput::gradient(const QList<Vertex>& corners, quint32 mode, const QTransform& toDevice,
                            const GdiState&) {
    add(gradientShape(corners, mode), toDevice);
}

} // namespace picture::metafile
