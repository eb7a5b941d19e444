/*
 * Checks picture::RowResampler, fed one source row at a time, against a slow reference that
 * weights each source pixel by how much of a target pixel it covers. Each data row fills a source
 * with seeded noise, hands the first rowsGiven rows to addRow, calls finish and compares every
 * target pixel with the reference, counting rows never given as white. A second test covers equal
 * sizes, where rows are written straight into the resampler's own target rows.
 */
#include "picture/RowResampler.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cmath>

// Row-by-row area resampling, checked against a brute-force area average:
// every target pixel is the mean of the source area it covers, rows that
// never came count as white.
class TestRowResampler : public QObject {
    Q_OBJECT
private slots:
    void matchesAreaAverage_data();
    void matchesAreaAverage();
    void equalSizesAreCopied();
};

namespace {

// The fixed seed makes every run see the same opaque pixels, so a failure can be reproduced.
QImage noise(QSize size, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

// The overlap of [a0, a1) and [b0, b1).
double overlap(double a0, double a1, double b0, double b1) {
    // Zero when the intervals do not meet, so pixels outside the target's span add nothing.
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Target pixel (tx, ty): the source area it covers, averaged; source rows
// from `rowsGiven` on are white.
QRgb areaAverage(const QImage& source, QSize target, int rowsGiven, int tx, int ty) {
    // One target pixel spans sx by sy source pixels. Example: source width 7 and target width 3
    // give sx ≈ 2.333; tx = 1 covers [2.333, 4.667), so x runs from 2 to 4 with weights 0.667, 1
    // and 0.667, which sum to sx.
    const double sx = double(source.width()) / target.width();
    const double sy = double(source.height()) / target.height();
    double sum[3] = {0, 0, 0};
    // Runs from the floor of the span's start to the ceiling of its end, clipped to the source, so
    // partly covered edge rows and columns count with their fractional weight.
    for (int y = int(ty * sy); y < std::min(source.height(), int(std::ceil((ty + 1) * sy))); ++y) {
        const double wy = overlap(y, y + 1, ty * sy, (ty + 1) * sy);
        for (int x = int(tx * sx); x < std::min(source.width(), int(std::ceil((tx + 1) * sx)));
             ++x) {
            const double w = wy * overlap(x, x + 1, tx * sx, (tx + 1) * sx);
            const QRgb p = y < rowsGiven ? source.pixel(x, y) : qRgb(255, 255, 255);
            sum[0] += w * qRed(p);
            sum[1] += w * qGreen(p);
            sum[2] += w * qBlue(p);
        }
    }
    // The weights of a full span sum to sx times sy, and white stands in for missing rows, so
    // dividing by it gives the mean.
    const double area = sx * sy;
    return qRgb(int(std::lround(sum[0] / area)), int(std::lround(sum[1] / area)),
                int(std::lround(sum[2] / area)));
}

} // namespace

void TestRowResampler::matchesAreaAverage_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("rowsGiven");
    QTest::newRow("halved") << QSize(8, 6) << QSize(4, 3) << 6;
    QTest::newRow("uneven shares") << QSize(7, 5) << QSize(3, 2) << 5;
    QTest::newRow("barely smaller") << QSize(17, 13) << QSize(16, 12) << 13;
    QTest::newRow("one side only") << QSize(30, 9) << QSize(7, 9) << 9;
    QTest::newRow("to one pixel") << QSize(11, 3) << QSize(1, 1) << 3;
    QTest::newRow("tall and thin") << QSize(1, 40) << QSize(1, 6) << 40;
    QTest::newRow("cut short: the rest is white") << QSize(9, 10) << QSize(4, 4) << 5;
    QTest::newRow("no rows at all") << QSize(9, 10) << QSize(4, 4) << 0;
}

void TestRowResampler::matchesAreaAverage() {
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(int, rowsGiven);
    // Example: an 8 by 6 source gives seed 8 * 131 + 6 = 1054, so each size gets its own
    // repeatable noise.
    const QImage input = noise(source, quint32(source.width() * 131 + source.height()));
    picture::RowResampler resampler(source, target);
    QVERIFY(resampler.needsSourceRow() || source == target);
    for (int y = 0; y < rowsGiven; ++y)
        resampler.addRow(reinterpret_cast<const QRgb*>(input.constScanLine(y)));
    const QImage out = resampler.finish();
    QCOMPARE(out.size(), target);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb want = areaAverage(input, target, rowsGiven, x, y);
            const QRgb got = out.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                          std::abs(qBlue(want) - qBlue(got))});
            // One step per channel is allowed for rounding differences between resampler and
            // reference.
            QVERIFY2(d <= 1, qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(got, 8, 16)
                                            .arg(want, 8, 16)));
        }
    }
}

void TestRowResampler::equalSizesAreCopied() {
    const QImage input = noise(QSize(5, 4), 7);
    picture::RowResampler resampler(input.size(), input.size());
    QVERIFY(!resampler.needsSourceRow());
    // Only two of four rows are given, each copied into the resampler's target row whose pointer
    // is then passed to addRow; the other rows must come out white.
    for (int y = 0; y < 2; ++y) {
        std::copy_n(reinterpret_cast<const QRgb*>(input.constScanLine(y)), input.width(),
                    resampler.targetRow(y));
        resampler.addRow(resampler.targetRow(y));
    }
    const QImage out = resampler.finish();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(out.pixel(x, y), y < 2 ? input.pixel(x, y) : qRgb(255, 255, 255));
}

QTEST_APPLESS_MAIN(TestRowResampler)
#include "tst_rowresampler.moc"
