#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace testing {

// Writes `bytes` to `path` (creating its folder), replacing what was there.
// Returns false when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

// Writes a `size` picture of one `colour` to `path` in `format` ("png",
// "bmp", "jpeg" ...). Returns false when it cannot be written.
bool writeImage(const QString& path, QSize size, QColor colour, const char* format);

} // namespace testing
