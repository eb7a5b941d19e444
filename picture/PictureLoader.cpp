#include "picture/PictureLoader.h"

#include "picture/BmpDecoder.h"
#include "picture/IcoDecoder.h"
#include "picture/JpegDecoder.h"
#include "picture/metafile/Metafile.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picture {

namespace {

// Files larger than this are not pictures a label needs.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;

[[noreturn]] void cannotOpen(const QString& fileName) {
    throw Error(QStringLiteral("Cannot open file %1").arg(fileName));
}

// Opens a regular file for reading. A FIFO, a device or a folder is refused
// without waiting: it is opened non-blocking and checked on the open handle,
// so nothing can swap it in between. Names starting with ":" are the
// program's built-in resources, which Qt reads itself.
void openRegularFile(QFile& file, const QString& fileName) {
    if (fileName.startsWith(QLatin1Char(':'))) {
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
            cannotOpen(fileName);
        return;
    }
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        cannotOpen(fileName);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        cannotOpen(fileName);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(fileName);
    }
}

QByteArray readWhole(const QString& fileName) {
    QFile file;
    openRegularFile(file, fileName);
    return file.readAll();
}

Picture loadJpegFile(const QString& fileName, int coverSide) {
    QFile file;
    openRegularFile(file, fileName);
    return decodeJpeg(file, file.size(), coverSide);
}

Picture loadBmpFile(const QString& fileName, int coverSide) {
    QFile file;
    openRegularFile(file, fileName);
    return decodeBmp(file, file.size(), coverSide);
}

} // namespace

const QList<PictureFormat>& pictureFormats() {
    static const QList<PictureFormat> formats = {
        {"jpg", "JPEG Image File"}, {"jpeg", "JPEG Image File"},   {"bmp", "Bitmaps"},
        {"ico", "Icons"},           {"emf", "Enhanced Metafiles"}, {"wmf", "Metafiles"},
    };
    return formats;
}

QStringList pictureFileFilters() {
    QStringList patterns;
    QStringList filters;
    for (const auto& f : pictureFormats()) {
        patterns << QStringLiteral("*.") + f.extension;
        filters << QStringLiteral("%1 (*.%2)").arg(f.description, f.extension);
    }
    filters.prepend(QStringLiteral("All (%1)").arg(patterns.join(QLatin1Char(';'))));
    return filters;
}

QString pictureExtension(const QString& fileName) {
    // The extension of the file's own name: folders do not count.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

Picture loadPictureFile(const QString& fileName, int coverSide) {
    const QString extension = pictureExtension(fileName);
    if (extension.isEmpty())
        return Picture(); // no extension: an empty picture, the file is not read
    const QString ext = extension.toLower();
    if (ext == u"jpg" || ext == u"jpeg")
        return loadJpegFile(fileName, coverSide);
    if (ext == u"bmp")
        return loadBmpFile(fileName, coverSide);
    if (ext == u"ico")
        return Picture::fromIcon(decodeIcoFile(readWhole(fileName)));
    if (ext == u"emf")
        return Picture::fromMetafile(Metafile::load(readWhole(fileName), Metafile::Format::Emf));
    if (ext == u"wmf")
        return Picture::fromMetafile(Metafile::load(readWhole(fileName), Metafile::Format::Wmf));
    throw Error(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
}

} // namespace picture
