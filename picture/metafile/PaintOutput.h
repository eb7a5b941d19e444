#pragma once

#include "picture/metafile/Ligatures.h"
#include "picture/metafile/Output.h"

#include <QHash>

namespace picture::metafile {

// Draws a playback onto a QPainter: device units map onto the target (in
// the painter's coordinates as they are when the output is made) through
// `deviceToTarget`, and nothing is drawn outside the target nor outside the
// painter's clip. The painter's state is as it was again once the output is
// gone.
class PaintOutput final : public Output {
public:
    PaintOutput(QPainter& painter, const QTransform& deviceToTarget, const QRectF& target);
    ~PaintOutput() override;
    PaintOutput(const PaintOutput&) = delete;
    PaintOutput& operator=(const PaintOutput&) = delete;

    void shape(const QPainterPath& logical, const QTransform& toDevice, const GdiState& state,
               bool fill, bool stroke) override;
    void fill(const QPainterPath& logical, const QTransform& toDevice, const GdiState& state,
              const QBrush& brush, QPainter::CompositionMode mode, bool nopApplies) override;
    std::optional<double> text(const Text& text, const QTransform& toDevice,
                               const GdiState& state) override;
    void image(const QRectF& dest, const QImage& image, const QRectF& source,
               std::optional<QPainter::CompositionMode> mode, double opacity,
               const QTransform& toDevice, const GdiState& state) override;
    void gradient(const QList<Vertex>& corners, quint32 mode, const QTransform& toDevice,
                  const GdiState& state) override;
    void clip(const std::optional<QPainterPath>& device) override;

private:
    void shadedTriangle(const QList<Vertex>& c);
    const QPainterPath& outline(const QFont& font, const QString& text);

    QPainter& m_painter;
    QTransform m_deviceToTarget;
    QRectF m_target;
    QTransform m_base; // the painter's coordinates to its device's
    QHash<QString, QPainterPath> m_outlines;
    Ligatures m_ligatures;
};

} // namespace picture::metafile
