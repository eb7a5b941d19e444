/*
 * Defines the metafile log category, with messages below warnings off by default.
 */
#include "picture/metafile/Logging.h"

Q_LOGGING_CATEGORY(lcMetafile, "morvane.metafile", QtWarningMsg)
