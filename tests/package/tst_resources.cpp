/*
 * Checks the program's built-in resources: the three JPEG pictures are read through the program's
 * own decoder and probed for frame format, size and rough colour layout, while the PNG icons and
 * their SVG source are checked for size, transparency and shape. Small helpers read a resource
 * into bytes, decode it to RGB32, walk JPEG markers to the frame header and average colour over a
 * rectangle. The icon tests first show, with deliberately altered images, which differences the
 * pixel comparison accepts, then use that comparison on the icons worn by three windows once the
 * program's event loop runs.
 */
#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "app/Startup.h"
#include "common/PixelCompare.h"
#include "common/TestMain.h"
#include "picture/JpegDecoder.h"
#include "toolkit/core/Application.h"

#include <QFile>
#include <QIcon>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <cmath>

// The built-in pictures and the program icon as the program finds them in
// its resources.
class TestResources : public QObject {
    Q_OBJECT
private slots:
    void jpegFiles_data();
    void jpegFiles();
    void backgroundIsAGrassyHillUnderASky();
    void badges_data();
    void badges();
    void iconSizes_data();
    void iconSizes();
    void iconSourceIsSquareSvg();
    void iconComparison_data();
    void iconComparison();
    void everyWindowWearsTheProgramIcon();
};

namespace {

// Reads the whole resource; a path that cannot be opened yields an empty array, which jpegFiles
// rejects and which makes the decoder or XML reader fail further on.
QByteArray resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage decoded(const QString& path) {
    // RGB32 makes pixel() return opaque plain RGB, which is what the colour probes below average
    // and compare.
    return picture::decodeJpeg(resource(path)).image().convertToFormat(QImage::Format_RGB32);
}

// The frame header of a baseline JPEG: precision and component count.
struct Frame {
    int precision = 0;
    int components = 0;
};

// Walks JPEG segments from just after the two-byte start marker: each is 0xFF, a marker byte and a
// big-endian length that counts itself but not the marker, so the next one starts 2 + length bytes
// on (an APP0 of length 16 at i = 2 moves i to 20). On SOF0, SOF1 or SOF2 it returns the precision
// byte at offset 4 and the component count at offset 9, past the two-byte height and width. A byte
// other than 0xFF, or running out of data, gives a zeroed Frame; the i + 9 bound keeps every read
// in range.
Frame jpegFrame(const QByteArray& data) {
    for (qsizetype i = 2; i + 9 < data.size();) {
        if (uchar(data[i]) != 0xFF)
            return {};
        const uchar marker = uchar(data[i + 1]);
        const int length = (uchar(data[i + 2]) << 8) | uchar(data[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {uchar(data[i + 4]), uchar(data[i + 9])};
        i += 2 + length;
    }
    return {};
}

struct Stats {
    double red = 0, green = 0, blue = 0, lumaDeviation = 0;
};

// Each sample is divided by the pixel count as it is added, giving per-channel means and the mean
// and mean square of qGray over the inclusive rectangle; a 450×40 area gives n = 18000. An empty
// area skips the loops and returns all zeros.
Stats stats(const QImage& img, const QRect& area) {
    Stats s;
    double luma = 0, luma2 = 0;
    const double n = double(area.width()) * area.height();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            s.red += qRed(p) / n;
            s.green += qGreen(p) / n;
            s.blue += qBlue(p) / n;
            luma += qGray(p) / n;
            luma2 += double(qGray(p)) * qGray(p) / n;
        }
    // The deviation is sqrt(E[g²] − E[g]²), clamped at zero because rounding can leave the
    // difference slightly negative.
    s.lumaDeviation = std::sqrt(std::max(0.0, luma2 - luma * luma));
    return s;
}

// All three channels must reach floor; alpha is not looked at.
bool nearWhite(QRgb p, int floor) {
    return qRed(p) >= floor && qGreen(p) >= floor && qBlue(p) >= floor;
}

} // namespace

void TestResources::jpegFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << ":/morvane/background.jpg" << QSize(450, 450);
    QTest::newRow("CD badge") << ":/morvane/badge-cd.jpg" << QSize(63, 19);
    QTest::newRow("DVD badge") << ":/morvane/badge-dvd.jpg" << QSize(63, 19);
}

void TestResources::jpegFiles() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QByteArray data = resource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path));
    // 24-bit colour: three 8-bit components.
    const Frame frame = jpegFrame(data);
    QCOMPARE(frame.precision, 8);
    QCOMPARE(frame.components, 3);
    // Our own decoder reads it whole.
    const picture::Picture pic = picture::decodeJpeg(data);
    QCOMPARE(pic.kind(), picture::Picture::Kind::Raster);
    QCOMPARE(pic.size(), size);
    QCOMPARE(pic.image().size(), size);
    // The decoder must have no error left pending after decoding this file.
    QVERIFY(!pic.takeDeferredError());
}

