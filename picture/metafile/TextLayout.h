#pragma once

#include "picture/metafile/GdiState.h"
#include "picture/metafile/Output.h"

#include <QFont>
#include <QTransform>
#include <optional>

namespace picture::metafile {

// Text laid out as GDI lays it out: the font at its height and width under
// the mapping, the advances, the alignment against the reference point.
// Glyph space has its origin at the reference point, x along the logical x
// axis and y down the page, so that text follows the mapping (stretched
// where it is anisotropic) and stays upright when the logical y axis points
// up.
struct TextLayout {
    double em = 0;          // em height in logical units
    QFont font;             // at `pixels` pixels
    int pixels = 1;         // the font's pixel size
    QTransform glyphs;      // font pixels to target pixels
    QList<double> advances; // font pixels, one a character; empty: the font's own
    double total = 0;       // the whole advance, font pixels
    double x0 = 0;          // where the text starts (alignment), font pixels
    double baseline = 0;    // font pixels below the reference point
    double ascent = 0, height = 0;
    double logicalPerFontPixel = 0; // along the baseline
};

// Lays `text` out through `toTarget` (logical units to target pixels);
// `defaultEm` is the em height in target pixels of a font of height 0.
// Nothing when the mapping leaves the text no size.
std::optional<TextLayout> layoutText(const Output::Text& text, const GdiState& state,
                                     const QTransform& toTarget, double defaultEm);

// How glyphs reach a painter: as glyphs, as filled outlines, or not at all.
enum class GlyphDrawing { Glyphs, Outlines, Skip };
GlyphDrawing glyphDrawing(const QTransform& glyphs, int pixels, const QRectF& target);

} // namespace picture::metafile
