#pragma once

#include <QLoggingCategory>

// Diagnostics of the start, off by default; on with
// QT_LOGGING_RULES="morvane.startup=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartup) // platform, display, fontconfig, first frame
