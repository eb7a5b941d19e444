#include "common/ByteWriters.h"
#include "common/DecodeProbe.h"
#include "common/FileWriters.h"
#include "common/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

// Small files whose headers claim gigapixel pictures, in every depth and
// compression each format has. Each is loaded in a child process of its own,
// which reports its message, its time and how much its peak memory grew.
class TestHostileHeaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void claimedSizes_data();
    void claimedSizes();
    void regressionInputs_data();
    void regressionInputs();

private:
    QTemporaryDir m_dir;
};

namespace {

// Pictures loaded in the child may not grow its peak memory by more.
constexpr double kMaxGrowthMiB = 64;
constexpr double kMaxMilliseconds = 1000;

const QString kBitmapInvalid = QStringLiteral("Bitmap image is not valid");
const QString kIconInvalid = QStringLiteral("Icon image is not valid");

QString jpegError(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

QString deferred(const QString& message) {
    return QStringLiteral("deferred: ") + message;
}

void put16(QByteArray& b, quint16 v) {
    testing::putLE(b, v);
}

void put32(QByteArray& b, quint32 v) {
    testing::putLE(b, v);
}

void put16be(QByteArray& b, quint16 v) {
    testing::putBE(b, v);
}

void put32be(QByteArray& b, quint32 v) {
    testing::putBE(b, v);
}

struct Claim {
    const char* name;
    quint32 width;
    qint32 height;
};

// 65536 x 65536, 30000 x 30000 and 2^31 pixels, the last both as a tall and
// as a one-row picture.
const Claim kClaims[] = {
    {"65536x65536", 65536, 65536},
    {"30000x30000", 30000, 30000},
    {"2^31 (65536x32768)", 65536, 32768},
    {"2^31-1 wide", 0x7fffffff, 1},
};

// A BITMAPINFOHEADER (or a larger one) DIB header with its masks and
// colour table, then `data`.
QByteArray dibInfo(quint32 headerSize, quint32 width, qint32 height, int bitCount,
                   quint32 compression) {
    QByteArray b;
    put32(b, headerSize);
    put32(b, width);
    put32(b, quint32(height));
    put16(b, 1);
    put16(b, quint16(bitCount));
    put32(b, compression);
    put32(b, 0);    // image size
    put32(b, 2835); // pixels per metre
    put32(b, 2835);
    put32(b, 0); // colours used
    put32(b, 0); // colours important
    const bool masks = compression == 3;
    if (headerSize == 40 && masks) {
        put32(b, bitCount == 16 ? 0xf800 : 0xff0000);
        put32(b, bitCount == 16 ? 0x07e0 : 0x00ff00);
        put32(b, bitCount == 16 ? 0x001f : 0x0000ff);
    } else if (headerSize > 40) {
        put32(b, bitCount == 16 ? 0xf800 : 0xff0000);
        put32(b, bitCount == 16 ? 0x07e0 : 0x00ff00);
        put32(b, bitCount == 16 ? 0x001f : 0x0000ff);
        put32(b, 0);
        b.append(QByteArray(qsizetype(headerSize) - 56, '\0'));
    }
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i)
            put32(b, quint32(i * 0x010101));
    return b;
}

QByteArray bmpFile(const QByteArray& dib, const QByteArray& data) {
    QByteArray b("BM");
    put32(b, quint32(14 + dib.size() + data.size()));
    put32(b, 0);
    put32(b, quint32(14 + dib.size()));
    return b + dib + data;
}

QByteArray coreBmp(quint16 width, qint16 height, int bitCount) {
    QByteArray dib;
    put32(dib, 12);
    put16(dib, width);
    put16(dib, quint16(height));
    put16(dib, 1);
    put16(dib, quint16(bitCount));
    if (bitCount <= 8)
        dib.append(QByteArray(3 * (1 << bitCount), '\x40'));
    return bmpFile(dib, QByteArray(64, '\0'));
}

QByteArray icoFile(const QByteArray& entry, int bitCount) {
    QByteArray b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    b.append(QByteArray("\0\0\0\0", 4)); // 256 x 256 in the directory
    put16(b, 1);
    put16(b, quint16(bitCount));
    put32(b, quint32(entry.size()));
    put32(b, 22);
    return b + entry;
}

quint32 crc32(QByteArrayView bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk with its CRC; `claimedLength`, when given, replaces the length.
QByteArray pngChunk(const char* type, const QByteArray& data, quint32 claimedLength = 0) {
    QByteArray b;
    put32be(b, claimedLength ? claimedLength : quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    b.append(body);
    put32be(b, crc32(body));
    return b;
}

QByteArray pngEntry(quint32 width, quint32 height, int depth, int colourType,
                    const QByteArray& extra = {}) {
    QByteArray ihdr;
    put32be(ihdr, width);
    put32be(ihdr, height);
    ihdr.append(char(depth));
    ihdr.append(char(colourType));
    ihdr.append(QByteArray(3, '\0'));
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    b += pngChunk("IHDR", ihdr);
    if (colourType == 3)
        b += pngChunk("PLTE", QByteArray("\0\0\0\xff\xff\xff", 6));
    b += extra;
    b += pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    b += pngChunk("IEND", {});
    return b;
}

// A JPEG with every table it needs, a frame of the claimed size and a scan
// with no entropy-coded data before the EOI.
QByteArray jpegFile(quint16 width, quint16 height, int components, bool progressive) {
    QByteArray b("\xff\xd8", 2);
    b.append("\xff\xdb", 2);
    put16be(b, 67);
    b.append('\0');
    b.append(QByteArray(64, '\1'));
    b.append(progressive ? "\xff\xc2" : "\xff\xc0", 2);
    put16be(b, quint16(8 + 3 * components));
    b.append('\x08');
    put16be(b, height);
    put16be(b, width);
    b.append(char(components));
    for (int c = 0; c < components; ++c) {
        b.append(char(c + 1));
        b.append(c == 0 && components > 1 ? '\x22' : '\x11');
        b.append('\0');
    }
    // One DC table and one AC table, each a single one-bit code for symbol 0.
    for (const char tableClass : {'\x00', '\x10'}) {
        b.append("\xff\xc4", 2);
        put16be(b, 2 + 1 + 16 + 1);
        b.append(tableClass);
        b.append('\1');
        b.append(QByteArray(15, '\0'));
        b.append('\0');
    }
    b.append("\xff\xda", 2);
    put16be(b, quint16(6 + 2 * components));
    b.append(char(components));
    for (int c = 0; c < components; ++c) {
        b.append(char(c + 1));
        b.append('\0');
    }
    b.append(progressive ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3f\x00", 3));
    b.append("\xff\xd9", 2);
    return b;
}

} // namespace

void TestHostileHeaders::initTestCase() {
    QVERIFY(m_dir.isValid());
}

void TestHostileHeaders::claimedSizes_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // the message, "deferred: " for one left for the draw

    for (const Claim& c : kClaims) {
        // Bitmaps: uncompressed in every depth, bottom-up and top-down, the
        // larger headers, bit fields and both run-length encodings.
        for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
            for (const bool topDown : {false, true}) {
                const qint32 h = topDown ? -c.height : c.height;
                QTest::addRow("bmp %d-bit %s %s", bits, topDown ? "top-down" : "bottom-up", c.name)
                    << "a.bmp" << bmpFile(dibInfo(40, c.width, h, bits, 0), QByteArray(64, '\0'))
                    << kBitmapInvalid;
            }
        }
        for (quint32 header : {108u, 124u})
            QTest::addRow("bmp 24-bit %u-byte header %s", header, c.name)
                << "a.bmp"
                << bmpFile(dibInfo(header, c.width, c.height, 24, 0), QByteArray(64, '\0'))
                << kBitmapInvalid;
        for (int bits : {16, 32})
            QTest::addRow("bmp %d-bit bit fields %s", bits, c.name)
                << "a.bmp" << bmpFile(dibInfo(40, c.width, c.height, bits, 3), QByteArray(64, '\0'))
                << kBitmapInvalid;
        // Run-length data that ends the picture at once: it holds any size.
        QTest::addRow("bmp RLE8 %s", c.name)
            << "a.bmp" << bmpFile(dibInfo(40, c.width, c.height, 8, 1), QByteArray("\0\1", 2))
            << kBitmapInvalid;
        QTest::addRow("bmp RLE4 %s", c.name)
            << "a.bmp" << bmpFile(dibInfo(40, c.width, c.height, 4, 2), QByteArray("\0\1", 2))
            << kBitmapInvalid;

        // Icons: DIB entries in every depth, PNG entries in every colour type.
        for (int bits : {1, 4, 8, 24, 32}) {
            const qint32 doubled = c.height > 0x3fffffff ? c.height : c.height * 2;
            QTest::addRow("ico DIB %d-bit %s", bits, c.name)
                << "a.ico"
                << icoFile(dibInfo(40, c.width, doubled, bits, 0) + QByteArray(64, '\0'), bits)
                << kIconInvalid;
        }
        for (auto [depth, colourType] :
             {std::pair{1, 3}, {8, 3}, {8, 0}, {16, 0}, {8, 2}, {16, 2}, {8, 4}, {8, 6}, {16, 6}})
            QTest::addRow("ico PNG depth %d colour type %d %s", depth, colourType, c.name)
                << "a.ico" << icoFile(pngEntry(c.width, quint32(c.height), depth, colourType), 32)
                << kIconInvalid;
    }
    // OS/2 bitmaps hold 16-bit sizes.
    for (int bits : {1, 4, 8, 24}) {
        QTest::addRow("bmp OS/2 %d-bit 65535x32767", bits)
            << "a.bmp" << coreBmp(65535, 32767, bits) << kBitmapInvalid;
        QTest::addRow("bmp OS/2 %d-bit 30000x30000", bits)
            << "a.bmp" << coreBmp(30000, 30000, bits) << kBitmapInvalid;
    }
    // Within the pixel bound but far more than the file holds.
    QTest::newRow("bmp 1-bit 16000x16000, 64 bytes of data")
        << "a.bmp" << bmpFile(dibInfo(40, 16000, 16000, 1, 0), QByteArray(64, '\0'))
        << kBitmapInvalid;
    // A PNG entry of a size the directory allows, with a text chunk that
    // claims gigabytes.
    const QByteArray hugeText = pngChunk("tIME", QByteArray("\x07\xea\x0c\x0c\x13\x00\x00", 7)) +
                                pngChunk("tEXt", QByteArray("Comment\0x", 9), 0x73746565);
    QTest::newRow("ico PNG 256x256 with a 1.9 GB chunk")
        << "a.ico" << icoFile(pngEntry(256, 256, 1, 3, hugeText), 1) << kIconInvalid;

    // JPEG frames hold 16-bit sizes; libjpeg refuses more than 65500.
    const QString tooBig = jpegError(JERR_IMAGE_TOO_BIG);
    for (const bool progressive : {false, true}) {
        for (int components : {1, 3}) {
            const char* kind = progressive ? "progressive" : "baseline";
            QTest::addRow("jpeg %s %d-component 65535x65535", kind, components)
                << "a.jpg" << jpegFile(65535, 65535, components, progressive) << tooBig;
            QTest::addRow("jpeg %s %d-component 65535x32769", kind, components)
                << "a.jpg" << jpegFile(65535, 32769, components, progressive) << tooBig;
            // Sizes libjpeg accepts, with no data: a single scan ends at once,
            // a progressive picture gets no memory for its coefficients.
            const QString noData = progressive ? deferred(jpegError(JERR_NO_BACKING_STORE))
                                               : deferred(jpegError(JWRN_HIT_MARKER));
            QTest::addRow("jpeg %s %d-component 30000x30000", kind, components)
                << "a.jpg" << jpegFile(30000, 30000, components, progressive) << noData;
            QTest::addRow("jpeg %s %d-component 65500x32787", kind, components)
                << "a.jpg" << jpegFile(65500, 32787, components, progressive) << noData;
            // Coefficients of a few hundred MiB that a file this small cannot fill.
            QTest::addRow("jpeg %s %d-component 12000x12000", kind, components)
                << "a.jpg" << jpegFile(12000, 12000, components, progressive) << noData;
        }
    }
    // A frame header cut short.
    QTest::newRow("jpeg 30000x30000 frame without a scan")
        << "a.jpg" << jpegFile(30000, 30000, 3, false).first(2 + 69 + 19)
        << jpegError(JERR_SOF_NO_SOS);
}

void TestHostileHeaders::claimedSizes() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(fileName);
    QVERIFY(testing::writeFile(path, bytes));

