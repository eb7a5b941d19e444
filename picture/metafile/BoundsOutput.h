/*
 * Adds up, in m_measured, the device-space extent of what playback draws, and paints nothing; read
 * measured() once playback is over. Shapes and fills add their path mapped by toDevice. clip()
 * does nothing, so drawing that would be clipped away still widens the result.
 */
#pragma once

#include "picture/metafile/Output.h"

namespace picture::metafile {

// Measures what the records draw, in device units: the frame of a metafile
// that states none.
class BoundsOutput final : public Output {
public:
    // Only the path and its transform are used. The state and both flags are ignored, so a stroked
    // shape counts by its geometry without its pen width.
    void shape(const QPainterPath& logical, const QTransform& toDevice, const GdiState&, bool,
               bool) override {
        add(logical, toDevice);
    }
    void fill(const QPainterPath& logical, const QTransform& toDevice, const GdiState&,
              const QBrush&, QPainter::CompositionMode, bool) override {
        add(logical, toDevice);
    }
    std::optional<double> text(const Text& text, const QTransform& toDevice,
                               const GdiState& state) override;
    void image(const QRectF& dest, const QImage&, const QRectF&,
               std::optional<QPainter::CompositionMode>, double, const QTransform& toDevice,
               const GdiState&) override;
    void gradient(const QList<Vertex>& corners, quint32 mode, const QTransform& toDevice,
                  const GdiState&) override;
    void clip(const std::optional<QPainterPath>&) override {}

    QRectF measured() const { return m_measured; }

private:
    void add(const QPainterPath& logical, const QTransform& toDevice);
    QRectF m_measured;
};

} // namespace picture::metafile
