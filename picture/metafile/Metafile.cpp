/*
 * Loads EMF or WMF bytes into a Metafile and plays them onto a QPainter. load reads the format's
 * header and throws Error when it does not parse. For WMF, it also measures a frame and rejects
 * any frame that is empty, NaN or huge. Each play saves the painter, then builds a PaintOutput
 * that maps the metafile's frame onto the target. A Playback on that output runs the format's
 * record player. Both are destroyed before the painter is restored. sizeInPixels comes from the
 * EMF header's 96 dpi size, or from the WMF frame scaled by its units per inch.
 */
#include "picture/metafile/Metafile.h"

#include "picture/Picture.h"
#include "picture/metafile/EmfPlayer.h"
#include "picture/metafile/PaintOutput.h"
#include "picture/metafile/Playback.h"
#include "picture/metafile/WmfPlayer.h"

#include <QPainter>

namespace picture {

namespace {

[[noreturn]] void invalid() {
    throw Error(QStringLiteral("Metafile is not valid"));
}

// A transform that maps `from` onto `to`, proportions not kept.
QTransform mapRect(const QRectF& from, const QRectF& to) {
    // QTransform products apply left to right: move from's top-left to the origin, scale by the
    // width and height ratios, then move to target's top-left. Example: from (0,0,200,100) onto
    // (10,10,100,100) scales x by 0.5 and y by 1, so (200,100) lands on (110,110). load keeps WMF
    // frames at least one unit wide and high, so their division is finite.
    return QTransform::fromTranslate(-from.left(), -from.top()) *
           QTransform::fromScale(to.width() / from.width(), to.height() / from.height()) *
           QTransform::fromTranslate(to.left(), to.top());
}

class EmfMetafile final : public Metafile {
public:
    EmfMetafile(QByteArray data, metafile::EmfHeader header)
        : m_data(std::move(data))
        , m_header(header) {}
    Format format() const override { return Format::Emf; }
    QSize sizeInPixels() const override { return m_header.sizeInPixels96.toSize(); }
    void play(QPainter& painter, const QRectF& target) const override {
        painter.save();
        {
            metafile::PaintOutput output(painter, mapRect(m_header.frameDevice, target), target);
            metafile::Playback playback(output);
            metafile::playEmf(m_data, m_header, playback);
        }
        painter.restore();
    }

private:
    QByteArray m_data;
    metafile::EmfHeader m_header;
};

class WmfMetafile final : public Metafile {
public:
    WmfMetafile(QByteArray data, metafile::WmfHeader header, QRectF frame)
        : m_data(std::move(data))
        , m_header(header)
        , m_frame(frame) {}
    Format format() const override { return Format::Wmf; }
    QSize sizeInPixels() const override {
        // With bounds and units per inch, the frame is scaled to 96 dpi: a 1440×720 frame at 1440
        // units per inch gives 96×48. Otherwise each frame unit counts as a pixel. Either way the
        // size is at least 1×1.
        if (m_header.bounds && m_header.unitsPerInch > 0)
            return (m_frame.size() * 96.0 / m_header.unitsPerInch).toSize().expandedTo({1, 1});
        return m_frame.size().toSize().expandedTo({1, 1});
    }
    void play(QPainter& painter, const QRectF& target) const override {
        painter.save();
        {
            metafile::PaintOutput output(painter, mapRect(m_frame, target), target);
            metafile::Playback playback(output);
            metafile::playWmf(m_data, m_header, m_frame, playback);
        }
        painter.restore();
    }

private:
    QByteArray m_data;
    metafile::WmfHeader m_header;
    QRectF m_frame;
};

} // namespace

std::shared_ptr<const Metafile> Metafile::load(const QByteArray& data, Format format) {
    if (format == Format::Emf) {
        metafile::EmfHeader header;
        if (!metafile::readEmfHeader(data, header))
            invalid();
        return std::make_shared<EmfMetafile>(data, header);
    }
    // Any format other than Emf is read as WMF.
    metafile::WmfHeader header;
    if (!metafile::readWmfHeader(data, header))
        invalid();
    const QRectF frame = metafile::wmfFrame(data, header);
    // The negated test also rejects NaN sizes, which fail every comparison.
    if (!(frame.width() >= 1 && frame.height() >= 1) || frame.width() > 1e7 || frame.height() > 1e7)
        invalid(); // nothing to show, or no size to show it at
    return std::make_shared<WmfMetafile>(data, header, frame);
}

} // namespace picture