    const probe::DecodeResult r = probe::probeDecode(QCoreApplication::applicationFilePath(), path);
    QVERIFY2(r.ran, "the loading child crashed or hung");
    QCOMPARE(r.message, expected);
    QVERIFY2(r.peakGrowthMiB < kMaxGrowthMiB,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(r.peakGrowthMiB)));
    QVERIFY2(r.milliseconds < kMaxMilliseconds,
             qPrintable(QStringLiteral("took %1 ms").arg(r.milliseconds)));
}

// Inputs that once crashed, stalled or exhausted a decoder, kept beside the
// fuzz targets: each loads or gives its message, and one that fails does so
// quickly and within bounded memory.
void TestHostileHeaders::regressionInputs_data() {
    QTest::addColumn<QString>("path");
    const QDir root(testpaths::sourceDir() + QStringLiteral("/picture/fuzz/regressions"));
    for (const QString& kind :
         {QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("jpeg")}) {
        const QDir dir(root.filePath(kind));
        const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : files) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            // The loader chooses the decoder by extension; the folder names it.
            const QString ext = kind == QLatin1String("jpeg") ? QStringLiteral("jpg") : kind;
            QTest::newRow(qPrintable(kind + QLatin1Char('/') + name))
                << dir.filePath(name) + QLatin1Char('|') + ext;
        }
    }
}

void TestHostileHeaders::regressionInputs() {
    QFETCH(QString, path);
    const QString source = path.section(QLatin1Char('|'), 0, 0);
    const QString copy = m_dir.filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') +
                                        path.section(QLatin1Char('|'), 1));
    QFile::remove(copy);
    QVERIFY(QFile::copy(source, copy));

    const probe::DecodeResult r = probe::probeDecode(QCoreApplication::applicationFilePath(), copy);
    QVERIFY2(r.ran, "the loading child crashed or hung");
    if (r.message.isEmpty() || r.message.startsWith(QLatin1String("deferred: ")))
        return; // it loads: a picture that is shown may take what it needs
    QVERIFY2(r.peakGrowthMiB < kMaxGrowthMiB,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(r.peakGrowthMiB)));
    QVERIFY2(r.milliseconds < kMaxMilliseconds,
             qPrintable(QStringLiteral("took %1 ms").arg(r.milliseconds)));
}

int main(int argc, char** argv) {
    if (probe::isDecodeProbeRun(argc, argv)) {
        QCoreApplication app(argc, argv);
        return probe::decodeProbeChild(argv);
    }
    QGuiApplication app(argc, argv);
    TestHostileHeaders test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostileheaders.moc"
