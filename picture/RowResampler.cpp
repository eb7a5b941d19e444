/*
 * Builds the target image by box-averaging rows fed top to bottom: each source column is split
 * between the target column it starts in and the next by a fractional share, so addRow first
 * collapses a row across into m_line, then splits it between the current and next target row sums.
 * When a target row's source span is used up, finishTargetRow divides by the covered area, writes
 * the row and moves the next-row sums forward. finish() writes any rows left, counting absent
 * source as white.
 */
#include "picture/RowResampler.h"

#include <algorithm>

namespace picture {

RowResampler::RowResampler(QSize source, QSize target)
    : m_source(source)
    , m_target(target)
    , m_resampling(source != target) {
    m_image = QImage(m_resampling ? target : source, QImage::Format_RGB32);
    if (!m_resampling || m_image.isNull())
        return;
    m_scaleX = double(source.width()) / target.width();
    m_scaleY = double(source.height()) / target.height();
    m_column.resize(size_t(source.width()));
    m_share.resize(size_t(source.width()));
    for (int x = 0; x < source.width(); ++x) {
        // min keeps the column inside the target even if the division rounds up. Example: source
        // width 5, target 2, scale 2.5: x = 2 gives column 0, boundary 2.5, share 0.5, so half
        // goes to column 0 and half to column 1; x = 4 lands in the last column with share 1.
        const int column = std::min(int(x / m_scaleX), target.width() - 1);
        const double boundary = (column + 1) * m_scaleX;
        m_column[size_t(x)] = column;
        m_share[size_t(x)] =
            column == target.width() - 1 ? 1.0f : float(std::clamp(boundary - x, 0.0, 1.0));
    }
    const size_t width = size_t(target.width()) * 3;
    m_line.assign(width + 3, 0.0f); // one spare column for the last share
    m_sums[0].assign(width, 0.0f);
    m_sums[1].assign(width, 0.0f);
}

void RowResampler::addRow(const QRgb* row) {
    // Rows past the source height are ignored, so the counters never run beyond the image.
    if (m_sourceRows >= m_source.height())
        return;
    const int y = m_sourceRows++;
    if (!m_resampling)
        return; // decoded in place
    // Cleared each time because the loop below only adds into it.
    std::fill(m_line.begin(), m_line.end(), 0.0f);
    for (int x = 0; x < m_source.width(); ++x) {
        const QRgb p = row[x];
        const float share = m_share[size_t(x)];
        float* at = m_line.data() + size_t(m_column[size_t(x)]) * 3;
        const float r = float(qRed(p)), g = float(qGreen(p)), b = float(qBlue(p));
        at[0] += share * r;
        at[1] += share * g;
        at[2] += share * b;
        if (share < 1.0f) {
            const float rest = 1.0f - share;
            at[3] += rest * r;
            at[4] += rest * g;
            at[5] += rest * b;
        }
    }
    // This source row falls in the current target row and perhaps the next.
    const double boundary = (m_targetRow + 1) * m_scaleY;
    const bool last = m_targetRow == m_target.height() - 1;
    const float share = last ? 1.0f : float(std::clamp(boundary - y, 0.0, 1.0));
    const size_t width = m_sums[0].size();
    for (size_t i = 0; i < width; ++i) {
        m_sums[0][i] += share * m_line[i];
        if (share < 1.0f)
            m_sums[1][i] += (1.0f - share) * m_line[i];
    }
    m_weight[0] += share;
    m_weight[1] += 1.0f - share;
    // With scaleY 2.5, rows 0 and 1 give share 1 and row 2 gives 0.5 and closes target row 0. Its
    // other half waits in m_sums[1]. The last target row is closed only by finish().
    if (!last && y + 1 >= boundary - 1e-9)
        finishTargetRow();
}

void RowResampler::finishTargetRow() {
    // Source rows that never came count as white.
    const float missing = std::max(0.0f, float(m_scaleY) - m_weight[0]);
    // Missing rows times scaleX columns of 255 per channel. Example: 2 x 2 scale with one row
    // summed adds 510 / 4 = 127.5.
    const float white = 255.0f * missing * float(m_scaleX);
    const float inverseArea = float(1.0 / (m_scaleX * m_scaleY));
    const float offset = white * inverseArea + 0.5f; // 0.5 rounds to nearest
    auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(m_targetRow));
    const std::vector<float>& s = m_sums[0];
    auto channel = [&](float sum) { return std::clamp(int(sum * inverseArea + offset), 0, 255); };
    for (int x = 0; x < m_target.width(); ++x)
        out[x] = qRgb(channel(s[size_t(x) * 3]), channel(s[size_t(x) * 3 + 1]),
                      channel(s[size_t(x) * 3 + 2]));
    // The next row's partial sums become the current row.
    std::swap(m_sums[0], m_sums[1]);
    std::fill(m_sums[1].begin(), m_sums[1].end(), 0.0f);
    m_weight[0] = m_weight[1];
    m_weight[1] = 0;
    ++m_targetRow;
}

QImage RowResampler::finish() {
    if (m_image.isNull())
        return m_image;
    if (!m_resampling) {
        for (int y = m_sourceRows; y < m_image.height(); ++y)
            std::fill_n(targetRow(y), m_image.width(), qRgb(255, 255, 255));
        return std::move(m_image);
    }
    // Also writes target rows that received no source row, which come out white.
    while (m_targetRow < m_target.height())
        finishTargetRow();
    return std::move(m_image);
}

} // namespace picture
