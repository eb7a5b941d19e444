/*
 * Defines the start's log category; only warnings and worse show by default.
 */
#include "toolkit/startup/Logging.h"

Q_LOGGING_CATEGORY(lcStartup, "morvane.startup", QtWarningMsg)
