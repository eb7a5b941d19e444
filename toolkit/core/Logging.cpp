/*
 * Defines the category with warnings and above enabled by default.
 */
#include "toolkit/core/Logging.h"

Q_LOGGING_CATEGORY(lcQtInternals, "morvane.qt.internals", QtWarningMsg)
