#include "picture/metafile/TextLayout.h"

#include "picture/metafile/RecordArithmetic.h"
#include "picture/metafile/Records.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

// The font at `pixels` pixels as GDI draws it; `fontPixelsPerLogical`
// converts the logical font's width.
void setUpFont(QFont& font, const GdiFont& f, int pixels, double fontPixelsPerLogical) {
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(std::clamp(f.weight ? f.weight : 400, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // GDI draws each character's own glyph: no ligatures, no kerning.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    if (f.width != 0) {
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(roundSaturated<int>(100.0 * std::abs(double(f.width)) *
                                                           fontPixelsPerLogical / average),
                                       1, 4000));
    }
}

// Where the text starts and where its baseline lies by the text alignment.
void align(TextLayout& t, int textAlign, const QFontMetricsF& fm) {
    switch (textAlign & U_TA_CENTER) {
    case U_TA_RIGHT:
        t.x0 = -t.total;
        break;
    case U_TA_CENTER:
        t.x0 = -t.total / 2;
        break;
    default:
        break;
    }
    t.baseline = fm.ascent(); // U_TA_TOP
    if ((textAlign & U_TA_BASELINE) == U_TA_BASELINE)
        t.baseline = 0;
    else if (textAlign & U_TA_BOTTOM)
        t.baseline = -fm.descent();
}

} // namespace

std::optional<TextLayout> layoutText(const Output::Text& run, const GdiState& state,
                                     const QTransform& toTarget, double defaultEm) {
    const GdiFont& f = state.font;
    const QPointF o = toTarget.map(run.at);
    const QPointF ex = toTarget.map(run.at + QPointF(1, 0)) - o;
    QPointF ey = toTarget.map(run.at + QPointF(0, 1)) - o;
    const double k = std::hypot(ey.x(), ey.y()); // target pixels a logical unit, vertically
    if (!(k > 1e-9) || !std::isfinite(k) || !std::isfinite(std::hypot(ex.x(), ex.y())))
        return std::nullopt;
    if (ex.x() * ey.y() - ex.y() * ey.x() < 0)
        ey = -ey;

    TextLayout t;
    t.font = QFont(faceFor(f));
    // Height: negative is the em height, positive the cell (ascent plus
    // descent), zero a default.
    t.em = defaultEm / k;
    if (f.height < 0) {
        t.em = -double(f.height);
    } else if (f.height > 0) {
        t.font.setPixelSize(100);
        const QFontMetricsF probe(t.font);
        t.em = f.height * 100.0 / std::max(1.0, probe.ascent() + probe.descent());
    }
    const double emPixels = t.em * k;
    if (!std::isfinite(emPixels) || emPixels > 1e5)
        return std::nullopt;
    t.pixels = std::clamp(roundSaturated<int>(emPixels), 1, 4000);
    const double s = emPixels / t.pixels; // font pixels to glyph space
    t.logicalPerFontPixel = s / k;
    setUpFont(t.font, f, t.pixels, k / s);
    const QFontMetricsF fm(t.font);
    t.ascent = fm.ascent();
    t.height = fm.height();

    if (!run.dx.isEmpty()) {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            t.advances << run.dx.value(i, 0) * k / s;
            t.total += t.advances.back();
        }
    } else {
        t.total = fm.horizontalAdvance(run.text);
    }

    align(t, state.textAlign, fm);

    t.glyphs = QTransform(ex.x() / k, ex.y() / k, ey.x() / k, ey.y() / k, o.x(), o.y());
    // Tenths of a degree counter-clockwise; negated in 64 bits (INT_MIN).
    t.glyphs.rotate(double(negated(f.escapement)) / 10.0);
    t.glyphs.scale(s, s);
    return t;
}

// Qt rasterises glyphs through FreeType with the transform, and FreeType
// fails on tiny glyphs stretched far along one axis (its rasteriser
// overflows; Qt then reads a glyph image that was never made): such glyphs,
// and any far from upright-and-square, are filled as outlines instead.
// Glyphs far larger than the target, or flattened to nothing, are not drawn.
GlyphDrawing glyphDrawing(const QTransform& glyphs, int pixels, const QRectF& target) {
    // The singular values of the linear part: the largest and smallest
    // stretch of a font pixel.
    const double a = glyphs.m11(), b = glyphs.m12(), c = glyphs.m21(), d = glyphs.m22();
    const double e = (a * a + b * b + c * c + d * d) / 2;
    const double det = std::abs(a * d - b * c);
    const double root = std::sqrt(std::max(0.0, e * e - det * det));
    const double largest = std::sqrt(e + root), smallest = det / std::max(largest, 1e-300);
    if (!std::isfinite(largest) || !std::isfinite(smallest))
        return GlyphDrawing::Skip;
    const double extent = 64 * std::max({target.width(), target.height(), 16.0});
    if (pixels * largest > extent || pixels * smallest < 0.05)
        return GlyphDrawing::Skip;
    // Qt draws glyphs above 64 pixels from their outlines anyway.
    if (largest > 1.25 * smallest || pixels * smallest < 3 || pixels * largest > 64)
        return GlyphDrawing::Outlines;
    return GlyphDrawing::Glyphs;
}

} // namespace picture::metafile
