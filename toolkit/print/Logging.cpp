/*
 * Defines the printing log category; only warnings and worse show by default.
 */
#include "toolkit/print/Logging.h"

Q_LOGGING_CATEGORY(lcPrint, "morvane.print", QtWarningMsg)
