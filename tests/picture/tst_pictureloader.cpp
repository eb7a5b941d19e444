/*
 * Exercises the picture loader through files written into one temporary directory and through
 * in-memory JPEGs encoded by Qt's JPEG writer or directly by libjpeg. Each test either loads a
 * file with `picture::loadPictureFile`, which returns a `Picture` or throws `picture::Error`, or
 * decodes bytes with `picture::decodeJpeg`, then compares messages, sizes, pixels or deferred
 * errors. The data functions create their files through `write`, so `initTestCase` must have
 * confirmed the directory before they run. Rows name the files they make, so names are unique
 * within a run.
 */
#include "common/FileWriters.h"
#include "picture/JpegDecoder.h"
#include "picture/PictureLoader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The picture loader: the extension rule, the messages of damaged files, and
// how each kind of picture draws.
class TestPictureLoader : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data function; each of them writes into `m_dir`.
    void initTestCase();
    void extensionRule_data();
    void extensionRule();
    void fileTypeList();
    void damagedFiles_data();
    void damagedFiles();
    void filesThatAreNotRegular_data();
    void filesThatAreNotRegular();
    void truncatedJpegLoadsWithDeferredError();
    void largeJpegIsDecodedScaledDown();
    void largeBitmapIsDecodedScaledDown_data();
    void largeBitmapIsDecodedScaledDown();
    void cmykJpegLooksRight();
    void rasterStretchesIconKeepsItsSize();

private:
    // Writes `bytes` to `name` inside `m_dir` and returns the full path; a file that cannot be
    // written stops the whole run with qFatal, not just the current row.
    QString write(const QString& name, const QByteArray& bytes);
    // Encodes a `size` picture of `colour` with darker stripes at the given JPEG quality, 90
    // unless given.
    QByteArray jpeg(QSize size, QColor colour, int quality = 90);
    QTemporaryDir m_dir;
};

void TestPictureLoader::initTestCase() {
    QVERIFY(m_dir.isValid());
}

QString TestPictureLoader::write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    if (!testing::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TestPictureLoader::jpeg(QSize size, QColor colour, int quality) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Some structure, so the entropy-coded data is not trivially short.
    QPainter p(&image);
    // Stripes 8 pixels wide every 16 pixels; `darker(130)` divides the colour's brightness by 1.3.
    for (int i = 0; i < size.width(); i += 16)
        p.fillRect(i, 0, 8, size.height(), colour.darker(130));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

void TestPictureLoader::extensionRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outcome"); // raster, empty, or the message
    // One 30x20 JPEG is written under every name, so only the name decides each outcome.
    const QByteArray good = jpeg(QSize(30, 20), Qt::red);
    QTest::newRow("x.jpg") << write("x.jpg", good) << "raster";
    QTest::newRow("X.JPG capitals") << write("X.JPG", good) << "raster";
    QTest::newRow("x.jpeg") << write("x.jpeg", good) << "raster";
    // The extension comes from the file name alone: a dot in a folder name, a trailing dot or no
    // dot gives an empty Picture rather than an error, even for a file that does not exist.
    QTest::newRow("a.b/c folder dot does not count") << write("a.b/c", good) << "empty";
    QTest::newRow("c. trailing dot") << write("c.", good) << "empty";
    QTest::newRow("c no extension") << write("c", good) << "empty";
    QTest::newRow("no extension, file missing") << m_dir.filePath("missing") << "empty";
    // Only the last name's extension counts, so a folder called `dir.jpg` does not make a `.gif`
    // loadable.
    QTest::newRow("dir.jpg/c.gif")
        << write("dir.jpg/c.gif", good) << "Unknown picture file extension (.gif)";
    QTest::newRow("c.gif") << write("c.gif", good) << "Unknown picture file extension (.gif)";
    // The message quotes the extension with its case as typed.
    QTest::newRow("extension as typed")
        << write("c.GiF", good) << "Unknown picture file extension (.GiF)";
    const QString missing = m_dir.filePath("nowhere/missing.jpg");
    // A known extension on a missing file reports the full path it was given.
    QTest::newRow("missing file") << missing << QStringLiteral("Cannot open file %1").arg(missing);
}

void TestPictureLoader::extensionRule() {
    QFETCH(QString, name);
    QFETCH(QString, outcome);
    try {
        // Either a Picture comes back and `outcome` names its emptiness, or an Error is thrown and
        // `outcome` holds its message.
        const picture::Picture p = picture::loadPictureFile(name);
        QCOMPARE(p.isEmpty() ? QStringLiteral("empty") : QStringLiteral("raster"), outcome);
        if (!p.isEmpty())
            QCOMPARE(p.size(), QSize(30, 20));
    } catch (const picture::Error& e) {
        QCOMPARE(e.message(), outcome);
    }
}

