#pragma once

// Comparing rendered pictures across machines. Qt's raster engine takes
// different SIMD paths on different CPUs (SSE2, AVX2, AVX-512), and they round
// anti-aliasing, smooth scaling and the premultiplied-alpha round trip
// differently by a level or two. Rendered pixels are therefore compared with a
// small per-channel tolerance, never exactly.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

// How two pictures differ. Pixels are compared premultiplied, as they show:
// a fully transparent pixel is the same whatever colour it carries.
struct PixelDifference {
    QSize actualSize;
    QSize expectedSize;
    int worst = 0;     // the largest difference of one channel, 0..255
    QPoint worstAt;    // where it is (first such pixel)
    int differing = 0; // pixels with any channel different at all

    bool sameSize() const { return actualSize == expectedSize; }
    bool within(int tolerance) const { return sameSize() && worst <= tolerance; }

    QString describe() const {
        if (!sameSize())
            return QStringLiteral("size %1x%2, expected %3x%4")
                .arg(actualSize.width())
                .arg(actualSize.height())
                .arg(expectedSize.width())
                .arg(expectedSize.height());
        return QStringLiteral("worst channel difference %1 at (%2, %3); %4 pixels differ")
            .arg(worst)
            .arg(worstAt.x())
            .arg(worstAt.y())
            .arg(differing);
    }
};

inline PixelDifference comparePixels(const QImage& actual, const QImage& expected) {
    PixelDifference d;
    d.actualSize = actual.size();
    d.expectedSize = expected.size();
    if (!d.sameSize())
        return d;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* le = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = la[x], pe = le[x];
            const int diff =
                std::max({std::abs(qAlpha(pa) - qAlpha(pe)), std::abs(qRed(pa) - qRed(pe)),
                          std::abs(qGreen(pa) - qGreen(pe)), std::abs(qBlue(pa) - qBlue(pe))});
            if (diff == 0)
                continue;
            ++d.differing;
            if (diff > d.worst) {
                d.worst = diff;
                d.worstAt = QPoint(x, y);
            }
        }
    }
    return d;
}

// What rounding on another CPU may change in one channel.
inline constexpr int kPixelTolerance = 2;

} // namespace testsupport

// Fails the test, with the worst difference, unless `actual` has the size of
// `expected` and every channel of every pixel within `tolerance` of it.
#define MORVANE_COMPARE_PIXELS(actual, expected, tolerance)                                        \
    do {                                                                                           \
        const testsupport::PixelDifference morvaneDifference_ =                                    \
            testsupport::comparePixels((actual), (expected));                                      \
        QVERIFY2(morvaneDifference_.within(tolerance), qPrintable(morvaneDifference_.describe())); \
    } while (false)
