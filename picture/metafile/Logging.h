#pragma once

#include <QLoggingCategory>

// The metafile player's records as it plays them, off by default; on with
// QT_LOGGING_RULES="morvane.metafile=true".
Q_DECLARE_LOGGING_CATEGORY(lcMetafile)
