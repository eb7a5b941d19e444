/*
 * Defines the fonts logging category; only warnings and above show by default.
 */
#include "toolkit/fonts/Logging.h"

Q_LOGGING_CATEGORY(lcFonts, "morvane.fonts", QtWarningMsg)
