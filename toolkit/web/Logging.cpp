/*
 * Defines the probe and strip categories; only warnings and worse show by default.
 */
#include "toolkit/web/Logging.h"

Q_LOGGING_CATEGORY(lcProbe, "morvane.probe", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStrip, "morvane.strip", QtWarningMsg)