void TestResources::backgroundIsAGrassyHillUnderASky() {
    const QImage img = decoded(QStringLiteral(":/morvane/background.jpg"));
    QCOMPARE(img.size(), QSize(450, 450));
    // Blue sky across the top, green grass across the bottom.
    const Stats sky = stats(img, QRect(0, 0, 450, 40));
    QVERIFY2(sky.blue > sky.red + 60 && sky.blue > sky.green + 20,
             qPrintable(QStringLiteral("%1 %2 %3").arg(sky.red).arg(sky.green).arg(sky.blue)));
    const Stats grass = stats(img, QRect(0, 380, 450, 70));
    QVERIFY2(
        grass.green > grass.red + 40 && grass.green > grass.blue + 60,
        qPrintable(QStringLiteral("%1 %2 %3").arg(grass.red).arg(grass.green).arg(grass.blue)));
    // The grass has texture, not one flat colour.
    QVERIFY2(grass.lumaDeviation > 6, qPrintable(QString::number(grass.lumaDeviation)));
    // White clouds in the sky: a fair share of near-white pixels up there,
    // and none down in the grass.
    int cloudy = 0, whiteInGrass = 0;
    // Rows 0–224 count toward cloudy and rows 225–449 toward whiteInGrass; nearWhite's bool adds 0
    // or 1.
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 450; ++x)
            (y < 225 ? cloudy : whiteInGrass) += nearWhite(img.pixel(x, y), 225);
    // 450 * 225 / 50 = 2025, so more than 2% of the upper half must be near-white.
    QVERIFY2(cloudy > 450 * 225 / 50, qPrintable(QString::number(cloudy)));
    QCOMPARE(whiteInGrass, 0);
}

void TestResources::badges_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("letters");
    QTest::newRow("CD") << ":/morvane/badge-cd.jpg" << 2;
    QTest::newRow("DVD") << ":/morvane/badge-dvd.jpg" << 3;
}

void TestResources::badges() {
    QFETCH(QString, path);
    QFETCH(int, letters);
    const QImage img = decoded(path);
    QCOMPARE(img.size(), QSize(63, 19));
    // Near-white corners outside the ellipse.
    for (QPoint corner : {QPoint(0, 0), QPoint(62, 0), QPoint(0, 18), QPoint(62, 18)})
        QVERIFY2(nearWhite(img.pixel(corner), 235), qPrintable(QColor(img.pixel(corner)).name()));
    // A thin dark-navy outline: walking in from the left edge along the middle
    // row, the first dark pixel comes within a few pixels and is bluish.
    int edge = -1;
    // Only x = 0..7 on the middle row y = 9 is searched, stopping at the first pixel with qGray
    // below 110; finding none fails the check below.
    for (int x = 0; x < 8 && edge < 0; ++x)
        if (qGray(img.pixel(x, 9)) < 110)
            edge = x;
    QVERIFY(edge >= 0);
    const QRgb outline = img.pixel(edge, 9);
    QVERIFY2(qBlue(outline) > qRed(outline) + 20, qPrintable(QColor(outline).name()));
    // Light-blue fill just inside the outline.
    const QRgb fill = img.pixel(edge + 4, 9);
    // The fill sample sits four columns right of the outline pixel, so an outline four or more
    // pixels thick would fail here.
    QVERIFY2(qBlue(fill) > qRed(fill) + 40 && qGray(fill) > 130, qPrintable(QColor(fill).name()));
    // Pale letters in the middle: columns that hold near-white pixels; the
    // three letters of "DVD" cover more columns than the two of "CD".
    int paleColumns = 0;
    // Columns 12–50 and rows 4–14 bound the letter area, and a column counts once however many of
    // its pixels are pale. With two letters the count must fall in 13..25, with three in 19..38.
    for (int x = 12; x < 51; ++x) {
        bool pale = false;
        for (int y = 4; y < 15; ++y)
            pale = pale || nearWhite(img.pixel(x, y), 215);
        paleColumns += pale;
    }
    QVERIFY2(paleColumns > 6 * letters && paleColumns < 13 * letters,
             qPrintable(QString::number(paleColumns)));
}

void TestResources::iconSizes_data() {
    // One row per shipped PNG size; each row loads morvane-<size>.png.
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
}

void TestResources::iconSizes() {
    QFETCH(int, size);
    const QImage icon(QStringLiteral(":/morvane/icons/morvane-%1.png").arg(size));
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    // A round disc: clear corners, an opaque body.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(0, size - 1)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 4)), 255);
    QCOMPARE(qAlpha(icon.pixel(size / 4, size / 2)), 255);
}

void TestResources::iconSourceIsSquareSvg() {
    // An unreadable resource gives an empty document, so readNextStartElement fails.
    QXmlStreamReader xml(resource(QStringLiteral(":/morvane/icons/morvane.svg")));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    const QStringList box =
        xml.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
    QCOMPARE(box.size(), 4);
    QCOMPARE(box[2], box[3]);
    // Reading to the end makes the reader parse the whole document, so hasError also reports
    // malformed content after the root element.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
}

