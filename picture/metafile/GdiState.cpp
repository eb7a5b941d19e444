/*
 * Keeps the GDI objects a metafile creates, by index, and turns GDI pens, brushes, monochrome
 * bitmaps, font faces and charset text into their Qt forms. ObjectTable slots are empty
 * (std::monostate) or hold a pen, brush or font. monoDib builds the 1-bit pattern that toQBrush
 * colours later with the text and background colours in effect at use.
 */
#include "picture/metafile/GdiState.h"

#include "picture/FontFaces.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace picture::metafile {

// Fills the first empty slot, else appends while the table is under kMaxObjects; false when it is
// full.
bool ObjectTable::addToFreeSlot(GdiObject object) {
    for (auto& slot : m_objects)
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return true;
        }
    if (m_objects.size() >= kMaxObjects)
        return false;
    m_objects.push_back(std::move(object));
    return true;
}

// Indices at or past kMaxObjects are refused. Any gap below the index is filled with empty slots,
// and an existing object there is replaced.
bool ObjectTable::set(std::size_t index, GdiObject object) {
    if (index >= kMaxObjects)
        return false;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = std::move(object);
    return true;
}

const GdiObject* ObjectTable::get(std::size_t index) const {
    if (index >= m_objects.size() || std::holds_alternative<std::monostate>(m_objects[index]))
        return nullptr;
    return &m_objects[index];
}

// The slot is emptied, not erased, so other indices keep their objects.
void ObjectTable::remove(std::size_t index) {
    if (index < m_objects.size())
        m_objects[index] = std::monostate{};
}

namespace {

constexpr double kWidestPen = (1 << 15) - 1;

} // namespace

QPen toQPen(const GdiPen& gdi, double logicalToDevice) {
    const int style = gdi.style & 0x0F;
    if (style == 5) // PS_NULL
        return QPen(Qt::NoPen);
    QPen pen(gdi.color);
    const double width = gdi.width * logicalToDevice;
    if (width <= 1.0) {
        pen.setWidthF(1.0);
        pen.setCosmetic(true);
    } else {
        // Qt keeps its pens below 2^15 units wide and leaves a wider one at
        // its width of 1: a pen wider than any picture is held there.
        pen.setWidthF(std::min(gdi.width, kWidestPen));
    }
    switch (style) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    // Solid (0) and any other style but 1 to 5 draw solid.
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    // End caps use bits 0x0F00 and joins use bits 0xF000; a zero or unknown value gives round caps
    // or joins.
    switch (gdi.style & 0x0F00) {
    case 0x0100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (gdi.style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return pen;
}

QImage monoDib(QByteArrayView header, QByteArrayView bits) {
    // Needs a 40-byte BITMAPINFOHEADER with 1 bit a pixel at 14, no compression at 16, width 1 to
    // 4096 and height ±1 to 4096. The bitmap's own colour table is not read.
    if (header.size() < 40)
        return {};
    const auto* h = reinterpret_cast<const uchar*>(header.data());
    const qint32 width = qFromLittleEndian<qint32>(h + 4);
    const qint32 height = qFromLittleEndian<qint32>(h + 8);
    if (qFromLittleEndian<quint16>(h + 14) != 1 || qFromLittleEndian<quint32>(h + 16) != 0 ||
        width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096)
        return {};
    const int rows = std::abs(height);
    // Rows pad to 32 bits. Example: width 10 takes (10 + 31) / 32 * 4 = 4 bytes.
    const qsizetype stride = (qsizetype(width) + 31) / 32 * 4;
    if (bits.size() < stride * rows)
        return {};
    QImage image(width, rows, QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A positive height stores rows bottom-up, so data row y goes to image row rows - 1 - y.
    for (int y = 0; y < rows; ++y)
        std::memcpy(image.scanLine(height > 0 ? rows - 1 - y : y), bits.data() + y * stride,
                    std::size_t(std::min<qsizetype>(stride, image.bytesPerLine())));
    return image;
}

QBrush toQBrush(const GdiBrush& gdi, QColor text, QColor background) {
    // Bit value 0 takes the text colour and 1 the background colour.
    if ((gdi.style == 3 || gdi.style == 5) && gdi.pattern.format() == QImage::Format_Mono) {
        QImage pattern = gdi.pattern;
        pattern.setColorTable({text.rgb(), background.rgb()});
        return QBrush(pattern);
    }
    switch (gdi.style) {
    case 1: // BS_NULL
        return QBrush(Qt::NoBrush);
    case 2: { // BS_HATCHED
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::FDiagPattern, Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch values outside 0 to 5 are clamped to the nearest valid one.
        return QBrush(gdi.color, hatches[std::clamp(gdi.hatch, 0, 5)]);
    }
    case 3:
    case 5: // BS_PATTERN, BS_DIBPATTERN
        // A pattern style without a decoded image falls back to solid colour.
        if (!gdi.pattern.isNull())
            return QBrush(gdi.pattern);
        return QBrush(gdi.color);
    default:
        return QBrush(gdi.color);
    }
}

namespace {

bool hasCjk(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Checks UTF-16 units in the CJK radicals to unified ideographs, Hangul syllables,
        // compatibility ideographs and halfwidth and fullwidth forms; characters beyond the BMP
        // are not matched.
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
            (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

} // namespace

QString faceFor(const GdiFont& font) {
    // Only CJK faces are replaced here: a Latin face keeps the record's own
    // weight and goes to fontconfig's substitutes.
    if (const FaceStandIn* standIn = faceStandInWithin(font.face); standIn && standIn->cjk)
        return standIn->families.first();
    // Otherwise a family tied to the font's charset wins when there is one.
    if (QString family = charsetFamily(font.charset); !family.isEmpty())
        return family;
    if (hasCjk(font.face)) // a face named in a CJK script
        return QStringLiteral("Noto Sans CJK JP");
    if (font.face.isEmpty())
        return QStringLiteral("DejaVu Sans");
    return font.face;
}

QString decodeText(QByteArrayView bytes, int charset) {
    QStringDecoder decoder(charsetCodec(charset));
    // When the charset gives no usable decoder, each byte becomes one Latin-1 character.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), bytes.size());
    return decoder.decode(bytes);
}

} // namespace picture::metafile
