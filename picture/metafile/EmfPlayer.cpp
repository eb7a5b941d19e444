/*
 * Plays Enhanced Metafile records onto a Playback. readEmfHeader first checks the header and the
 * chain of record sizes, then works out the device frame and the 96-dpi size. playEmf then walks
 * the records, skips those the libUEMF checker rejects, and passes each one to playRecord.
 * playRecord offers it to one family of handlers after another until one claims it. Each handler
 * reads fields at fixed offsets from the record start, turns them into points, rectangles,
 * regions, images or text, and calls Playback's state, object table, path, clip and drawing
 * functions.
 */
#include "picture/metafile/EmfPlayer.h"

#include "picture/BmpDecoder.h"
#include "picture/Picture.h"
#include "picture/metafile/Logging.h"
#include "picture/metafile/Playback.h"
#include "picture/metafile/RecordReader.h"
#include "picture/metafile/Records.h"

#include <QRegion>
#include <algorithm>
#include <cmath>
#include <uemf_safe.h>

namespace picture::metafile {

namespace {

// Compared with the u32 at offset 40 of the first record.
constexpr quint32 kSignature = 0x464D4520; // " EMF"
// Caps point counts, polygon counts and rectangle counts. At 8 bytes a point, 2^22 points come to
// 32 MiB, so the size products stay well inside qsizetype before the range checks.
constexpr qsizetype kMaxPoints = 1 << 22;
// Regions of up to this many rectangles are drawn from their outline.
constexpr quint32 kMaxOutlinedRects = 256;

// The four i32 are left, top, right and bottom, taken as two corner points; callers normalize when
// they need to.
QRectF rectL(const RecordReader& r, qsizetype at) {
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

QPointF pointL(const RecordReader& r, qsizetype at) {
    return QPointF(r.i32(at), r.i32(at + 4));
}

// Reads count points, each 4 bytes (two i16) when small and 8 bytes (two i32) otherwise. When the
// count is over the cap or the bytes do not all fit, the polygon comes back empty rather than
// partial. Example: count 3, small, needs 12 bytes at `at`.
QPolygonF points(const RecordReader& r, qsizetype at, quint32 count, bool small) {
    QPolygonF poly;
    const qsizetype step = small ? 4 : 8;
    if (count > kMaxPoints || !r.has(at, qsizetype(count) * step))
        return poly;
    poly.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype p = at + i * step;
        poly << (small ? QPointF(r.i16(p), r.i16(p + 2)) : QPointF(r.i32(p), r.i32(p + 4)));
    }
    return poly;
}

// Layout: polygon count at 24, total point count at 28, one u32 point count per polygon from 32,
// then the points of all polygons in order. Example: counts 3 and 4 with 32-bit points start the
// first polygon at 40 and the second at 40 + 3 * 8 = 64.
QList<QPolygonF> polyPoints(const RecordReader& r, bool small) {
    QList<QPolygonF> result;
    const quint32 polys = r.u32(24);
    const quint32 total = r.u32(28);
    if (polys > kMaxPoints || total > kMaxPoints || !r.has(32, qsizetype(polys) * 4))
        return result;
    qsizetype at = 32 + qsizetype(polys) * 4;
    // A 64-bit sum cannot wrap when many u32 counts are added.
    quint64 used = 0;
    for (quint32 i = 0; i < polys; ++i) {
        const quint32 n = r.u32(32 + i * 4);
        used += n;
        // Once the counts add up past the stated total, the polygons read so far are returned.
        if (used > total)
            return result;
        // A polygon whose points do not fit is added empty, and the offset still moves past its
        // stated size.
        result << points(r, at, n, small);
        at += qsizetype(n) * (small ? 4 : 8);
    }
    return result;
}

// A DIB stored in a record at the given offsets.
QImage recordDib(const RecordReader& r, quint32 offBmi, quint32 cbBmi, quint32 offBits,
                 quint32 cbBits) {
    // A zero header size, or a header or bits range that leaves the record, gives a null image.
    // Decoding errors also end as a null image, so one bad bitmap only drops its own record.
    if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    try {
        return decodeDib(r.bytes(offBmi, cbBmi), r.bytes(offBits, cbBits));
    } catch (const picture::Error&) {
        return {};
    }
}

// A stock object by its index (without U_STOCK_OBJECT).
GdiObject stockObject(quint32 index) {
    // Callers strip the stock flag; putting it back lets the index match the library's stock
    // constants. kDcBrush plays as the white brush and kDcPen as the black pen.
    switch (index | U_STOCK_OBJECT) {
    case U_WHITE_BRUSH:
    case kDcBrush:
        return GdiBrush{U_BS_SOLID, Qt::white, 0, {}};
    case U_LTGRAY_BRUSH:
        return GdiBrush{U_BS_SOLID, QColor(192, 192, 192), 0, {}};
    case U_GRAY_BRUSH:
        return GdiBrush{U_BS_SOLID, QColor(128, 128, 128), 0, {}};
    case U_DKGRAY_BRUSH:
        return GdiBrush{U_BS_SOLID, QColor(64, 64, 64), 0, {}};
    case U_BLACK_BRUSH:
        return GdiBrush{U_BS_SOLID, Qt::black, 0, {}};
    case U_NULL_BRUSH:
        return GdiBrush{U_BS_NULL, Qt::white, 0, {}};
    case U_WHITE_PEN:
        return GdiPen{U_PS_SOLID, 0, Qt::white};
    case U_BLACK_PEN:
    case kDcPen:
        return GdiPen{U_PS_SOLID, 0, Qt::black};
    case U_NULL_PEN:
        return GdiPen{U_PS_NULL, 0, Qt::black};
    // The default palette gives an empty object.
    case U_DEFAULT_PALETTE:
        return {};
    // Every other index, the stock fonts and unknown indices alike, gives a font of height -12 in
    // DejaVu Sans.
    default: {
        GdiFont f;
        f.height = -12;
        f.face = QStringLiteral("DejaVu Sans");
        return f;
    }
    }
}

// The records whose layout libUEMF checks and whose check we use.
bool checkedByLibrary(quint32 type) {
    // Only types from POLYBEZIER to GRADIENTFILL are sent to U_emf_record_safe. The header, EOF
    // and the types listed here are not, and their own readers bound their fields.
    switch (type) {
    case U_EMR_COMMENT:     // any contents
    case U_EMR_EXTTEXTOUTA: // text: see playEmf
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW:
    case U_EMR_SMALLTEXTOUT:
    case U_EMR_UNDEF69: // not known to the checker
    case U_EMR_GLSRECORD:
    case U_EMR_GLSBOUNDEDRECORD:
    case U_EMR_DRAWESCAPE:
    case U_EMR_EXTESCAPE:
    case U_EMR_UNDEF107:
    case U_EMR_FORCEUFIMAPPING:
    case U_EMR_NAMEDESCAPE:
    case U_EMR_COLORCORRECTPALETTE:
    case U_EMR_SETICMPROFILEA:
    case U_EMR_SETICMPROFILEW:
    case U_EMR_UNDEF117:
        return false;
    default:
        return type >= U_EMR_POLYBEZIER && type <= U_EMR_GRADIENTFILL;
    }
}

// The brush an index names: a stock brush, or one from the table.
std::optional<QBrush> brushAt(const Playback& pb, quint32 index) {
    // The stock flag is the index's high bit. A stock brush is built into a local, and o points to
    // it only while this call converts it.
    const bool isStock = index & U_STOCK_OBJECT;
    const GdiObject stock = isStock ? stockObject(index & ~U_STOCK_OBJECT) : GdiObject{};
    const GdiObject* o = isStock ? &stock : pb.objects.get(index);
    const auto* brush = o ? std::get_if<GdiBrush>(o) : nullptr;
    // An empty slot, or a pen or font at the index, gives no brush, and the caller skips its
    // record.
    if (!brush)
        return std::nullopt;
    // The text and background colours in effect now tint a monochrome pattern.
    return toQBrush(*brush, pb.state.textColor, pb.state.bkColor);
}

// An index with no object in the table leaves the current selection as it is.
void select(Playback& pb, quint32 index) {
    if (index & U_STOCK_OBJECT)
        pb.select(stockObject(index & ~U_STOCK_OBJECT));
    else if (const GdiObject* o = pb.objects.get(index))
        pb.select(*o);
}

// A region of many rectangles merged as a QRegion; outlining some
// thousands as a path took minutes.
QRegion manyRects(const RecordReader& r, qsizetype at, quint32 count) {
    // Coordinates are clamped to ±2^28 so that widths and the frame shifts in regionPath (at most
    // 2^20) stay inside int.
    constexpr int kLimit = 1 << 28;
    const auto clamped = [&](qsizetype p) { return std::clamp(r.i32(p), -kLimit, kLimit); };
    QList<QRect> rects;
    rects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype p = at + qsizetype(i) * 16;
        const QRect rect =
            QRect(QPoint(clamped(p), clamped(p + 4)), QPoint(clamped(p + 8), clamped(p + 12)))
                .normalized();
        // QRect from two points includes both ends, so RGNDATA's exclusive right and bottom make
        // the rectangle one pixel too wide and tall. Example: 0,0,10,10 gives width 11, kept and
        // shrunk to 10. Left equal to right gives width 1 and is dropped as empty.
        if (rect.width() > 1 && rect.height() > 1)
            rects << rect.adjusted(0, 0, -1, -1); // right and bottom edges are outside
    }
    // United pairwise, level by level: adding them one by one is quadratic
    // for rectangles that are not banded.
    std::vector<QRegion> level(rects.begin(), rects.end());
    // Example: 5 regions become 3, then 2, then 1, so each rectangle goes through about log2(n)
    // unions.
    while (level.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(level.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(level[i].united(level[i + 1]));
        if (level.size() % 2)
            next.push_back(level.back());
        level = std::move(next);
    }
    // No rectangle left gives an empty region.
    return level.empty() ? QRegion() : level.front();
}

// The region at `at` (RGNDATA), as an outline or, with a frame `width` by
// `height` given, the frame inside its edge. Frames are always worked out
// on the region: stroking the outline and intersecting it with itself took
// seconds for a few hundred rectangles and a wide frame.
QPainterPath regionPath(const RecordReader& r, qsizetype at, quint32 size,
                        std::optional<QSize> frame = std::nullopt) {
    // RGNDATA is a 32-byte header with the rectangle count at +8, followed by 16-byte rectangles.
    // A header that does not fit, a stated size under 32, or a count over the cap or past the
    // record gives an empty path.
    QPainterPath path;
    if (!r.has(at, 32) || size < 32)
        return path;
    const quint32 count = r.u32(at + 8);
    if (count > kMaxPoints || !r.has(at + 32, qsizetype(count) * 16))
        return path;
    // Framed regions and large ones go through QRegion; up to kMaxOutlinedRects rectangles without
    // a frame become an outline path.
    if (count > kMaxOutlinedRects || frame) {
        QRegion region = manyRects(r, at + 32, count);
        if (frame) { // less the region shrunk by the frame's width and height
            const int w = frame->width(), h = frame->height();
            // A pixel stays in the interior only when the pixels w to each side and h above and
            // below are all in the region; removing that interior leaves bands w wide at the sides
            // and h tall at top and bottom. Example: a 10 by 10 square with w = h = 2 keeps
            // columns 2 to 7 and rows 2 to 7 inside, leaving a 64-pixel frame.
            region -= region & region.translated(w, 0) & region.translated(-w, 0) &
                      region.translated(0, h) & region.translated(0, -h);
        }
        path.addRegion(region);
        return path;
    }
    for (quint32 i = 0; i < count; ++i)
        path.addRect(rectL(r, at + 32 + i * 16).normalized());
    // simplified() merges overlapping rectangles into one outline, so odd-even filling does not
    // cut holes where they overlap.
    return path.simplified();
}

// textAt is the start of an EMRTEXT: reference point at +0, character count +8, string offset +12,
// options +16, rectangle +20, advance offset +36. Both offsets count from the record start.
// Advances are appended to dx, which callers pass empty. If the advance offset is zero or its
// array does not fit, dx stays empty.
QString emfText(const RecordReader& r, qsizetype textAt, bool wide, int charset,
                QList<double>& dx) {
    const quint32 chars = r.u32(textAt + 8);
    const quint32 offString = r.u32(textAt + 12);
    const quint32 offDx = r.u32(textAt + 36);
    // More than 65536 characters gives empty text.
    if (chars > 65536)
        return {};
    QString text;
    if (wide) {
        const QByteArrayView b = r.bytes(offString, qsizetype(chars) * 2);
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
    } else {
        // Bytes decode through the current font's charset, so the text can be shorter than chars
        // when a multibyte charset joins bytes.
        text = decodeText(r.bytes(offString, chars), charset);
    }
    if (offDx && r.has(offDx, qsizetype(chars) * 4)) {
        for (quint32 i = 0; i < chars; ++i)
            dx << r.i32(offDx + i * 4);
        // Two values a character when ETO_PDY is set; keep the x advances.
        if (r.u32(textAt + 16) & U_ETO_PDY && r.has(offDx, qsizetype(chars) * 8)) {
            dx.clear();
            for (quint32 i = 0; i < chars; ++i)
                dx << r.i32(offDx + i * 8);
        }
    }
    // dx only shrinks here, to the text length; a dx shorter than the text is left as it is for
    // playText to drop.
    if (text.size() != dx.size())
        dx.resize(std::min(dx.size(), text.size()));
    return text;
}

// Opaque fill and clipping share the one rectangle at +20 and are set only by their option bits.
void playText(Playback& pb, const RecordReader& r, qsizetype textAt, bool wide) {
    QList<double> dx;
    const QString text = emfText(r, textAt, wide, pb.state.font.charset, dx);
    const quint32 options = r.u32(textAt + 16);
    std::optional<QRectF> opaque, clip;
    if (options & U_ETO_OPAQUE)
        opaque = rectL(r, textAt + 20);
    if (options & U_ETO_CLIPPED)
        clip = rectL(r, textAt + 20);
    // Playback gets either one advance per character or none.
    if (dx.size() != text.size())
        dx.clear();
    pb.text(pointL(r, textAt), text, dx, false, opaque, clip);
}

} // namespace

// Accepts only data of at least 88 bytes whose first record is type 1 with the signature at offset
// 40 and a header size that is a multiple of 4, at least 88 and inside the data.
bool readEmfHeader(QByteArrayView data, EmfHeader& header) {
    const RecordReader r(data);
    if (data.size() < 88 || r.u32(0) != 1 || r.u32(40) != kSignature)
        return false;
    const quint32 headerSize = r.u32(4);
    if (headerSize < 88 || headerSize > quint32(data.size()) || headerSize % 4)
        return false;
    // Every record lies inside the file; the last is EMR_EOF.
    qsizetype at = 0;
    bool ended = false;
    // Each record must be at least 8 bytes, a multiple of 4, and inside the data. The walk stops
    // at EOF, so bytes after EOF are allowed. Without EOF the records must end exactly at the
    // data's end; a tail under 8 bytes fails.
    while (at + 8 <= data.size()) {
        const quint32 type = r.u32(at);
        const quint32 size = r.u32(at + 4);
        if (size < 8 || size % 4 || size > quint32(data.size() - at))
            return false;
        at += size;
        if (type == U_EMR_EOF) {
            ended = true;
            break;
        }
    }
    if (!ended && at != data.size())
        return false;

    // The reference device's size in pixels at 72 and in millimetres at 80 give pixels per mm.
    // Example: 1920 by 1080 over 508 by 285.75 mm is about 3.78 each way.
    const QSizeF device(r.i32(72), r.i32(76));
    const QSizeF mm(r.i32(80), r.i32(84));
    if (device.width() <= 0 || device.height() <= 0 || mm.width() <= 0 || mm.height() <= 0)
        return false;
    header.devicePerMm = QSizeF(device.width() / mm.width(), device.height() / mm.height());
    // Hundredths of a millimetre times pixels per mm over 100. Example: 2540 at 3.78 per mm is 96
    // pixels.
    const QRectF frame = rectL(r, 24).normalized(); // .01 mm
    QRectF deviceFrame(frame.left() * header.devicePerMm.width() / 100,
                       frame.top() * header.devicePerMm.height() / 100,
                       frame.width() * header.devicePerMm.width() / 100,
                       frame.height() * header.devicePerMm.height() / 100);
    // The bounds, in reference-device pixels, where the frame is empty or
    // lies mostly off the drawing (some writers state a frame of the right
    // size at the wrong place).
    const QRectF bounds = rectL(r, 8).adjusted(0, 0, 1, 1);
    const auto area = [](const QRectF& a) { return a.width() * a.height(); };
    // Example: a 100 by 100 frame at 0,0 and 100 by 100 bounds at 80,0 share 2000, less than half
    // of 10000, so the bounds are used.
    if (deviceFrame.width() < 1 || deviceFrame.height() < 1 ||
        (bounds.width() >= 1 && bounds.height() >= 1 &&
         area(bounds.intersected(deviceFrame)) < std::min(area(bounds), area(deviceFrame)) / 2))
        deviceFrame = bounds;
    // If even the chosen rectangle is under 1 pixel or over 1e7 pixels either way, the file is
    // refused.
    if (deviceFrame.width() < 1 || deviceFrame.height() < 1 || deviceFrame.width() > 1e7 ||
        deviceFrame.height() > 1e7)
        return false;
    header.frameDevice = deviceFrame;
    // Hundredths of a mm to mm, to inches, at 96 per inch. Example: 2540 becomes 96. A frame under
    // one such pixel falls back to the device frame's size.
    header.sizeInPixels96 =
        QSizeF(frame.width() / 100 / 25.4 * 96, frame.height() / 100 / 25.4 * 96);
    if (header.sizeInPixels96.width() < 1 || header.sizeInPixels96.height() < 1)
        header.sizeInPixels96 = deviceFrame.size();
    return true;
}

namespace {

// Modes, colours, the mapping, the world transform and the saved states.
bool playState(const RecordReader& r, quint32 type, const EmfHeader& header, Playback& pb) {
    // Returns true only for the types it handles, which playRecord relies on to stop looking.
    switch (type) {
    case U_EMR_SETWINDOWEXTEX:
        pb.state.windowExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SETWINDOWORGEX:
        pb.state.windowOrg = pointL(r, 8);
        break;
    case U_EMR_SETVIEWPORTEXTEX:
        pb.state.viewportExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SETVIEWPORTORGEX:
        pb.state.viewportOrg = pointL(r, 8);
        break;
    case U_EMR_SETMAPMODE: {
        pb.state.mapMode = int(r.u32(8));
        // Millimetres a logical unit, by mapping mode.
        const double units[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
        const QSizeF dpm = header.devicePerMm;
        // The scale is millimetres a unit times device pixels a millimetre, with y negated so y
        // grows upward. Example: HIMETRIC at 3.78 per mm is 0.0378 and -0.0378. Other modes leave
        // the page scale as it was.
        if (pb.state.mapMode >= U_MM_LOMETRIC && pb.state.mapMode <= U_MM_TWIPS)
            pb.setPageScale(units[pb.state.mapMode] * dpm.width(),
                            -units[pb.state.mapMode] * dpm.height());
        break;
    }
    case U_EMR_SETBKMODE:
        pb.state.bkMode = int(r.u32(8));
        break;
    case U_EMR_SETPOLYFILLMODE:
        pb.state.polyFillMode = int(r.u32(8));
        break;
    case U_EMR_SETROP2:
        pb.state.rop2 = int(r.u32(8));
        break;
    case U_EMR_SETTEXTALIGN:
        pb.state.textAlign = int(r.u32(8));
        break;
    case U_EMR_SETTEXTCOLOR:
        pb.state.textColor = Playback::colorRef(r.u32(8));
        break;
    case U_EMR_SETBKCOLOR:
        pb.state.bkColor = Playback::colorRef(r.u32(8));
        break;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        // Numerators at 8 and 16, denominators at 12 and 20; a zero denominator leaves the extent
        // unchanged. Example: width 1000 scaled by 1/2 becomes 500.
        const double xd = r.i32(12), yd = r.i32(20);
        if (xd == 0 || yd == 0)
            break;
        QSizeF& ext = type == U_EMR_SCALEVIEWPORTEXTEX ? pb.state.viewportExt : pb.state.windowExt;
        ext = QSizeF(ext.width() * r.i32(8) / xd, ext.height() * r.i32(16) / yd);
        break;
    }
    case U_EMR_SAVEDC:
        pb.saveDC();
        break;
    case U_EMR_RESTOREDC:
        pb.restoreDC(r.i32(8));
        break;
    case U_EMR_SETARCDIRECTION:
        pb.clockwiseArcs = r.u32(8) == U_AD_CLOCKWISE;
        break;
    default:
        return false;
    }
    return true;
}

// Checks all nine entries, including the perspective ones.
bool finite(const QTransform& t) {
    for (double v :
         {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        if (!std::isfinite(v))
            return false;
    return true;
}

bool playWorldTransform(const RecordReader& r, quint32 type, Playback& pb) {
    if (type != U_EMR_SETWORLDTRANSFORM && type != U_EMR_MODIFYWORLDTRANSFORM)
        return false;
    // The XFORM's six floats at 8 to 31 are eM11, eM12, eM21, eM22, eDx, eDy, which is
    // QTransform's argument order.
    const QTransform xf(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
    // SETWORLDTRANSFORM has no mode field, so it always takes the set path.
    const quint32 mode = type == U_EMR_SETWORLDTRANSFORM ? kMwtSet : r.u32(32);
    // The identity mode resets before the matrix is looked at, so even a non-finite matrix does
    // not stop it.
    if (mode == U_MWT_IDENTITY) {
        pb.state.world = QTransform();
        return true;
    }
    // A transform with a NaN or an infinity, given or made by the product,
    // maps nothing anywhere: the record changes nothing.
    if (!finite(xf) || (!xf.isInvertible() && type == U_EMR_SETWORLDTRANSFORM))
        return true;
    QTransform world = pb.state.world;
    // With Qt's row vectors, xf * world applies xf first, then the current transform. An unknown
    // mode leaves the transform unchanged but still counts as played.
    if (mode == U_MWT_LEFTMULTIPLY)
        world = xf * world;
    else if (mode == U_MWT_RIGHTMULTIPLY)
        world = world * xf;
    else if (mode == kMwtSet)
        world = xf;
    if (finite(world))
        pb.state.world = world;
    return true;
}

// The LOGFONTW starts at 12, after the object index at 8; orientation at 24 is not read.
GdiFont logFont(const RecordReader& r) {
    GdiFont f;
    f.height = r.i32(12);
    f.width = r.i32(16);
    f.escapement = r.i32(20);
    f.weight = r.i32(28);
    f.italic = r.u8(32);
    f.underline = r.u8(33);
    f.strikeOut = r.u8(34);
    f.charset = r.u8(35);
    // The face is 32 UTF-16 units; it ends at the first NUL, or keeps all 32 when there is none.
    const QByteArrayView face = r.bytes(40, 64);
    f.face = QString::fromUtf16(reinterpret_cast<const char16_t*>(face.data()), face.size() / 2);
    f.face.truncate(f.face.indexOf(QChar(0)) < 0 ? f.face.size() : f.face.indexOf(QChar(0)));
    return f;
}

// Offsets 16 to 28 are the header offset and size and the bits offset and size. A monochrome brush
// first becomes a 1-bit image that toQBrush later colours. When that fails, and for DIB pattern
// brushes, the full DIB decoder is used. When both fail, the brush becomes solid black.
GdiBrush patternBrush(const RecordReader& r, quint32 type) {
    GdiBrush brush{U_BS_DIBPATTERN, Qt::black, 0, {}};
    if (type == U_EMR_CREATEMONOBRUSH) // drawn in the text and background colours
        brush.pattern = monoDib(r.bytes(r.u32(16), r.u32(20)), r.bytes(r.u32(24), r.u32(28)));
    if (brush.pattern.isNull())
        brush.pattern = recordDib(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28));
    if (brush.pattern.isNull())
        brush.style = U_BS_SOLID;
    return brush;
}

// Creating, selecting and deleting pens, brushes and fonts.
bool playObject(const RecordReader& r, quint32 type, Playback& pb) {
    // Objects whose index is at or beyond the table's limit are dropped, since ObjectTable::set
    // refuses them.
    switch (type) {
    case U_EMR_SELECTOBJECT:
        select(pb, r.u32(8));
        break;
    case U_EMR_DELETEOBJECT:
        pb.objects.remove(r.u32(8));
        break;
    case U_EMR_CREATEPEN:
        pb.objects.set(r.u32(8),
                       GdiPen{int(r.u32(12)), double(r.i32(16)), Playback::colorRef(r.u32(24))});
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        pb.objects.set(r.u32(8),
                       GdiBrush{int(r.u32(12)), Playback::colorRef(r.u32(16)), int(r.u32(20)), {}});
        break;
    case U_EMR_EXTCREATEPEN: {
        // After the four bitmap fields at 12 to 27 come the style at 28, width at 32, brush style
        // at 36 and colour at 40.
        GdiPen pen{int(r.u32(28)), double(r.u32(32)), Playback::colorRef(r.u32(40))};
        if (r.u32(36) == U_BS_NULL) // nothing to draw with
            pen.style = U_PS_NULL;
        pb.objects.set(r.u32(8), pen);
        break;
    }
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        pb.objects.set(r.u32(8), patternBrush(r, type));
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        pb.objects.set(r.u32(8), logFont(r));
        break;
    default:
        return false;
    }
    return true;
}

// Polylines, polygons and Bézier curves, with 32- or 16-bit points.
bool playPoly(const RecordReader& r, quint32 type, Playback& pb) {
    // The seven 16-bit record types are numbered consecutively from POLYBEZIER16 to POLYPOLYGON16.
    const bool small = type >= U_EMR_POLYBEZIER16 && type <= U_EMR_POLYPOLYGON16;
    // Bounds fill 8 to 23, so the count is at 24 and the points start at 28.
    const auto list = [&] { return points(r, 28, r.u32(24), small); };
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
        pb.polyBezier(list(), false);
        break;
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
        pb.polygon(list());
        break;
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
        pb.polyline(list());
        break;
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16:
        // The flag is true only for the TO variant.
        pb.polyBezier(list(), true);
        break;
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
        pb.polylineTo(list());
        break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYLINE16:
        pb.polyPolyline(polyPoints(r, small));
        break;
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYGON16:
        pb.polyPolygon(polyPoints(r, small));
        break;
    default:
        return false;
    }
    return true;
}

// Lines, rectangles, ellipses, arcs and single pixels.
bool playShape(const RecordReader& r, quint32 type, Playback& pb) {
    using Kind = Playback::ArcKind;
    switch (type) {
    case U_EMR_MOVETOEX:
        pb.moveTo(pointL(r, 8));
        break;
    case U_EMR_LINETO:
        pb.lineTo(pointL(r, 8));
        break;
    case U_EMR_ANGLEARC:
        // Centre at 8, radius at 16, start and sweep angles as floats at 20 and 24.
        pb.angleArc(pointL(r, 8), r.u32(16), r.f32(20), r.f32(24));
        break;
    case U_EMR_ELLIPSE:
        pb.ellipse(rectL(r, 8));
        break;
    case U_EMR_RECTANGLE:
        pb.rectangle(rectL(r, 8));
        break;
    case U_EMR_ROUNDRECT:
        pb.roundRect(rectL(r, 8), QSizeF(r.i32(24), r.i32(28)));
        break;
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        const Kind kind = type == U_EMR_ARC     ? Kind::Arc
                          : type == U_EMR_CHORD ? Kind::Chord
                          : type == U_EMR_PIE   ? Kind::Pie
                                                : Kind::ArcTo;
        // Bounding box at 8, start point at 24, end point at 32.
        pb.arc(rectL(r, 8), pointL(r, 24), pointL(r, 32), kind);
        break;
    }
    case U_EMR_SETPIXELV: {
        QPainterPath dot;
        // One logical unit square, so the dot grows with the mapping.
        dot.addRect(QRectF(pointL(r, 8), QSizeF(1, 1)));
        pb.fillRegion(dot, QBrush(Playback::colorRef(r.u32(16))));
        break;
    }
    default:
        return false;
    }
    return true;
}

bool playPath(quint32 type, Playback& pb) {
    switch (type) {
    case U_EMR_BEGINPATH:
        pb.beginPath();
        break;
    case U_EMR_ENDPATH:
        pb.endPath();
        break;
    case U_EMR_CLOSEFIGURE:
        pb.closeFigure();
        break;
    case U_EMR_FILLPATH:
        pb.fillPath();
        break;
    case U_EMR_STROKEANDFILLPATH:
        pb.strokeAndFillPath();
        break;
    case U_EMR_STROKEPATH:
        pb.strokePath();
        break;
    case U_EMR_ABORTPATH:
        pb.abortPath();
        break;
    default:
        return false;
    }
    return true;
}

bool playClip(const RecordReader& r, quint32 type, Playback& pb) {
    switch (type) {
    case U_EMR_EXCLUDECLIPRECT:
        pb.excludeClip(rectL(r, 8));
        break;
    case U_EMR_INTERSECTCLIPRECT:
        pb.intersectClip(rectL(r, 8));
        break;
    case U_EMR_SELECTCLIPPATH:
        pb.selectClipPath(int(r.u32(8)));
        break;
    case U_EMR_EXTSELECTCLIPRGN: {
        const quint32 mode = r.u32(12);
        // A zero region size only resets the clip in copy mode; with any other mode the record
        // does nothing.
        if (r.u32(8) == 0) {
            if (mode == U_RGN_COPY)
                pb.resetClip();
            break;
        }
        pb.selectClipRegion(regionPath(r, 16, r.u32(8)), int(mode)); // device units
        break;
    }
    default:
        return false;
    }
    return true;
}

// Regions filled, framed, inverted or painted; in logical units.
bool playRegion(const RecordReader& r, quint32 type, Playback& pb) {
    switch (type) {
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN: {
        // FILLRGN and FRAMERGN have bounds at 8, region size at 24 and brush index at 28. FRAMERGN
        // then adds the frame width and height at 32 and 36, which moves its region to 40.
        const std::optional<QBrush> brush = brushAt(pb, r.u32(28));
        if (!brush)
            break;
        std::optional<QSize> frame; // width by height inside the region's edge
        if (type == U_EMR_FRAMERGN)
            frame = QSize(std::clamp(r.i32(32), 1, 1 << 20), std::clamp(r.i32(36), 1, 1 << 20));
        pb.fillRegion(regionPath(r, type == U_EMR_FILLRGN ? 32 : 40, r.u32(24), frame), *brush);
        break;
    }
    case U_EMR_INVERTRGN:
        pb.invertRegion(regionPath(r, 28, r.u32(24)));
        break;
    case U_EMR_PAINTRGN:
        // The selected brush is converted with the current colours.
        pb.fillRegion(regionPath(r, 28, r.u32(24)),
                      toQBrush(pb.state.brush, pb.state.textColor, pb.state.bkColor));
        break;
    default:
        return false;
    }
    return true;
}

void smallTextOut(const RecordReader& r, Playback& pb) {
    const quint32 chars = r.u32(16), options = r.u32(20);
    // Layout: point at 8, count 16, options 20, graphics mode and two scales 24 to 35, then a
    // 16-byte rectangle unless NO_RECT is set, then the characters.
    const qsizetype at = options & U_ETO_NO_RECT ? 36 : 52;
    if (chars > 65536)
        return;
    QString text;
    // SMALL_CHARS means one byte a character, decoded through the font's charset; otherwise
    // UTF-16.
    if (options & U_ETO_SMALL_CHARS) { // 8-bit characters
        text = decodeText(r.bytes(at, chars), pb.state.font.charset);
    } else {
        const QByteArrayView b = r.bytes(at, qsizetype(chars) * 2);
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
    }
    // No advances, opaque box or clip are given for these records.
    pb.text(pointL(r, 8), text, {}, false, std::nullopt);
}

bool playTextRecord(const RecordReader& r, quint32 type, Playback& pb) {
    switch (type) {
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
        playText(pb, r, 36, type == U_EMR_EXTTEXTOUTW);
        break;
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW: {
        // The string count is at 36 and each 40-byte EMRTEXT follows from 40. At most 4096 are
        // played, and each keeps its own options and advances.
        const quint32 strings = r.u32(36);
        for (quint32 i = 0; i < strings && i < 4096; ++i)
            playText(pb, r, 40 + qsizetype(i) * 40, type == U_EMR_POLYTEXTOUTW);
        break;
    }
    case U_EMR_SMALLTEXTOUT:
        smallTextOut(r, pb);
        break;
    default:
        return false;
    }
    return true;
}

// BITBLT and STRETCHBLT: with a source bitmap, or the brush, black, white
// or nothing without one.
void blit(const RecordReader& r, quint32 type, Playback& pb) {
    // Destination at 24 to 36 and raster operation at 40. The source origin is at 44 and 48, and
    // the bitmap fields are at 84 to 96. STRETCHBLT adds the source size at 100 and 104.
    const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const quint32 cbBmi = r.u32(88);
    const quint32 rop = r.u32(40);
    // With no bitmap, the raster operation alone decides what fills the rectangle.
    if (cbBmi == 0) {
        pb.patternBlit(dest, rop);
        return;
    }
    const QImage image = recordDib(r, r.u32(84), cbBmi, r.u32(92), r.u32(96));
    // BITBLT copies at one-to-one scale, so the source takes the destination's size.
    QRectF source(r.i32(44), r.i32(48), dest.width(), dest.height());
    if (type == U_EMR_STRETCHBLT)
        source.setSize(QSizeF(r.i32(100), r.i32(104)));
    pb.image(dest, image, source.normalized(), rop);
}

// ALPHABLEND and TRANSPARENTBLT.
void blendedBlit(const RecordReader& r, quint32 type, Playback& pb) {
    const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    QImage image = recordDib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96));
    if (image.isNull())
        return;
    // Both records carry the source size at 100 and 104.
    const QRectF source(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
    if (type == U_EMR_ALPHABLEND) {
        pb.image(dest, image, source.normalized(), Playback::kSrcCopy,
                 r.u8(42) / 255.0); // the constant alpha
        return;
    }
    // The transparent colour drops out.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // For TRANSPARENTBLT the field at 40 is the colour that drops out. Alpha is forced to opaque
    // on both sides, so a pixel matches by its RGB alone and becomes fully transparent.
    const QRgb key = Playback::colorRef(r.u32(40)).rgb() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    pb.image(dest, image, source.normalized());
}

bool playBitmap(const RecordReader& r, quint32 type, Playback& pb) {
    switch (type) {
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
        blit(r, type, pb);
        break;
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT:
        blendedBlit(r, type, pb);
        break;
    case U_EMR_SETDIBITSTODEVICE: {
        const QImage image = recordDib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
        // Source origin at 32 and 36, size at 40 and 44; the destination takes the source's size.
        // Bitmap fields are at 48 to 60.
        const QRectF dest(r.i32(24), r.i32(28), r.i32(40), r.i32(44));
        pb.image(dest, image, QRectF(r.i32(32), r.i32(36), r.i32(40), r.i32(44)));
        break;
    }
    case U_EMR_STRETCHDIBITS: {
        const QImage image = recordDib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
        // Destination size at 72 and 76, raster operation at 68; the source is as for
        // SETDIBITSTODEVICE.
        const QRectF dest(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
        QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        if (!image.isNull()) // DIB rows count from the bottom
            source.moveTop(image.height() - source.bottom());
        pb.image(dest, image, source, r.u32(68));
        break;
    }
    default:
        return false;
    }
    return true;
}

bool playGradient(const RecordReader& r, quint32 type, Playback& pb) {
    if (type != U_EMR_GRADIENTFILL)
        return false;
    // Counts at 24 and 28 and mode at 32. Each 16-byte vertex holds x and y as i32 and four u16
    // channels; only the high byte of red, green and blue is kept. Counts over 65536, or vertices
    // that do not fit, end the record with nothing drawn.
    const quint32 vertices = r.u32(24), shapes = r.u32(28), mode = r.u32(32);
    if (vertices > 65536 || shapes > 65536 || !r.has(36, qsizetype(vertices) * 16))
        return true;
    QList<Playback::Vertex> v;
    for (quint32 i = 0; i < vertices; ++i) {
        const qsizetype at = 36 + qsizetype(i) * 16;
        v << Playback::Vertex{pointL(r, at),
                              QColor(r.u16(at + 8) >> 8, r.u16(at + 10) >> 8, r.u16(at + 12) >> 8)};
    }
    // After the vertices come three u32 indices a triangle or two a rectangle; any mode but
    // triangles takes two. Example: 4 vertices and rectangles put the list at 100 and the second
    // shape at 108.
    const qsizetype list = 36 + qsizetype(vertices) * 16;
    const int per = mode == U_GRADIENT_FILL_TRIANGLE ? 3 : 2;
    // Reading stops at the first shape whose indices do not fit.
    for (quint32 i = 0; i < shapes && r.has(list, qsizetype(i + 1) * per * 4); ++i) {
        QList<Playback::Vertex> shape;
        for (int j = 0; j < per; ++j) {
            const quint32 index = r.u32(list + (qsizetype(i) * per + j) * 4);
            if (index >= vertices)
                break;
            shape << v[index];
        }
        // A shape with an index past the vertex count is dropped.
        if (shape.size() == per)
            pb.gradient(shape, mode);
    }
    return true;
}

// Applies one record by its family. Comments (EMF+ included) and records
// without a visible effect are skipped.
void playRecord(const RecordReader& r, quint32 type, const EmfHeader& header, Playback& pb) {
    // The || chain stops at the first family that claims the type, so each record runs at most one
    // handler. The families claim disjoint types.
    const bool played = playState(r, type, header, pb) || playWorldTransform(r, type, pb) ||
                        playObject(r, type, pb) || playPoly(r, type, pb) ||
                        playShape(r, type, pb) || playPath(type, pb) || playClip(r, type, pb) ||
                        playRegion(r, type, pb) || playTextRecord(r, type, pb) ||
                        playBitmap(r, type, pb) || playGradient(r, type, pb);
    qCDebug(lcMetafile).nospace() << U_emr_names(type) << " (" << type << ", " << r.size()
                                  << " bytes)"
                                  << (played || type == U_EMR_HEADER ? "" : ": not played");
}

} // namespace

void playEmf(QByteArrayView data, const EmfHeader& header, Playback& pb) {
    qsizetype at = 0;
    // Walking starts at offset 0, so the header record passes through playRecord too. The walk
    // stops at EOF or at a size under 8 or past the end. Unlike readEmfHeader, it does not require
    // sizes to be multiples of 4.
    while (at + 8 <= data.size()) {
        const RecordReader head(data.sliced(at));
        const quint32 type = head.u32(0);
        const quint32 size = head.u32(4);
        if (size < 8 || size > quint32(data.size() - at))
            break;
        // Each record gets its own reader, so field offsets count from the record start.
        const RecordReader r(data.sliced(at, size));
        const char* raw = data.data() + at;
        // The offset moves on before the checks, so a skipped record never holds up the walk.
        at += size;
        if (type == U_EMR_EOF)
            break;
        // A record whose contents do not fit its size is skipped. Text records
        // are left to our own field checks: the checker refuses those without
        // an advance array, which writers omit and which play fine.
        if (checkedByLibrary(type) && !U_emf_record_safe(raw)) {
            qCDebug(lcMetafile).nospace() << U_emr_names(type) << " (" << type << ", " << size
                                          << " bytes): malformed, skipped";
            continue;
        }
        playRecord(r, type, header, pb);
    }
}

} // namespace picture::metafile
