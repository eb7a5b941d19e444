#pragma once

#include <QFont>
#include <QString>

namespace toolkit {

// Registers the installed faces that stand in for the label's Windows fonts
// ("宋体"/"SimSun", "Impact", "MS Sans Serif" and the other CJK faces).
void installFontStandIns();

// A QFont for `face`, with its stand-in's families (the preferred one first,
// then the fallbacks for glyphs it lacks) and weight where the face has one
// (Impact is a heavy condensed face).
QFont standInFont(const QString& face);

} // namespace toolkit
