/*
 * Helpers that write test input files: raw bytes replacing any existing file, or a one-colour
 * picture encoded by Qt's image writer.
 */
#include "common/FileWriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace testing {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or a failed flush returns false.
    return file.write(bytes) == bytes.size() && file.flush();
}

bool writeImage(const QString& path, QSize size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QImageWriter writer(path, format);
    return writer.write(image);
}

} // namespace testing
