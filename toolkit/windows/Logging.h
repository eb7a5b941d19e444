#pragma once

#include <QLoggingCategory>

// Diagnostics of the windows on the X11 desktop, off by default; on with
// QT_LOGGING_RULES="morvane.windows.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcWindowManager) // the manager found, what it does, frames
Q_DECLARE_LOGGING_CATEGORY(lcWindowTie)     // windows following their owner
