#include "picture/BmpDecoder.h"

#include "picture/Picture.h"
#include "picture/RowResampler.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace picture {

namespace {

// Larger pictures are refused rather than allocated.
constexpr qint64 kMaxPixels = 256LL * 1024 * 1024;

enum Compression : quint32 {
    Rgb = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    Jpeg = 4,
    Png = 5,
    AlphaBitFields = 6
};

[[noreturn]] void invalid() {
    throw Error(QStringLiteral("Bitmap image is not valid"));
}

quint16 u16(QByteArrayView d, qsizetype at) {
    if (at < 0 || at + 2 > d.size())
        invalid();
    return qFromLittleEndian<quint16>(d.data() + at);
}

quint32 u32(QByteArrayView d, qsizetype at) {
    if (at < 0 || at + 4 > d.size())
        invalid();
    return qFromLittleEndian<quint32>(d.data() + at);
}

struct Info {
    quint32 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0; // negative: top-down
    int bitCount = 0;
    quint32 compression = Rgb;
    quint32 colorsUsed = 0;
    bool core = false;
};

Info readInfo(QByteArrayView dib) {
    Info info;
    info.headerSize = u32(dib, 0);
    switch (info.headerSize) {
    case 12: // OS/2 1.x core header
        info.core = true;
        info.width = u16(dib, 4);
        info.height = qint16(u16(dib, 6));
        if (u16(dib, 8) != 1)
            invalid();
        info.bitCount = u16(dib, 10);
        break;
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        info.width = qint32(u32(dib, 4));
        info.height = qint32(u32(dib, 8));
        if (u16(dib, 12) != 1)
            invalid();
        info.bitCount = u16(dib, 14);
        info.compression = u32(dib, 16);
        info.colorsUsed = u32(dib, 32);
        break;
    default:
        invalid();
    }
    if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN)
        invalid();
    if (info.width * std::abs(info.height) > kMaxPixels)
        invalid();
    switch (info.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        invalid();
    }
    return info;
}

qint64 colorTableEntries(const Info& info) {
    if (info.bitCount > 8)
        return info.colorsUsed;
    const qint64 full = qint64(1) << info.bitCount;
    if (info.colorsUsed == 0)
        return full;
    if (info.colorsUsed > full)
        invalid();
    return info.colorsUsed;
}

// Walks RLE data and checks that it stays inside the picture and the data.
void checkRle(QByteArrayView bits, const Info& info) {
    const qint64 width = info.width;
    const qint64 height = info.height;
    const bool four = info.compression == Rle4;
    qint64 x = 0, y = 0;
    qsizetype i = 0;
    while (i + 1 < bits.size()) {
        const quint8 count = quint8(bits[i]);
        const quint8 value = quint8(bits[i + 1]);
        i += 2;
        if (count > 0) {
            x += count;
            if (x > width)
                invalid();
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (i + 2 > bits.size())
                invalid();
            x += quint8(bits[i]);
            y += quint8(bits[i + 1]);
            i += 2;
            if (x > width || y > height)
                invalid();
            break;
        default: { // absolute run
            const qint64 bytes = four ? (value + 1) / 2 : value;
            x += value;
            if (x > width)
                invalid();
            i += qsizetype((bytes + 1) & ~qint64(1));
            if (i > bits.size())
                invalid();
        }
        }
        if (y > height)
            invalid();
    }
    // Running out of data without an end-of-bitmap leaves the rest blank.
}

QImage decode(QByteArray file) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        invalid();
    // Bitmaps are drawn opaque.
    return image.convertToFormat(QImage::Format_RGB32);
}

// What the headers say, checked against the file's size: where the rows
// start and how they are stored.
struct Layout {
    Info info;
    quint32 offset = 0; // of the pixel rows
    qint64 tableAt = 0; // of the colour table
    qint64 entries = 0; // in the colour table
    quint32 masks[3] = {0, 0, 0};
    qint64 stride = 0; // bytes per row of an uncompressed picture
};