void TestPictureLoader::fileTypeList() {
    // The entries and their order must match exactly.
    QCOMPARE(picture::pictureFileFilters(),
             (QStringList{"All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)", "JPEG Image File (*.jpg)",
                          "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)", "Icons (*.ico)",
                          "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"}));
    // The "All" entry's patterns are those of the other entries, joined by ";"
    // (what the open-picture dialog lists for it is checked in tst_backimage).
    const QStringList filters = picture::pictureFileFilters();
    QStringList single;
    // Takes the text between the first "(" and the final ")", e.g. "Bitmaps (*.bmp)" gives
    // "*.bmp".
    for (const QString& f : filters.mid(1))
        single << f.section(QLatin1Char('('), 1).chopped(1);
    // The "All" patterns, split at ";", must equal the single patterns in the same order.
    QCOMPARE(filters.first().section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(';')),
             single);
}

void TestPictureLoader::damagedFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray header = jpeg(QSize(40, 40), Qt::blue);
    // Every SOF0 marker becomes SOF3, a lossless frame, so the header is rejected although the
    // rest is an ordinary JPEG.
    header.replace(QByteArray("\xFF\xC0", 2), QByteArray("\xFF\xC3", 2)); // lossless frame
    QTest::newRow("corrupt JPEG header") << "h.jpg" << header << "JPEG error #60";
    QTest::newRow("empty JPEG") << "e.jpg" << QByteArray() << "JPEG error #42";
    QTest::newRow("text named .jpg") << "t.jpg" << QByteArray("hello, world") << "JPEG error #53";
    QByteArray bmp("BM");
    // "BM" and 12 zero bytes make a 14-byte file header; the DIB header-size field that follows is
    // one the loader rejects, and 62 bytes of 0x01 pad the file.
    bmp += QByteArray(12, '\0') + QByteArray("\x42\0\0\0", 4) + QByteArray(62, '\x01');
    QTest::newRow("bogus bitmap header") << "b.bmp" << bmp << "Bitmap image is not valid";
    QTest::newRow("text named .bmp")
        << "t.bmp" << QByteArray("not a bitmap") << "Bitmap image is not valid";
    QByteArray ico("\0\0\1\0\1\0", 6);
    // One directory entry for a 32x32, 32-bit picture whose data size field claims 0xffff bytes at
    // offset 22, right after the 6-byte header and this 16-byte entry, far beyond the end of the
    // file.
    ico += QByteArray("\x20\x20\0\0\1\0\x20\0\xff\xff\0\0\x16\0\0\0", 16);
    QTest::newRow("bogus icon entry") << "i.ico" << ico << "Icon image is not valid";
    QTest::newRow("text named .ico") << "t.ico" << QByteArray("abc") << "Icon image is not valid";
    QTest::newRow("text named .wmf")
        << "t.wmf" << QByteArray("just text") << "Metafile is not valid";
}

void TestPictureLoader::damagedFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = write(name, bytes);
    try {
        picture::loadPictureFile(path);
        // Reached only when no Error was thrown.
        QFAIL("loaded a damaged file");
    } catch (const picture::Error& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestPictureLoader::filesThatAreNotRegular_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    for (const char* name : {"x.jpg", "x.bmp", "x.ico", "x.wmf"}) {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo/") + QLatin1String(name));
        QDir().mkpath(QFileInfo(fifo).path());
        // Opening a FIFO for reading blocks until a writer appears, so a loader that opens it
        // naively would hang.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTest::addRow("FIFO %s", name) << fifo << "fifo";
    }
    // Folders carrying picture extensions, including an upper-case one.
    for (const char* name : {"d.jpg", "d.JPEG", "d.emf"}) {
        const QString dir = m_dir.filePath(QStringLiteral("dirs/") + QLatin1String(name));
        QVERIFY(QDir().mkpath(dir));
        QTest::addRow("folder %s", name) << dir << "folder";
    }
    // Symbolic links to devices: one yields zeros without end, the other nothing at all.
    for (auto [name, device] : {std::pair{"zero.jpg", "/dev/zero"}, {"null.bmp", "/dev/null"}}) {
        const QString link = m_dir.filePath(QStringLiteral("devices/") + QLatin1String(name));
        QDir().mkpath(QFileInfo(link).path());
        QVERIFY(QFile::link(QLatin1String(device), link));
        QTest::addRow("device %s", name) << link << "device";
    }
}

