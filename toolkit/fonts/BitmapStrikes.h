#pragma once

#include <QFont>

namespace toolkit {

// Whether the face Qt draws `font` in carries a bitmap strike (hand-tuned
// glyph bitmaps, as AR PL UMing has at 11 to 16 pixels) of `pixelSize`
// pixels. Each face's file is read once; the answer is kept until the
// available fonts change (QGuiApplication::fontDatabaseChanged).
bool hasBitmapStrike(const QFont& font, int pixelSize);

// `font` as it is to be drawn at `scale` device pixels per logical pixel:
// from its face's bitmap strike where the face has one at the size drawn
// (Qt takes the strike only for text it does not antialias), otherwise as
// antialiased outlines.
QFont strikeFont(QFont font, qreal scale);

} // namespace toolkit