// Checks the file header and the info header in `head` (the file's first
// bytes, or all of it when it is shorter) against `fileSize`, before any
// pixel is read.
Layout checkHeaders(QByteArrayView head, qint64 fileSize) {
    if (fileSize < 14 + 12 || head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        invalid();
    Layout layout;
    layout.offset = u32(head, 10);
    const QByteArrayView dib = head.sliced(14);
    const Info info = readInfo(dib);
    layout.info = info;

    qint64 masks = 0;
    if (info.compression == BitFields || info.compression == AlphaBitFields) {
        if (info.bitCount != 16 && info.bitCount != 32)
            invalid();
        masks = info.headerSize == 40 ? (info.compression == BitFields ? 12 : 16) : 0;
        const qsizetype at = 40;
        for (int i = 0; i < 3; ++i)
            layout.masks[i] = u32(dib, at + 4 * i);
        if (layout.masks[0] == 0 || layout.masks[1] == 0 || layout.masks[2] == 0)
            invalid(); // a colour channel without bits
    } else if (info.compression == Rle8 || info.compression == Rle4) {
        if (info.height < 0 || info.bitCount != (info.compression == Rle8 ? 8 : 4))
            invalid();
    } else if (info.compression != Rgb) {
        invalid();
    }
    const qint64 entrySize = info.core ? 3 : 4;
    layout.entries = colorTableEntries(info);
    const qint64 table = layout.entries * entrySize;
    if (table > 4 * 65536)
        invalid();
    layout.tableAt = 14 + qint64(info.headerSize) + masks;
    if (layout.tableAt + table > fileSize)
        invalid();
    if (layout.offset < 14 + info.headerSize || layout.offset > fileSize)
        invalid();
    if (info.compression != Rle8 && info.compression != Rle4) {
        layout.stride = ((info.width * info.bitCount + 31) / 32) * 4;
        if (layout.stride * std::abs(info.height) > fileSize - layout.offset)
            invalid(); // cut short
    }
    return layout;
}

// The bytes from the headers up to the colour table's end (or the whole file
// when it is shorter) are all the checks need.
constexpr qint64 kHeadBytes = 14 + 124 + 16 + 4 * 65536;

// Reads a file from its start: first the bytes already read, then the device.
class RowSource {
public:
    RowSource(QIODevice& device, QByteArray head)
        : m_device(device)
        , m_head(std::move(head)) {}

    // Moves on to `offset` bytes from the start (never back).
    void skipTo(qint64 offset) {
        if (offset <= m_head.size()) {
            m_at = offset;
            return;
        }
        m_at = m_head.size();
        qint64 gap = offset - m_head.size() - m_deviceRead;
        if (gap <= 0)
            return;
        if (!m_device.isSequential() && m_device.seek(m_device.pos() + gap)) {
            m_deviceRead += gap;
            return;
        }
        char sink[16384];
        while (gap > 0) {
            const qint64 n = m_device.read(sink, std::min<qint64>(gap, sizeof sink));
            if (n <= 0)
                invalid();
            gap -= n;
            m_deviceRead += n;
        }
    }

    // Reads exactly `size` bytes; a file that ends sooner is not valid.
    void read(char* to, qint64 size) {
        const qint64 fromHead = std::min<qint64>(size, m_head.size() - m_at);
        if (fromHead > 0) {
            std::memcpy(to, m_head.constData() + m_at, size_t(fromHead));
            m_at += fromHead;
            to += fromHead;
            size -= fromHead;
        }
        while (size > 0) {
            const qint64 n = m_device.read(to, size);
            if (n <= 0)
                invalid();
            to += n;
            size -= n;
            m_deviceRead += n;
        }
    }

private:
    QIODevice& m_device;
    QByteArray m_head;
    qint64 m_at = 0;         // in m_head
    qint64 m_deviceRead = 0; // bytes read from the device after m_head
};

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
    explicit Channel(quint32 mask)
        : mask(mask)
        , shift(mask ? std::countr_zero(mask) : 0)
        , max(mask >> shift) {}
    int operator()(quint32 pixel) const {
        return max ? int(quint64((pixel & mask) >> shift) * 255 / max) : 0;
    }
    quint32 mask;
    int shift;
    quint32 max;
};