void TestPictureLoader::filesThatAreNotRegular() {
    QFETCH(QString, path);
    QFETCH(QString, kind);
    // Loading runs on its own thread so a blocked open or an endless read cannot stall the test
    // runner; the main thread waits at most a second.
    auto load = std::async(std::launch::async, [path]() -> QString {
        try {
            picture::loadPictureFile(path);
            return QStringLiteral("loaded");
        } catch (const picture::Error& e) {
            return e.message();
        }
    });
    if (load.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        if (kind == u"fifo") {
            // Let a reader that waits for a writer go, so the test ends.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        // Waits for the loading thread before failing the row.
        load.wait();
        QFAIL("loading did not give up within a second");
    }
    // Every kind gives the same message, naming the path as passed in, that is the FIFO, folder or
    // link and not the device.
    QCOMPARE(load.get(), QStringLiteral("Cannot open file %1").arg(path));
}

void TestPictureLoader::truncatedJpegLoadsWithDeferredError() {
    const QByteArray whole = jpeg(QSize(200, 200), QColor(20, 160, 40));
    // Two thirds of the bytes cut the entropy-coded data mid-scan; the picture still loads at its
    // full declared size with the error held back.
    const picture::Picture p = picture::decodeJpeg(whole.first(whole.size() * 2 / 3));
    QCOMPARE(p.kind(), picture::Picture::Kind::Raster);
    QCOMPARE(p.size(), QSize(200, 200));
    // The top was decoded.
    QVERIFY(qGreen(p.image().pixel(4, 2)) > 100);
    QCOMPARE(p.takeDeferredError(), std::optional<QString>(QStringLiteral("JPEG error #120")));
    // `takeDeferredError` hands the error out once and then clears it.
    QCOMPARE(p.takeDeferredError(), std::nullopt); // reported once
    // The whole file carries no deferred error.
    QCOMPARE(picture::decodeJpeg(whole).takeDeferredError(), std::nullopt);
}

void TestPictureLoader::largeJpegIsDecodedScaledDown() {
    const picture::Picture p = picture::decodeJpeg(jpeg(QSize(4000, 3000), Qt::yellow, 70));
    // `size()` keeps the declared size while `image()` is bounded to 2813 pixels per side, each
    // side on its own, so 4000x3000 becomes a square 2813x2813.
    QCOMPARE(p.size(), QSize(4000, 3000)); // the file's own size
    QCOMPARE(p.image().size(), QSize(2813, 2813));
    // a picture smaller than that on one side keeps that side
    QCOMPARE(picture::decodeJpeg(jpeg(QSize(3000, 2000), Qt::yellow, 70)).image().size(),
             QSize(2813, 2000));
    // A picture within the bound is kept as it is.
    const picture::Picture small = picture::decodeJpeg(jpeg(QSize(300, 200), Qt::yellow));
    QCOMPARE(small.image().size(), QSize(300, 200));
}

void TestPictureLoader::largeBitmapIsDecodedScaledDown_data() {
    QTest::addColumn<int>("format"); // QImage::Format, which Qt writes at its depth
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<double>("tolerance"); // mean difference per channel, 0..255
    QTest::newRow("24-bit, wider")
        << int(QImage::Format_RGB32) << QSize(2100, 1500) << QSize(1406, 1406) << 3.0;
    QTest::newRow("24-bit, taller")
        << int(QImage::Format_RGB32) << QSize(700, 1600) << QSize(700, 1406) << 3.0;
    QTest::newRow("32-bit with alpha")
        << int(QImage::Format_ARGB32) << QSize(1500, 1500) << QSize(1406, 1406) << 3.0;
    // Only the height, 1407, exceeds the bound by one pixel, yet it is still resampled.
    QTest::newRow("8-bit palette")
        << int(QImage::Format_Indexed8) << QSize(3000, 1407) << QSize(1406, 1406) << 3.0;
    QTest::newRow("1-bit") << int(QImage::Format_Mono) << QSize(2000, 2000) << QSize(1406, 1406)
                           << 8.0; // thin black-and-white detail averages to grey
    // At exactly 1406 nothing is resampled, so the tolerance is zero.
    QTest::newRow("shown at its own size")
        << int(QImage::Format_RGB32) << QSize(1406, 900) << QSize(1406, 900) << 0.0;
}

// A bitmap larger than the side a background keeps (1406 here) is decoded
// straight to that size, and looks like the whole picture shrunk.
void TestPictureLoader::largeBitmapIsDecodedScaledDown() {
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(QSize, kept);
    QFETCH(double, tolerance);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 30, 30));
    gradient.setColorAt(1, QColor(20, 60, 220));
    p.fillRect(image.rect(), gradient);
    // A black quarter at the top left shows whether rows ended up in the right order.
    p.fillRect(QRect(QPoint(0, 0), size / 4), Qt::black); // top left: which way up
    for (int x = 0; x < size.width(); x += 40)            // detail in the lower half
        p.fillRect(x, size.height() / 2, 12, size.height() / 2, QColor(255, 255, 255, 120));
    p.end();
    // Converting sets the depth Qt writes; ThresholdDither keeps Mono and Indexed8 free of dither
    // noise.
    image = image.convertToFormat(QImage::Format(format), Qt::ThresholdDither);
    const QString path =
        m_dir.filePath(QStringLiteral("large-%1.bmp").arg(QTest::currentDataTag()));
    QVERIFY(image.save(path, "bmp"));

    // 1406 is the side bound passed to the loader.
    const picture::Picture loaded = picture::loadPictureFile(path, 1406);
    QCOMPARE(loaded.size(), size);
    QCOMPARE(loaded.image().size(), kept);
    // The reference is Qt's smooth scaling of the same picture to `kept`, ignoring aspect ratio
    // because `kept` may be square for a non-square picture.
    const QImage expected = image.convertToFormat(QImage::Format_RGB32)
                                .scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage got = loaded.image().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    // Averaged over the three channels of every pixel, 0..255.
    const double mean = sum / (3.0 * kept.width() * kept.height());
    QVERIFY2(mean <= tolerance, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
    // The black corner is where it belongs.
    const QColor corner = got.pixelColor(kept.width() / 8, kept.height() / 8);
    QVERIFY2(corner.red() < 40 && corner.green() < 40 && corner.blue() < 40,
             qPrintable(corner.name()));
}

