#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace picture::metafile {

// Ligatures that a metafile's producer laid out. Programs that shape text
// before they write it (Inkscape among them) give a ligature's whole
// advance to its first character and none to the others: drawn one by one
// at those places, "fi" leaves its i on the next letter ("Metaf le").
class Ligatures {
public:
    // How many characters from `i` the advances (font pixels) lay out as one
    // ligature of `font`: the first carries the ligature's advance, within a
    // few percent and `slack` font pixels, and the others none. 1 when they
    // form no ligature.
    qsizetype span(const QFont& font, const QString& text, const QList<double>& advances,
                   qsizetype i, double slack);

    // `font` as it draws ligatures.
    static QFont shaping(const QFont& font);

private:
    // The advance of `chars` shaped in `font` when they make one glyph.
    std::optional<double> advance(const QFont& font, const QString& chars);

    QHash<QString, std::optional<double>> m_known;
};

} // namespace picture::metafile
