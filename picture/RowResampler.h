#pragma once

#include <QImage>
#include <QSize>
#include <vector>

namespace picture {

// Builds a 32-bit opaque image of `target` size from rows of a larger (or
// equal) `source` picture given one at a time from the top, averaging each
// target pixel over the source area it covers. Only the target image and two
// rows of sums are held, never the source picture. When the sizes are equal,
// the rows are written straight into the image (targetRow()).
class RowResampler {
public:
    RowResampler(QSize source, QSize target);

    // The image being built; null when it could not be allocated.
    const QImage& image() const { return m_image; }
    // True when rows must be passed to addRow() from a buffer of their own;
    // false when they are decoded straight into targetRow().
    bool needsSourceRow() const { return m_resampling; }
    // The image row a source row of equal size is decoded into.
    QRgb* targetRow(int y) { return reinterpret_cast<QRgb*>(m_image.scanLine(y)); }

    // The next source row (source().width() pixels, alpha ignored).
    void addRow(const QRgb* row);
    // The finished image; what no source row reached is white.
    QImage finish();

private:
    void finishTargetRow();

    QSize m_source;
    QSize m_target;
    QImage m_image;
    bool m_resampling = false;
    int m_sourceRows = 0; // source rows added so far
    int m_targetRow = 0;  // the target row being summed in m_sums[0]
    double m_scaleX = 1;
    double m_scaleY = 1;
    // Per source column: the target column it starts in and the share of it
    // that falls there (the rest falls in the next column).
    std::vector<int> m_column;
    std::vector<float> m_share;
    std::vector<float> m_line;    // one source row summed per target column (RGB)
    std::vector<float> m_sums[2]; // the current and the next target row (RGB)
    float m_weight[2] = {0, 0};   // source rows summed into each, in rows
};

} // namespace picture
