#pragma once

#include <QLoggingCategory>

// Diagnostics of the fonts, off by default; on with
// QT_LOGGING_RULES="morvane.fonts=true".
Q_DECLARE_LOGGING_CATEGORY(lcFonts) // stand-in faces chosen, bitmap strikes found
