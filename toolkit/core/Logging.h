#pragma once

#include <QLoggingCategory>

// Reaches into Qt's internals that found nothing; warnings, shown by default.
Q_DECLARE_LOGGING_CATEGORY(lcQtInternals)
