/*
 * Replays GDI drawing calls from the record players onto an Output, keeping the device context's
 * state. That state covers selected objects, the mapping mode, the current position, saved states,
 * an open path and the clip. Shapes arrive in logical units. logicalToDevice combines the world
 * transform, the window origin, the mapping mode's scale and the viewport origin. Between
 * beginPath and the call that ends the path, drawing calls add their shapes to m_path in device
 * units instead of drawing. Fill and stroke calls then convert that path back to logical units,
 * while clip calls keep it in device units. Clips are combined as QPainterPaths and passed on
 * through applyClip. Raster operations become QPainter composition modes.
 */
#include "picture/metafile/Playback.h"

#include "picture/metafile/RecordArithmetic.h"
#include "picture/metafile/Records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picture::metafile {

namespace {

// Taken as the current clip when none is set, so AND, OR, XOR and DIFF have an area to combine
// with.
const QRectF kEverywhere(-1e7, -1e7, 2e7, 2e7);

// Example: centre (0,0) and p (0,-10), which is above on the page, give atan2(10,0) = 90°.
double angleOf(QPointF centre, QPointF p) {
    // Degrees counter-clockwise as seen on the page (y grows downward).
    return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / std::numbers::pi;
}

} // namespace

Playback::Playback(Output& output)
    : m_out(output) {}

// Any other kind of object leaves the state as it is.
void Playback::select(const GdiObject& object) {
    if (auto* pen = std::get_if<GdiPen>(&object))
        state.pen = *pen;
    else if (auto* brush = std::get_if<GdiBrush>(&object))
        state.brush = *brush;
    else if (auto* font = std::get_if<GdiFont>(&object))
        state.font = *font;
}

void Playback::setPageScale(double unitsPerDeviceX, double unitsPerDeviceY) {
    m_pageX = unitsPerDeviceX;
    m_pageY = unitsPerDeviceY;
    // The metric mapping modes use this scale only once it has been set. Until then they draw at
    // 1:1.
    m_pageFixed = true;
}

