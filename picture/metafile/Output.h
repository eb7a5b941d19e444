#pragma once

#include "picture/metafile/GdiState.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>

namespace picture::metafile {

// Where a playback's drawing goes. Shapes come in logical units with the
// transform that takes them to device units and the state they are drawn
// in. PaintOutput draws onto a QPainter; BoundsOutput only measures.
class Output {
public:
    virtual ~Output() = default;

    // A shape filled with the brush and/or stroked with the pen.
    virtual void shape(const QPainterPath& logical, const QTransform& toDevice,
                       const GdiState& state, bool fill, bool stroke) = 0;
    // A shape filled with `brush` through a composition mode; a no-op ROP2
    // stops it only when `nopApplies`.
    virtual void fill(const QPainterPath& logical, const QTransform& toDevice,
                      const GdiState& state, const QBrush& brush, QPainter::CompositionMode mode,
                      bool nopApplies) = 0;
    // Text at `at` (logical units) with optional advances, an opaque box and
    // a clipping box. Returns the advance of the whole text in logical units
    // when the output lays text out.
    struct Text {
        QPointF at;
        QString text;
        QList<double> dx;
        std::optional<QRectF> opaque, clip;
    };
    virtual std::optional<double> text(const Text& text, const QTransform& toDevice,
                                       const GdiState& state) = 0;
    // An image blitted through a composition mode (nullopt: the destination
    // stays as it is).
    virtual void image(const QRectF& dest, const QImage& image, const QRectF& source,
                       std::optional<QPainter::CompositionMode> mode, double opacity,
                       const QTransform& toDevice, const GdiState& state) = 0;
    // A gradient: a rectangle from two corners, colours across (mode 0) or
    // down (1); or a triangle of three shaded corners (2).
    struct Vertex {
        QPointF at;
        QColor color;
    };
    virtual void gradient(const QList<Vertex>& corners, quint32 mode, const QTransform& toDevice,
                          const GdiState& state) = 0;
    // The clip changed (device units; none: no clip).
    virtual void clip(const std::optional<QPainterPath>& device) = 0;
};

// The area a gradient fills, in logical units.
QPainterPath gradientShape(const QList<Output::Vertex>& corners, quint32 mode);

} // namespace picture::metafile
