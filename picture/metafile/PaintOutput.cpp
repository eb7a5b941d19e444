/*
 * Draws a metafile playback onto a QPainter. The constructor saves the painter once. Every clip
 * change restores to that save and saves again, so each metafile clip starts from the painter's
 * own clip cut to the target, and the destructor's restore undoes everything. Each drawing call
 * sets the painter's transform to logical, then device, then target, then the painter's base
 * transform. GDI mix modes are imitated with colours or raster composition modes, which are reset
 * to SourceOver afterwards. Text is laid out by layoutText. Given per-character advances, each
 * character is drawn at its place, with producer-laid ligatures joined through Ligatures. Glyph
 * outlines are cached by font and string.
 */
#include "picture/metafile/PaintOutput.h"

#include "picture/metafile/Ligatures.h"
#include "picture/metafile/Records.h"
#include "picture/metafile/TextLayout.h"

#include <cmath>

namespace picture::metafile {

// m_base is read before the save. Drawing transforms are multiplied onto it, so whatever transform
// the painter already had still applies.
PaintOutput::PaintOutput(QPainter& painter, const QTransform& deviceToTarget, const QRectF& target)
    : m_painter(painter)
    , m_deviceToTarget(deviceToTarget)
    , m_target(target)
    , m_base(painter.worldTransform()) {
    // The painter's own clip and transform, to come back to at every change
    // of the clip and at the end.
    m_painter.save();
    // This needs the save just above it. clip starts with a restore, which would otherwise pop a
    // save that belongs to the caller.
    clip(std::nullopt);
}

PaintOutput::~PaintOutput() {
    m_painter.restore();
}

void PaintOutput::clip(const std::optional<QPainterPath>& device) {
    // Restoring then saving again drops the previous metafile clip and any transform left by
    // earlier drawing. Only then is the target clip applied, in the painter's original
    // coordinates.
    m_painter.restore();
    m_painter.save();
    m_painter.setClipRect(m_target, Qt::IntersectClip);
    if (!device)
        return;
    // Only the part over the target and its surroundings: a clip reaching
    // far beyond it (a vertex a billion units away) made every later
    // drawing slow.
    QPainterPath clip = m_deviceToTarget.map(*device);
    // The target grown by its own size on each side: a 100×50 target at (0,0) gives
    // (-100,-50,300,150).
    const QRectF near = m_target.adjusted(-m_target.width(), -m_target.height(), m_target.width(),
                                          m_target.height());
    // Intersecting paths is costly, so it is done only when the clip reaches past that area.
    if (!near.contains(clip.boundingRect())) {
        QPainterPath bound;
        bound.addRect(near);
        clip = clip.intersected(bound);
    }
    m_painter.setClipPath(clip, Qt::IntersectClip);
}

void PaintOutput::shape(const QPainterPath& logical, const QTransform& toDevice,
                        const GdiState& state, bool fill, bool stroke) {
    // The NOP mix mode leaves the destination as it is, so nothing is drawn.
    if (state.rop2 == U_R2_NOP)
        return;
    QPainterPath path = logical;
    path.setFillRule(state.polyFillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // full takes logical units to target coordinates. The painter gets full followed by m_base,
    // which reaches its device.
    const QTransform full = toDevice * m_deviceToTarget;
    m_painter.setTransform(full * m_base);
    QPen pen =
        stroke ? toQPen(state.pen, std::sqrt(std::abs(full.determinant()))) : QPen(Qt::NoPen);
    QBrush brush =
        fill ? toQBrush(state.brush, state.textColor, state.bkColor) : QBrush(Qt::NoBrush);
    // Set before the switch because some cases override it.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Mix modes not listed here draw as a plain copy of the pen and brush.
    switch (state.rop2) {
    case U_R2_BLACK:
        pen.setColor(Qt::black);
        if (brush.style() != Qt::NoBrush)
            brush.setColor(Qt::black);
        break;
    case U_R2_WHITE:
        pen.setColor(Qt::white);
        if (brush.style() != Qt::NoBrush)
            brush.setColor(Qt::white);
        break;
    case U_R2_NOTCOPYPEN: {
        const QColor c = pen.color();
        // The pen colour's RGB is inverted: (200,30,0) becomes (55,225,255). The brush keeps its
        // colour.
        pen.setColor(QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
        break;
    }
    case U_R2_NOT:
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case U_R2_XORPEN:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    // In opaque mode, Qt fills the gaps of dashed pens and hatched brushes with the background
    // colour.
    m_painter.setBackgroundMode(state.bkMode == U_OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(state.bkColor);
    m_painter.drawPath(path);
    // Later calls, text included, start from plain composition.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PaintOutput::fill(const QPainterPath& logical, const QTransform& toDevice,
                       const GdiState& state, const QBrush& brush, QPainter::CompositionMode mode,
                       bool nopApplies) {
    // fillRegion and invertRegion pass nopApplies false, so they draw even under the NOP mix mode.
    if (nopApplies && (state.rop2 == U_R2_NOP || brush.style() == Qt::NoBrush))
        return;
    m_painter.setTransform(toDevice * m_deviceToTarget * m_base);
    m_painter.setCompositionMode(mode);
    m_painter.fillPath(logical, brush);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

std::optional<double> PaintOutput::text(const Text& run, const QTransform& toDevice,
                                        const GdiState& state) {
    const QTransform full = toDevice * m_deviceToTarget;
    const std::optional<TextLayout> t =
        layoutText(run, state, full, 12 * std::sqrt(std::abs(m_deviceToTarget.determinant())));
    // A layout that fails, or NOP text, returns no advance, so Playback leaves the current
    // position where it is.
    if (!t || state.rop2 == U_R2_NOP)
        return std::nullopt;
    // The run's clip box and font are undone by the matching restore. This does not touch the
    // metafile clip set in clip.
    m_painter.save();
    m_painter.setTransform(full * m_base);
    // The clip and opaque boxes are in logical units, so they are applied under full, before
    // switching to the glyph transform.
    if (run.clip)
        m_painter.setClipRect(run.clip->normalized(), Qt::IntersectClip);
    if (run.opaque)
        m_painter.fillRect(run.opaque->normalized(), state.bkColor);
    // glyphDrawing chooses from the glyph transform, pixel size and target whether to skip the
    // glyphs, draw them as text, or fill their outlines.
    const GlyphDrawing how = glyphDrawing(t->glyphs, t->pixels, m_target);
    if (how == GlyphDrawing::Skip) {
        m_painter.restore();
        // A skipped run still returns its advance, so the current position moves past it.
        return t->total * t->logicalPerFontPixel;
    }
    // From here, positions are in font pixels: x0, baseline, ascent, height and the advances.
    m_painter.setTransform(t->glyphs * m_base);
    m_painter.setFont(t->font);
    // An explicit opaque box has already painted the background, so the text box is filled only
    // when there is none. It starts at baseline minus ascent and is total wide.
    if (state.bkMode == U_OPAQUE && !run.opaque)
        m_painter.fillRect(QRectF(t->x0, t->baseline - t->ascent, t->total, t->height),
                           state.bkColor);
    m_painter.setPen(state.textColor);
    const auto drawRun = [&](QPointF at, const QString& text, const QFont& font) {
        if (how == GlyphDrawing::Glyphs) {
            m_painter.drawText(at, text);
            return;
        }
        // Outlines are built at the origin, so they are moved to the run's place.
        m_painter.fillPath(outline(font, text).translated(at), state.textColor);
    };
    if (t->advances.isEmpty()) {
        // With no advances, Qt shapes the whole string as one run, ligatures included.
        drawRun(QPointF(t->x0, t->baseline), run.text, t->font);
    } else {
        // Each character at the place the record gives it, shaped alone so
        // that no ligature merges it with its neighbours; but a ligature
        // that the producer laid out, its advance on the first character
        // and none on the others, is drawn whole. Advances are whole
        // logical units, and hinting moves glyphs' advances by up to half
        // a pixel: that much slack.
        const double slack = 0.5 / t->logicalPerFontPixel + 0.5;
        double x = t->x0;
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            // A surrogate pair is one character with one advance.
            const bool pair = run.text[i].isHighSurrogate() && i + 1 < run.text.size();
            const qsizetype n =
                pair ? 2 : m_ligatures.span(t->font, run.text, t->advances, i, slack);
            const QPointF at(x, t->baseline);
            if (!pair && n > 1) {
                // shaping clears PreferNoShaping so the characters can join. The run's own font is
                // set back afterwards, so the next characters stay apart.
                const QFont shaping = Ligatures::shaping(t->font);
                m_painter.setFont(shaping);
                drawRun(at, run.text.mid(i, n), shaping);
                m_painter.setFont(t->font);
            } else {
                drawRun(at, run.text.mid(i, n), t->font);
            }
            // x moves by every character consumed, the zero advances included. A surrogate pair
            // adds both of its units' advances.
            for (qsizetype j = 0; j < n; ++j)
                x += t->advances[i + j];
            // Together with the loop's ++i, this skips the characters just drawn.
            i += n - 1;
        }
    }
    m_painter.restore();
    // Converted from font pixels to logical units for the caller's current position.
    return t->total * t->logicalPerFontPixel;
}

void PaintOutput::image(const QRectF& dest, const QImage& image, const QRectF& source,
                        std::optional<QPainter::CompositionMode> mode, double opacity,
                        const QTransform& toDevice, const GdiState& state) {
    // A null image, the NOP mix mode, or a raster operation that keeps the destination draws
    // nothing.
    if (image.isNull() || state.rop2 == U_R2_NOP || !mode)
        return;
    QImage picture = image;
    // A negative width or height means a flipped image. The image is mirrored on that axis, and
    // the normalized destination is then drawn positive: a width of -100 becomes a mirrored image
    // 100 wide.
    if (dest.width() < 0 || dest.height() < 0)
        picture = picture.mirrored(dest.width() < 0, dest.height() < 0);
    m_painter.setTransform(toDevice * m_deviceToTarget * m_base);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setCompositionMode(*mode);
    m_painter.setOpacity(opacity);
    // An invalid source rectangle stands for the whole image.
    const QRectF src = source.isValid() ? source : QRectF(picture.rect());
    m_painter.drawImage(dest.normalized(), picture, src);
    // Opacity and composition are reset so later calls are not affected.
    m_painter.setOpacity(1);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PaintOutput::gradient(const QList<Vertex>& c, quint32 mode, const QTransform& toDevice,
                           const GdiState& state) {
    if (state.rop2 == U_R2_NOP)
        return;
    m_painter.setTransform(toDevice * m_deviceToTarget * m_base);
    if (mode == U_GRADIENT_FILL_TRIANGLE) {
        shadedTriangle(c);
        return;
    }
    // For horizontal mode, the colour runs along x, from corner 0 to corner 1's x at corner 0's y.
    // Otherwise it runs along y. With corners (0,0) and (100,50), the end is (100,0) across or
    // (0,50) down.
    const QPointF end = mode == U_GRADIENT_FILL_RECT_H ? QPointF(c[1].at.x(), c[0].at.y())
                                                       : QPointF(c[0].at.x(), c[1].at.y());
    QLinearGradient g(c[0].at, end);
    g.setColorAt(0, c[0].color);
    g.setColorAt(1, c[1].color);
    // Outside the two corners, the gradient keeps the end colours, since Qt pads by default.
    m_painter.fillPath(gradientShape(c, mode), g);
}

// Glyph outlines are loaded (and hinted) by FreeType for every glyph drawn;
// text repeated over a picture loads each once.
const QPainterPath& PaintOutput::outline(const QFont& font, const QString& text) {
    constexpr qsizetype kMaxOutlines = 4096;
    // The U+001F separator keeps a font key and a text that run together from matching another
    // pair. The cache is emptied whole at 4096 entries. The returned reference is good only until
    // the next call adds an entry.
    const QString key = font.key() + QChar(0x1F) + text;
    if (const auto known = m_outlines.constFind(key); known != m_outlines.cend())
        return *known;
    if (m_outlines.size() >= kMaxOutlines)
        m_outlines.clear();
    QPainterPath path;
    // Built with the baseline at the origin; drawRun moves it into place.
    path.addText(QPointF(0, 0), font, text);
    return *m_outlines.insert(key, path);
}

// A shaded triangle as small flat ones, each in the colour at its centre.
void PaintOutput::shadedTriangle(const QList<Vertex>& c) {
    // Each side is cut into 16 parts. Row i holds 16−i upward triangles and 15−i downward ones,
    // 256 in all.
    constexpr int n = 16;
    const auto mix = [&](double a, double b) {
        // a, b and w are barycentric weights on corners 0, 1 and 2, and they sum to 1. Alpha is
        // not mixed.
        const double w = 1 - a - b;
        return QColor::fromRgbF(
            float(a * c[0].color.redF() + b * c[1].color.redF() + w * c[2].color.redF()),
            float(a * c[0].color.greenF() + b * c[1].color.greenF() + w * c[2].color.greenF()),
            float(a * c[0].color.blueF() + b * c[1].color.blueF() + w * c[2].color.blueF()));
    };
    const auto at = [&](double a, double b) {
        return a * c[0].at + b * c[1].at + (1 - a - b) * c[2].at;
    };
    // No pen, so each small triangle is only filled.
    m_painter.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i)
        for (int j = 0; i + j < n; ++j) {
            const double a = double(i) / n, b = double(j) / n, d = 1.0 / n;
            // The centroid of the upward triangle (a,b), (a+d,b), (a,b+d) is (a+d/3, b+d/3).
            m_painter.setBrush(mix(a + d / 3, b + d / 3));
            m_painter.drawPolygon(QPolygonF({at(a, b), at(a + d, b), at(a, b + d)}));
            // The downward triangle fits only away from the diagonal: where i+j is n−1, the row
            // ends with an upward one. Its centroid is (a+2d/3, b+2d/3).
            if (i + j + 1 < n) {
                m_painter.setBrush(mix(a + 2 * d / 3, b + 2 * d / 3));
                m_painter.drawPolygon(QPolygonF({at(a + d, b), at(a + d, b + d), at(a, b + d)}));
            }
        }
}

} // namespace picture::metafile
