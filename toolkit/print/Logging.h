#pragma once

#include <QLoggingCategory>

// Diagnostics of printing, off by default; on with
// QT_LOGGING_RULES="morvane.print=true".
Q_DECLARE_LOGGING_CATEGORY(lcPrint) // libcups, the print server's answers, jobs handed over
