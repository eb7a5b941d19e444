#include "picture/metafile/Ligatures.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace picture::metafile {

namespace {

// Fonts' ligatures join two to four characters (fi, ffl, and the like).
constexpr qsizetype kLongest = 4;
// How far the producer's advance may stray from the ligature's own, beside
// the slack: its font's metrics and hinting differ a little from ours.
constexpr double kShare = 0.05;

} // namespace

QFont Ligatures::shaping(const QFont& font) {
    QFont shaped = font;
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    return shaped;
}

qsizetype Ligatures::span(const QFont& font, const QString& text, const QList<double>& advances,
                          qsizetype i, double slack) {
    const double first = advances.value(i);
    if (!(first > 0) || text[i].isSurrogate())
        return 1;
    // The characters after the first that take no room.
    qsizetype n = 1;
    while (n < kLongest && i + n < text.size() && advances.value(i + n, 1) == 0 &&
           !text[i + n].isSurrogate())
        ++n;
    if (n == 1)
        return 1;
    const QFont shaped = shaping(font);
    for (; n > 1; --n) {
        const std::optional<double> ligature = advance(shaped, text.mid(i, n));
        if (ligature && std::abs(*ligature - first) <= kShare * *ligature + slack)
            return n;
    }
    return 1;
}

std::optional<double> Ligatures::advance(const QFont& font, const QString& chars) {
    constexpr qsizetype kMaxKnown = 4096;
    const QString key = font.key() + QChar(0x1F) + chars;
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return *known;
    if (m_known.size() >= kMaxKnown)
        m_known.clear();
    QTextLayout layout(chars, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    std::optional<double> result;
    if (glyphs == 1)
        result = line.naturalTextWidth();
    return *m_known.insert(key, result);
}

} // namespace picture::metafile
