#pragma once

#include <QLoggingCategory>

// The web strip's diagnostics, off by default; QT_LOGGING_RULES="morvane.probe=true"
// (or "morvane.strip=true") shows them.
//
// morvane.probe: each connectivity probe: started, could not start, its
// answer, and how a failed one failed (name not resolved, refused, timed out).
Q_DECLARE_LOGGING_CATEGORY(lcProbe)
// morvane.strip: the strip's page switches, the ticks that change nothing,
// its first show and the docking under the main window.
Q_DECLARE_LOGGING_CATEGORY(lcStrip)