// A CMYK JPEG as Adobe applications write it: ink values stored inverted,
// with an Adobe marker.
static QByteArray adobeCmykJpeg(int c, int m, int y, int k) {
    // libjpeg compresses a 16x16 picture into a buffer that `jpeg_mem_dest` allocates; it is
    // copied into the QByteArray and freed only after the compressor is destroyed.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // With CMYK input, the defaults keep CMYK in the file and write an Adobe marker.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row;
    // One row of 16 pixels, four inverted ink samples each; the same row is written 16 times.
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(),
                   {JSAMPLE(255 - c), JSAMPLE(255 - m), JSAMPLE(255 - y), JSAMPLE(255 - k)});
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

void TestPictureLoader::cmykJpegLooksRight() {
    // Full magenta and yellow ink with no cyan or black must come out red.
    const picture::Picture red = picture::decodeJpeg(adobeCmykJpeg(0, 255, 255, 0));
    QColor c = red.image().pixelColor(8, 8);
    QVERIFY2(c.red() > 220 && c.green() < 40 && c.blue() < 40, qPrintable(c.name()));
    // Half black ink alone must come out as a mid grey near 127.
    const picture::Picture grey = picture::decodeJpeg(adobeCmykJpeg(0, 0, 0, 128));
    c = grey.image().pixelColor(8, 8);
    QVERIFY2(std::abs(c.red() - 127) < 8 && std::abs(c.blue() - 127) < 8, qPrintable(c.name()));
}

void TestPictureLoader::rasterStretchesIconKeepsItsSize() {
    const picture::Picture raster = picture::decodeJpeg(jpeg(QSize(300, 200), Qt::red));
    QImage canvas(450, 450, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // A raster picture is stretched over the whole 450x450 canvas, so no corner stays white.
    raster.draw(p, canvas.rect());
    p.end();
    for (QPoint at : {QPoint(0, 0), QPoint(449, 449), QPoint(449, 0), QPoint(0, 449)})
        QVERIFY(canvas.pixelColor(at) != QColor(Qt::white));

    QImage iconImage(32, 32, QImage::Format_ARGB32);
    iconImage.fill(Qt::blue);
    const picture::Picture icon = picture::Picture::fromIcon(iconImage);
    canvas.fill(Qt::white);
    QPainter q(&canvas);
    // An icon is drawn at its own 32x32 size at the top left, so the pixel at (31, 31) is blue and
    // those just past it are white.
    icon.draw(q, canvas.rect());
    q.end();
    QCOMPARE(canvas.pixelColor(31, 31), QColor(Qt::blue));
    QCOMPARE(canvas.pixelColor(32, 32), QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(0, 32), QColor(Qt::white));
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