QTransform Playback::logicalToDevice() const {
    double sx = 1, sy = 1;
    const GdiState& s = state;
    // The metric modes from LOMETRIC to TWIPS use the page scale. Any mode that is neither metric
    // nor ISOTROPIC/ANISOTROPIC, MM_TEXT among them, keeps 1:1.
    if (s.mapMode >= U_MM_LOMETRIC && s.mapMode <= U_MM_TWIPS && m_pageFixed) {
        sx = m_pageX;
        sy = m_pageY;
    } else if (s.mapMode == U_MM_ISOTROPIC || s.mapMode == U_MM_ANISOTROPIC) {
        // A zero window extent is taken as 1, so there is no division by zero.
        const double wx = s.windowExt.width() ? s.windowExt.width() : 1;
        const double wy = s.windowExt.height() ? s.windowExt.height() : 1;
        sx = s.viewportExt.width() / wx;
        sy = s.viewportExt.height() / wy;
        if (s.mapMode == U_MM_ISOTROPIC) { // the same scale on both axes
            // The smaller magnitude is used on both axes, and each axis keeps its sign. Viewport
            // 200×-100 over window 100×100 gives 2 and -1, which become 1 and -1.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    // A zero or non-finite scale would leave no inverse for takeLogicalPath, so it falls back to
    // 1:1.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
        sx = sy = 1;
    // World first, then the window origin subtracted, the scale, and the viewport origin added.
    // With window origin x 100, scale 2 and viewport origin x 10, logical x 150 maps to
    // (150−100)×2+10 = 110.
    return s.world * QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
}

void Playback::saveDC() {
    // Once kMaxSaved states are stacked, a save is ignored.
    if (m_saved.size() < kMaxSaved)
        m_saved.push_back(state);
}

void Playback::restoreDC(int level) {
    // Negative: relative to the current level; positive: an absolute level.
    // The level's size taken unsigned: INT_MIN has no negative.
    const quint64 steps = magnitude(level);
    if (level == 0 || steps > m_saved.size())
        return;
    // With 3 saved states, level -1 keeps 2 and restores m_saved[2], the newest. Level 1 keeps 0
    // and restores the oldest, which empties the stack. Level 0, or more steps than are saved,
    // changes nothing.
    const std::size_t keep = level < 0 ? m_saved.size() - steps : steps - 1;
    state = m_saved[keep];
    m_saved.resize(keep);
    // The restored state may have a different clip, so the output must hear of it.
    applyClip();
}

void Playback::beginPath() {
    // Any unfinished path is dropped.
    m_path = QPainterPath();
    m_inPath = true;
}

void Playback::abortPath() {
    m_path = QPainterPath();
    m_inPath = false;
}

void Playback::closeFigure() {
    if (m_inPath)
        m_path.closeSubpath();
}

QPainterPath Playback::takeLogicalPath() {
    // The path is held in device units. It is mapped back through the current transform, so the
    // output gets logical units and toDevice like any other shape.
    const QPainterPath logical = logicalToDevice().inverted().map(m_path);
    m_path = QPainterPath();
    m_inPath = false;
    return logical;
}

void Playback::fillPath() {
    // m_inPath is now false, so draw sends the shape to the output instead of back into the path.
    draw(takeLogicalPath(), true, false);
}

void Playback::strokePath() {
    draw(takeLogicalPath(), false, true);
}

void Playback::strokeAndFillPath() {
    draw(takeLogicalPath(), true, true);
}

void Playback::selectClipPath(int mode) {
    QPainterPath current;
    current.addRect(kEverywhere);
    // The clip and m_path are both in device units.
    if (state.clip)
        current = *state.clip;
    switch (mode) {
    case U_RGN_AND:
        state.clip = current.intersected(m_path);
        break;
    case U_RGN_OR:
        state.clip = current.united(m_path);
        break;
    case U_RGN_XOR:
        // XOR is the union minus the overlap.
        state.clip = current.united(m_path).subtracted(current.intersected(m_path));
        break;
    case U_RGN_DIFF:
        state.clip = current.subtracted(m_path);
        break;
    // COPY, and any unknown mode, replace the clip with the path.
    default: // U_RGN_COPY
        state.clip = m_path;
        break;
    }
    // The path is used up, as with fillPath.
    m_path = QPainterPath();
    m_inPath = false;
    applyClip();
}

void Playback::selectClipRegion(const QPainterPath& device, int mode) {
    // A region replaces any path being built, and ends the path as well.
    m_path = device;
    selectClipPath(mode);
}

void Playback::intersectClip(const QRectF& logical) {
    QPainterPath rect;
    // Mapped as a polygon, so a rotated or sheared world transform keeps the rectangle's true
    // shape.
    rect.addPolygon(logicalToDevice().map(QPolygonF(logical.normalized())));
    QPainterPath current;
    current.addRect(kEverywhere);
    state.clip = (state.clip ? *state.clip : current).intersected(rect);
    applyClip();
}

void Playback::excludeClip(const QRectF& logical) {
    QPainterPath rect;
    rect.addPolygon(logicalToDevice().map(QPolygonF(logical.normalized())));
    QPainterPath current;
    current.addRect(kEverywhere);
    state.clip = (state.clip ? *state.clip : current).subtracted(rect);
    applyClip();
}

void Playback::resetClip() {
    state.clip.reset();
    applyClip();
}

void Playback::addToPath(const QPainterPath& logicalPath) {
    m_path.addPath(logicalToDevice().map(logicalPath));
}

void Playback::draw(const QPainterPath& logicalPath, bool fill, bool stroke) {
    // Inside a path, a shape is only added to it, and the fill and stroke flags have no effect.
    if (m_inPath)
        addToPath(logicalPath);
    else
        m_out.shape(logicalPath, logicalToDevice(), state, fill, stroke);
}

void Playback::moveTo(QPointF p) {
    // The current position is kept in logical units, in or out of a path.
    state.position = p;
    if (m_inPath)
        m_path.moveTo(logicalToDevice().map(p));
}

void Playback::lineTo(QPointF p) {
    if (m_inPath) {
        // The first line of an empty path starts at the current position.
        if (m_path.elementCount() == 0)
            m_path.moveTo(logicalToDevice().map(state.position));
        m_path.lineTo(logicalToDevice().map(p));
    } else {
        // Outside a path, each line from the current position is stroked on its own.
        QPainterPath line(state.position);
        line.lineTo(p);
        draw(line, false, true);
    }
    state.position = p;
}

void Playback::polyline(const QPolygonF& points) {
    // Fewer than two points draw nothing, and polyline never moves the current position.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void Playback::polylineTo(const QPolygonF& points) {
    // Each point is one lineTo: outside a path, a separate stroke per segment, and the current
    // position ends at the last point.
    for (QPointF p : points)
        lineTo(p);
}

void Playback::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    draw(path, true, true);
}

void Playback::polyPolygon(const QList<QPolygonF>& polygons) {
    QPainterPath path;
    // All polygons share one path, so the fill rule decides where they overlap, for example holes.
    for (const QPolygonF& p : polygons) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    draw(path, true, true);
}

void Playback::polyPolyline(const QList<QPolygonF>& lines) {
    QPainterPath path;
    for (const QPolygonF& p : lines)
        if (p.size() >= 2)
            path.addPolygon(p);
    draw(path, false, true);
}

void Playback::polyBezier(const QPolygonF& points, bool fromCurrent) {
    QPainterPath path;
    qsizetype i = 0;
    // For PolyBezierTo, the curves start at the current position and every point belongs to a
    // control triple. Otherwise the first point is the start. Seven points without fromCurrent
    // make a start and two curves; leftover points short of a triple are dropped.
    if (fromCurrent) {
        path.moveTo(state.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent && !points.isEmpty())
        state.position = path.currentPosition();
    // addPath would start a new figure. Instead, the curves are appended element by element, so
    // they continue the open one.
    if (m_inPath && fromCurrent) {
        // continue the figure being built
        QPainterPath device = logicalToDevice().map(path);
        if (m_path.elementCount() == 0)
            m_path.moveTo(device.elementAt(0));
        // Element 0 is the start. Each curve then takes three elements: its curveTo and two
        // control points.
        for (int e = 1; e < device.elementCount(); e += 3)
            if (e + 2 < device.elementCount())
                m_path.cubicTo(device.elementAt(e), device.elementAt(e + 1),
                               device.elementAt(e + 2));
        return;
    }
    // Outside a path, or for PolyBezier inside one, the curves go through draw and become a
    // separate figure.
    draw(path, false, true);
}

void Playback::rectangle(const QRectF& r) {
    QPainterPath path;
    path.addRect(r.normalized());
    draw(path, true, true);
}

void Playback::roundRect(const QRectF& r, QSizeF corner) {
    QPainterPath path;
    // The record gives the corner ellipse's full width and height, while Qt takes radii, so each
    // is halved.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    draw(path, true, true);
}

void Playback::ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r.normalized());
    draw(path, true, true);
}