// The rows of an uncompressed picture as 32-bit colours.
class RowConverter {
public:
    RowConverter(const Layout& layout, QByteArrayView head)
        : m_bits(layout.info.bitCount)
        , m_width(int(layout.info.width)) {
        const Info& info = layout.info;
        if (m_bits <= 8) {
            // Indices past the colour table are black.
            m_palette.assign(size_t(1) << m_bits, qRgb(0, 0, 0));
            const qint64 entrySize = info.core ? 3 : 4;
            for (qint64 i = 0; i < layout.entries && i < qint64(m_palette.size()); ++i) {
                const qint64 at = layout.tableAt + i * entrySize;
                if (at + 3 > head.size())
                    invalid();
                m_palette[size_t(i)] =
                    qRgb(quint8(head[at + 2]), quint8(head[at + 1]), quint8(head[at]));
            }
        }
        const bool fields = info.compression == BitFields;
        if (m_bits == 16) {
            m_red = Channel(fields ? layout.masks[0] : 0x7C00);
            m_green = Channel(fields ? layout.masks[1] : 0x03E0);
            m_blue = Channel(fields ? layout.masks[2] : 0x001F);
        } else if (m_bits == 32 && fields) {
            m_red = Channel(layout.masks[0]);
            m_green = Channel(layout.masks[1]);
            m_blue = Channel(layout.masks[2]);
            m_plain32 =
                layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF;
        } else {
            m_plain32 = true;
        }
    }

    void convert(const uchar* s, QRgb* out) const {
        switch (m_bits) {
        case 1:
        case 4: {
            const int perByte = 8 / m_bits;
            const int mask = (1 << m_bits) - 1;
            for (int x = 0; x < m_width; ++x) {
                const int shift = 8 - m_bits * (x % perByte + 1);
                out[x] = m_palette[size_t((s[x / perByte] >> shift) & mask)];
            }
            return;
        }
        case 8:
            for (int x = 0; x < m_width; ++x)
                out[x] = m_palette[s[x]];
            return;
        case 16:
            for (int x = 0; x < m_width; ++x, s += 2) {
                const quint32 p = quint32(s[0]) | quint32(s[1]) << 8;
                out[x] = qRgb(m_red(p), m_green(p), m_blue(p));
            }
            return;
        case 24:
            for (int x = 0; x < m_width; ++x, s += 3)
                out[x] = 0xFF000000u | quint32(s[2]) << 16 | quint32(s[1]) << 8 | s[0];
            return;
        default: // 32
            if (m_plain32) {
                for (int x = 0; x < m_width; ++x, s += 4)
                    out[x] = 0xFF000000u | quint32(s[2]) << 16 | quint32(s[1]) << 8 | s[0];
                return;
            }
            for (int x = 0; x < m_width; ++x, s += 4) {
                const quint32 p = qFromLittleEndian<quint32>(s);
                out[x] = qRgb(m_red(p), m_green(p), m_blue(p));
            }
        }
    }

private:
    int m_bits;
    int m_width;
    std::vector<QRgb> m_palette;
    Channel m_red{0}, m_green{0}, m_blue{0};
    bool m_plain32 = false;
};

// Wider pictures are not read row by row.
constexpr qint64 kMaxStreamedWidth = 65536;

// Rows are read this many bytes at a time (at least one row).
constexpr qint64 kReadBlock = 1024 * 1024;