namespace {

// Non-premultiplied ARGB32 lets pixel() report straight colour next to alpha, which nudgedEdges
// and the comparison rows rely on.
QImage programIcon(int size) {
    return QImage(QStringLiteral(":/morvane/icons/morvane-%1.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

// The 32-pixel icon with every semi-transparent pixel's colour moved by
// `levels`, as another CPU's premultiplied-alpha round trip may leave it.
QImage nudgedEdges(int levels) {
    QImage image = programIcon(32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Fully clear and fully opaque pixels are left as they are, so only the antialiased
            // rim changes.
            if (qAlpha(p) == 0 || qAlpha(p) == 255)
                continue;
            // Adds levels unless that passes 255, then subtracts instead, so every channel moves
            // by exactly levels: 250 with levels 10 becomes 240.
            const auto nudge = [levels](int v) {
                return v + levels <= 255 ? v + levels : v - levels;
            };
            image.setPixel(x, y,
                           qRgba(nudge(qRed(p)), nudge(qGreen(p)), nudge(qBlue(p)), qAlpha(p)));
        }
    return image;
}

} // namespace

// The comparison the icon check relies on: it forgives a CPU's rounding and
// nothing more.
void TestResources::iconComparison_data() {
    QTest::addColumn<QImage>("worn");
    QTest::addColumn<bool>("same");
    // Converting to premultiplied and back rounds the colour of semi-transparent pixels, the kind
    // of difference the comparison must accept.
    QImage premultiplied = programIcon(32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage clearCorner = programIcon(32);
    // This row expects a match, so the colour under a pixel of alpha 0 must not matter to the
    // comparison.
    clearCorner.setPixel(0, 0, qRgba(200, 10, 10, 0));
    QImage oneOpaquePixel = programIcon(32);
    const QRgb centre = oneOpaquePixel.pixel(16, 16);
    // XOR with 0x40 moves red by 64 one way or the other, far beyond rounding.
    oneOpaquePixel.setPixel(16, 16, qRgba(qRed(centre) ^ 0x40, qGreen(centre), qBlue(centre), 255));
    QImage blank(32, 32, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    QImage justOverTolerance = programIcon(32);
    // Red moves by 3 toward the middle of the range so it stays within 0–255; the row expects
    // three levels on a single opaque pixel to exceed kPixelTolerance.
    justOverTolerance.setPixel(16, 16,
                               qRgba(qRed(centre) > 127 ? qRed(centre) - 3 : qRed(centre) + 3,
                                     qGreen(centre), qBlue(centre), 255));

    QTest::newRow("the icon itself") << programIcon(32) << true;
    QTest::newRow("premultiplied round trip")
        << premultiplied.convertToFormat(QImage::Format_ARGB32) << true;
    QTest::newRow("edges one level off") << nudgedEdges(1) << true;
    QTest::newRow("another colour under a clear pixel") << clearCorner << true;
    QTest::newRow("edges ten levels off") << nudgedEdges(10) << false;
    QTest::newRow("one pixel three levels off") << justOverTolerance << false;
    QTest::newRow("one pixel of another colour") << oneOpaquePixel << false;
    // A different size, resampled content or a mirror image must all be rejected.
    QTest::newRow("the 48-pixel icon") << programIcon(48) << false;
    QTest::newRow("the 16-pixel icon scaled up")
        << programIcon(16).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) << false;
    QTest::newRow("mirrored") << programIcon(32).mirrored(true, false) << false;
    QTest::newRow("blank") << blank << false;
}

void TestResources::iconComparison() {
    QFETCH(QImage, worn);
    QFETCH(bool, same);
    // A missing reference PNG fails here on size instead of showing up only as a comparison
    // mismatch.
    QCOMPARE(programIcon(32).size(), QSize(32, 32));
    const testsupport::PixelDifference d = testsupport::comparePixels(worn, programIcon(32));
    // The comparison's own description of the difference is printed when the expectation is not
    // met.
    QVERIFY2(d.within(testsupport::kPixelTolerance) == same, qPrintable(d.describe()));
}

void TestResources::everyWindowWearsTheProgramIcon() {
    const QIcon programIcon = QApplication::windowIcon();
    // What window managers draw; launchers take the larger ones from the
    // installed icon theme.
    QCOMPARE(programIcon.availableSizes(),
             QList<QSize>({{16, 16}, {22, 22}, {32, 32}, {48, 48}, {64, 64}}));
    const QImage reference(QStringLiteral(":/morvane/icons/morvane-32.png"));
    QList<QImage> worn;
    // A zero-delay timer fires only once app::run is processing events; it collects each window's
    // 32-pixel icon in the reference's format, then closes Form1, after which run is expected to
    // return 0.
    QTimer::singleShot(0, [&] {
        for (QWidget* form : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                              static_cast<QWidget*>(Form3)})
            worn << form->windowIcon().pixmap(32).toImage().convertToFormat(reference.format());
        Form1->close();
    });
    QCOMPARE(app::run(*toolkit::Application::instance()), 0);
    // Three entries show the timer ran before the event loop ended.
    QCOMPARE(worn.size(), 3);
    for (const QImage& image : worn)
        MORVANE_COMPARE_PIXELS(image, reference, testsupport::kPixelTolerance);
}

MORVANE_TEST_MAIN(TestResources)

#include "tst_resources.moc"