QPainterPath Playback::arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const {
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    const double a0 = angleOf(c, start);
    // The sweep is kept within (0,360] counter-clockwise, or [−360,0) clockwise. Equal start and
    // end angles make a full turn. Start 90 and end 0 give −90 clockwise and 270 otherwise.
    double sweep = angleOf(c, end) - a0;
    if (clockwiseArcs) {
        if (sweep >= 0)
            sweep -= 360;
    } else if (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        // A pie runs from the centre, along the arc, and back to the centre.
        path.moveTo(c);
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        // The start point only gives a direction. arcMoveTo puts the pen where that direction
        // meets the ellipse.
        path.arcMoveTo(r, a0);
        if (kind == ArcKind::ArcTo) {
            const QPointF arcStart = path.currentPosition();
            // ArcTo first draws a line from the current position to the arc's start.
            path = QPainterPath(state.position);
            path.lineTo(arcStart);
        }
        path.arcTo(r, a0, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    return path;
}

void Playback::arc(const QRectF& r, QPointF start, QPointF end, ArcKind kind) {
    const QPainterPath path = arcPath(r, start, end, kind);
    // Only chords and pies are filled.
    const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
    draw(path, closed, true);
    if (kind == ArcKind::ArcTo)
        state.position = path.currentPosition();
}

void Playback::angleArc(QPointF centre, double radius, double start, double sweep) {
    if (!std::isfinite(start) || !std::isfinite(sweep))
        return; // no direction to draw in
    // Qt's arcs stop at a whole turn, and split the start into quarter turns
    // counted in an int.
    start = withinOneTurn(start);
    // A sweep of 720 draws one full turn.
    sweep = std::clamp(sweep, -360.0, 360.0);
    const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // As with ArcTo: a line from the current position to the arc's start, then the arc, and the
    // position ends at the arc's end.
    QPainterPath path(state.position);
    QPainterPath arcStart;
    arcStart.arcMoveTo(r, start);
    path.lineTo(arcStart.currentPosition());
    path.arcTo(r, start, sweep);
    draw(path, false, true);
    state.position = path.currentPosition();
}

void Playback::text(QPointF reference, const QString& text, const QList<double>& dx,
                    bool useCurrent, const std::optional<QRectF>& opaque,
                    const std::optional<QRectF>& clip) {
    const bool updateCp = state.textAlign & U_TA_UPDATECP;
    // useCurrent starts at the current position without moving it. UPDATECP both starts there and
    // moves it by the returned advance.
    const QPointF at = useCurrent || updateCp ? state.position : reference;
    const std::optional<double> advance =
        m_out.text(Output::Text{at, text, dx, opaque, clip}, logicalToDevice(), state);
    // With no advance, the position stays where it is.
    if (updateCp && advance)
        state.position = at + QPointF(*advance, 0);
}

namespace {

// The composition a ternary raster operation with a source needs, by its
// index (the operation's third byte).
std::optional<QPainter::CompositionMode> sourceOperation(quint8 index) {
    // The index here is taken from the raster operation.
    switch (index) {
    case ropIndex(U_SRCCOPY):
    case ropIndex(U_MERGECOPY):
    case 0xB8: // draws a monochrome source through the brush
        return QPainter::CompositionMode_SourceOver;
    case ropIndex(U_NOTSRCCOPY):
        return QPainter::RasterOp_NotSource;
    case ropIndex(U_SRCAND):
        return QPainter::RasterOp_SourceAndDestination;
    case ropIndex(U_SRCPAINT):
        return QPainter::RasterOp_SourceOrDestination;
    case ropIndex(U_SRCINVERT):
        return QPainter::RasterOp_SourceXorDestination;
    case ropIndex(U_SRCERASE):
        return QPainter::RasterOp_SourceAndNotDestination;
    case ropIndex(U_MERGEPAINT):
        return QPainter::RasterOp_NotSourceOrDestination;
    case ropIndex(U_NOTSRCERASE):
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xAA: // the destination unchanged
        return std::nullopt;
    default:
        // Any other operation is drawn as a plain copy.
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void Playback::image(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop,
                     double opacity) {
    m_out.image(dest, image, source, sourceOperation(ropIndex(rop)), opacity, logicalToDevice(),
                state);
}

void Playback::patternBlit(const QRectF& dest, quint32 rop) {
    QBrush brush;
    auto mode = QPainter::CompositionMode_SourceOver;
    // Only operations without a source are handled here. Pattern copy and invert use the selected
    // brush, BLACKNESS and WHITENESS use a solid colour, and DSTINVERT XORs with white.
    switch (ropIndex(rop)) {
    case ropIndex(U_PATCOPY):
        brush = toQBrush(state.brush, state.textColor, state.bkColor);
        break;
    case ropIndex(U_PATINVERT):
        brush = toQBrush(state.brush, state.textColor, state.bkColor);
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case ropIndex(U_BLACKNESS):
        brush = QBrush(Qt::black);
        break;
    case ropIndex(U_WHITENESS):
        brush = QBrush(Qt::white);
        break;
    case ropIndex(U_DSTINVERT):
        brush = QBrush(Qt::white);
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    default: // the destination unchanged, or an operation that needs a source
        return;
    }
    QPainterPath box;
    box.addRect(dest.normalized());
    // nopApplies is true, so the NOP mix mode or an empty brush skips the fill.
    m_out.fill(box, logicalToDevice(), state, brush, mode, true);
}

void Playback::fillRegion(const QPainterPath& logical, const QBrush& brush) {
    // Region fills are drawn whatever the mix mode.
    m_out.fill(logical, logicalToDevice(), state, brush, QPainter::CompositionMode_SourceOver,
               false);
}

void Playback::invertRegion(const QPainterPath& logical) {
    // XOR with white inverts each colour of the destination.
    m_out.fill(logical, logicalToDevice(), state, Qt::white,
               QPainter::RasterOp_SourceXorDestination, false);
}

void Playback::gradient(const QList<Vertex>& corners, quint32 mode) {
    // The corners stay in logical units, and the output maps them with toDevice.
    m_out.gradient(corners, mode, logicalToDevice(), state);
}

} // namespace picture::metafile