// Reads the rows of an uncompressed picture in file order and resamples them
// into `keep`.
QImage streamRows(const Layout& layout, QByteArrayView head, RowSource& source, QSize keep) {
    const Info& info = layout.info;
    const QSize size(int(info.width), int(std::abs(info.height)));
    RowResampler rows(size, keep);
    if (rows.image().isNull())
        throw std::bad_alloc();
    const RowConverter converter(layout, head);
    source.skipTo(layout.offset);
    const qint64 perBlock = std::max<qint64>(1, kReadBlock / layout.stride);
    std::vector<uchar> block(size_t(perBlock * layout.stride));
    std::vector<QRgb> line(rows.needsSourceRow() ? size_t(size.width()) : 0);
    const bool bottomUp = info.height > 0;
    int y = 0;
    while (y < size.height()) {
        const int count = int(std::min<qint64>(perBlock, size.height() - y));
        source.read(reinterpret_cast<char*>(block.data()), count * layout.stride);
        for (int i = 0; i < count; ++i, ++y) {
            // Rows go in in file order; a bottom-up picture is turned over at the end.
            QRgb* out = rows.needsSourceRow() ? line.data() : rows.targetRow(y);
            converter.convert(block.data() + i * layout.stride, out);
            rows.addRow(out);
        }
    }
    QImage image = rows.finish();
    if (bottomUp)
        image.mirror(false, true);
    return image;
}

// Rows of an already decoded picture resampled into `keep`.
QImage shrink(const QImage& image, QSize keep) {
    if (image.size() == keep)
        return image;
    RowResampler rows(image.size(), keep);
    if (rows.image().isNull())
        throw std::bad_alloc();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        rows.addRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)));
    return rows.finish();
}

} // namespace

QImage decodeBmpFile(QByteArrayView file) {
    const Layout layout = checkHeaders(file, file.size());
    if (layout.info.compression == Rle8 || layout.info.compression == Rle4)
        checkRle(file.sliced(layout.offset), layout.info);
    // Qt reads the bytes where they are: no copy of a large file.
    return decode(QByteArray::fromRawData(file.data(), file.size()));
}

Picture decodeBmp(QIODevice& device, qint64 fileSize, int coverSide) {
    QByteArray head = device.read(std::min(fileSize, kHeadBytes));
    if (head.size() < std::min(fileSize, kHeadBytes))
        invalid(); // the file is shorter than it said
    const Layout layout = checkHeaders(head, fileSize);
    const Info& info = layout.info;
    const QSize size(int(info.width), int(std::abs(info.height)));
    const QSize keep = size.boundedTo(QSize(coverSide, coverSide));
    const bool rle = info.compression == Rle8 || info.compression == Rle4;
    // Reading row by row costs some 16 bytes per column; stranger rows are
    // left to Qt's reader, whose allocation limit bounds them.
    const bool streams = !rle && info.compression != AlphaBitFields && info.bitCount != 2 &&
                         info.width <= kMaxStreamedWidth;
    RowSource source(device, head);
    if (streams && keep != size)
        return Picture::fromRaster(streamRows(layout, head, source, keep), size);

    // Pictures shown at their own size, and compressed ones, are decoded
    // whole by Qt's reader: only the bytes up to the last row are read.
    const qint64 needed = rle ? fileSize
                              : std::max(qint64(layout.offset) + layout.stride * size.height(),
                                         std::min(fileSize, kHeadBytes));
    QByteArray file(needed, Qt::Uninitialized);
    source.read(file.data(), needed);
    return Picture::fromRaster(shrink(decodeBmpFile(file), keep), size);
}

QImage decodeDib(QByteArrayView header, QByteArrayView bits) {
    if (header.size() < 12)
        invalid();
    QByteArray file;
    file.reserve(14 + header.size() + bits.size());
    const quint32 offset = quint32(14 + header.size());
    const quint32 total = quint32(offset + bits.size());
    char fileHeader[14] = {'B', 'M'};
    qToLittleEndian<quint32>(total, fileHeader + 2);
    qToLittleEndian<quint32>(offset, fileHeader + 10);
    file.append(fileHeader, 14);
    file.append(header.data(), header.size());
    file.append(bits.data(), bits.size());
    return decodeBmpFile(file);
}

} // namespace picture
