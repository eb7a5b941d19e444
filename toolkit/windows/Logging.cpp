/*
 * Defines both window categories; messages below warning are off unless enabled.
 */
#include "toolkit/windows/Logging.h"

Q_LOGGING_CATEGORY(lcWindowManager, "morvane.windows.manager", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindowTie, "morvane.windows.owner", QtWarningMsg)
