/*
 * Reads Windows Metafiles, with or without a placeable header, and replays their records through a
 * Playback. readWmfHeader checks the headers and walks the record chain, confirming that each
 * record's size fits the data; the offset it stores in recordsAt is where forEachRecord later
 * starts. wmfFrame chooses the picture's frame: the placeable bounds, else the first window origin
 * and extent the records set, else the bounds measured by playing every record into a
 * BoundsOutput. playWmf maps that frame onto itself as an anisotropic device and passes each
 * record to playRecord, which tries the state, object, shape, clip, text and bitmap groups in turn
 * until one claims the function.
 */
#include "picture/metafile/WmfPlayer.h"

#include "picture/BmpDecoder.h"
#include "picture/Picture.h"
#include "picture/metafile/BoundsOutput.h"
#include "picture/metafile/Logging.h"
#include "picture/metafile/Playback.h"
#include "picture/metafile/RecordReader.h"
#include "picture/metafile/Records.h"

#include <uwmf.h>

namespace picture::metafile {

namespace {

// The first 32-bit word of a placeable header; any other value means the standard header starts at
// byte 0.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
// Caps a polygon's point count at 1,048,576 before memory is reserved; pointsXY returns an empty
// polygon beyond it.
constexpr qsizetype kMaxPoints = 1 << 20;

// Parameters start 6 bytes into a record; WMF lists coordinates backwards.
qsizetype param(int i) {
    // Byte offset of parameter word i, after the 32-bit size and the function word: param(3) is
    // byte 12.
    return 6 + 2 * i;
}

// The corners are taken as given, not normalised, so a right edge left of the left edge yields a
// negative width.
QRectF rectLTRB(const RecordReader& r, int first) // bottom, right, top, left
{
    return QRectF(QPointF(r.i16(param(first + 3)), r.i16(param(first + 2))),
                  QPointF(r.i16(param(first + 1)), r.i16(param(first))));
}

// One point stored backwards: y at parameter `first`, x at the next.
QPointF pointYX(const RecordReader& r, int first) {
    return QPointF(r.i16(param(first + 1)), r.i16(param(first)));
}

// Unlike single points, point arrays run forwards as x, y pairs of 4 bytes from byte `at`. A
// negative count, a count over the cap, or a run past the record's end gives an empty polygon
// rather than a partial one.
QPolygonF pointsXY(const RecordReader& r, qsizetype at, qsizetype count) {
    QPolygonF poly;
    if (count < 0 || count > kMaxPoints || !r.has(at, count * 4))
        return poly;
    poly.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        poly << QPointF(r.i16(at + i * 4), r.i16(at + i * 4 + 2));
    return poly;
}

// Takes everything from `at` to the record's end as a DIB, finds where its pixel bits start, and
// hands the header with its colour table and the bits to decodeDib; any inconsistency gives a null
// image.
QImage dibAt(const RecordReader& r, qsizetype at) {
    const QByteArrayView dib = r.bytes(at, r.size() - at);
    if (dib.size() < 12)
        return {};
    const RecordReader d(dib);
    const quint32 headerSize = d.u32(0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    // A 12-byte core header holds the bit count at byte 10; longer headers hold it at 14, the
    // compression at 16 and the colours used at 32.
    int bits = headerSize == 12 ? d.u16(10) : d.u16(14);
    quint32 used = headerSize == 12 ? 0 : d.u32(32);
    const quint32 compression = headerSize == 12 ? 0 : d.u32(16);
    // Images of 8 bits or fewer carry a colour table of `used` entries, or 2^bits when that is
    // zero, 3 bytes each after a core header and 4 otherwise. Example: 4 bits, used 0, 40-byte
    // header gives 16 × 4 = 64 bytes, so the bits start at 104.
    qsizetype table =
        bits <= 8 ? qsizetype(used ? used : (1u << bits)) * (headerSize == 12 ? 3 : 4) : 0;
    // Bit-field compression after a 40-byte header adds three 32-bit colour masks before the bits.
    if (compression == 3 && headerSize == 40)
        table += 12;
    const qsizetype bitsAt = headerSize + table;
    if (bitsAt > dib.size())
        return {};
    // A decoding error becomes a null image, so one bad bitmap leaves the rest of the playback
    // going.
    try {
        return decodeDib(dib.first(bitsAt), dib.sliced(bitsAt));
    } catch (const picture::Error&) {
        return {};
    }
}

using F = WmfFunction;

// Modes, colours, the window and the saved states.
bool playState(const RecordReader& r, F function, Playback& pb) {
    // Each play* group returns false for a function it does not handle, so playRecord can try the
    // next group.
    switch (function) {
    case F::SetBkMode:
        pb.state.bkMode = r.u16(param(0));
        break;
    case F::SetRop2:
        pb.state.rop2 = r.u16(param(0));
        break;
    case F::SetPolyFillMode:
        pb.state.polyFillMode = r.u16(param(0));
        break;
    case F::SetTextAlign:
        pb.state.textAlign = r.u16(param(0));
        break;
    case F::SetBkColor:
        pb.state.bkColor = Playback::colorRef(r.u32(param(0)));
        break;
    case F::SetTextColor:
        pb.state.textColor = Playback::colorRef(r.u32(param(0)));
        break;
    case F::SetWindowOrg:
        pb.state.windowOrg = pointYX(r, 0);
        break;
    case F::SetWindowExt: {
        const QPointF ext = pointYX(r, 0);
        // An extent with a zero side would give the mapping nothing to scale by, so such a record
        // is ignored.
        if (ext.x() != 0 && ext.y() != 0)
            pb.state.windowExt = QSizeF(ext.x(), ext.y());
        break;
    }
    case F::OffsetWindowOrg:
        pb.state.windowOrg += pointYX(r, 0);
        break;
    case F::ScaleWindowExt: { // yDenom, yNum, xDenom, xNum
        // Parameters run yDenom, yNum, xDenom, xNum; each side becomes extent × num / denom, e.g.
        // width 1000 with 1/2 becomes 500. All four must be nonzero, which keeps the extent
        // nonzero.
        const double xd = r.i16(param(2)), yd = r.i16(param(0));
        if (xd != 0 && yd != 0 && r.i16(param(3)) != 0 && r.i16(param(1)) != 0)
            pb.state.windowExt = QSizeF(pb.state.windowExt.width() * r.i16(param(3)) / xd,
                                        pb.state.windowExt.height() * r.i16(param(1)) / yd);
        break;
    }
    case F::SaveDc:
        pb.saveDC();
        break;
    case F::RestoreDc:
        pb.restoreDC(r.i16(param(0)));
        break;
    default:
        return false;
    }
    return true;
}

// Fields are 16-bit words with pairs of bytes sharing a word: the word at param(3) is skipped,
// italic and underline share param(5), strike-out and charset share param(6), and the face name
// starts at param(9).
GdiFont fontIndirect(const RecordReader& r) {
    GdiFont f;
    f.height = r.i16(param(0));
    f.width = r.i16(param(1));
    f.escapement = r.i16(param(2));
    f.weight = r.i16(param(4));
    f.italic = r.u8(param(5));
    f.underline = r.u8(param(5) + 1);
    f.strikeOut = r.u8(param(6));
    f.charset = r.u8(param(6) + 1);
    // At most 32 bytes of face name, cut at the first NUL and decoded by the font's own charset.
    const QByteArrayView face = r.bytes(param(9), std::min<qsizetype>(32, r.size() - param(9)));
    const qsizetype end = face.indexOf('\0');
    f.face = decodeText(end < 0 ? face : face.first(end), f.charset);
    return f;
}

// Creating, selecting and deleting pens, brushes, fonts and the rest.
bool playObject(const RecordReader& r, F function, Playback& pb) {
    switch (function) {
    case F::SelectObject:
        // An index with no object behind it selects nothing.
        if (const GdiObject* o = pb.objects.get(r.u16(param(0))))
            pb.select(*o);
        break;
    case F::DeleteObject:
        pb.objects.remove(r.u16(param(0)));
        break;
    case F::CreatePenIndirect: // style, width (x, y), colour
        // Objects are numbered by the slot they take, so each create record claims a slot, even
        // those never drawn, to keep later indices matching. The pen's width is the x word; the y
        // word at param(2) is skipped.
        pb.objects.addToFreeSlot(
            GdiPen{r.u16(param(0)), double(r.i16(param(1))), Playback::colorRef(r.u32(param(3)))});
        break;
    case F::CreateBrushIndirect: // style, colour, hatch
        pb.objects.addToFreeSlot(
            GdiBrush{r.u16(param(0)), Playback::colorRef(r.u32(param(1))), r.u16(param(3)), {}});
        break;
    case F::DibCreatePatternBrush: { // style, usage, DIB
        // When the DIB does not decode, the brush falls back to solid black.
        GdiBrush brush{U_BS_DIBPATTERN, Qt::black, 0, dibAt(r, param(2))};
        if (brush.pattern.isNull())
            brush.style = U_BS_SOLID;
        pb.objects.addToFreeSlot(brush);
        break;
    }
    case F::CreateFontIndirect:
        pb.objects.addToFreeSlot(fontIndirect(r));
        break;
    case F::CreatePalette:
    case F::CreateRegion: // holds the slot; selecting it changes no pen or brush
        pb.objects.addToFreeSlot(GdiOther{});
        break;
    case F::CreatePatternBrush: // a device-dependent bitmap: drawn hollow
        pb.objects.addToFreeSlot(GdiBrush{U_BS_NULL, Qt::white, 0, {}});
        break;
    default:
        return false;
    }
    return true;
}

// Lines, shapes and polygons.
bool playShape(const RecordReader& r, F function, Playback& pb) {
    switch (function) {
    case F::LineTo:
        pb.lineTo(pointYX(r, 0));
        break;
    case F::MoveTo:
        pb.moveTo(pointYX(r, 0));
        break;
    case F::Ellipse:
        pb.ellipse(rectLTRB(r, 0));
        break;
    case F::Rectangle:
        pb.rectangle(rectLTRB(r, 0));
        break;
    case F::RoundRect:
        // Rectangle from parameters 2 to 5; corner width at param(1), height at param(0).
        pb.roundRect(rectLTRB(r, 2), QSizeF(r.i16(param(1)), r.i16(param(0))));
        break;
    case F::Arc:
        // Bounding box from parameters 4 to 7; the record lists the end point (parameters 0 to 1)
        // before the start (2 to 3).
        pb.arc(rectLTRB(r, 4), pointYX(r, 2), pointYX(r, 0), Playback::ArcKind::Arc);
        break;
    case F::Pie:
        pb.arc(rectLTRB(r, 4), pointYX(r, 2), pointYX(r, 0), Playback::ArcKind::Pie);
        break;
    case F::Chord:
        pb.arc(rectLTRB(r, 4), pointYX(r, 2), pointYX(r, 0), Playback::ArcKind::Chord);
        break;
    case F::Polygon:
        // The count is read signed, so a count above 32767 is negative and gives an empty polygon.
        pb.polygon(pointsXY(r, param(1), r.i16(param(0))));
        break;
    case F::Polyline:
        pb.polyline(pointsXY(r, param(1), r.i16(param(0))));
        break;
    case F::PolyPolygon: {
        // Layout: the polygon count, one vertex count per polygon, then all points. Example: two
        // polygons of 3 and 4 points have counts at bytes 8 and 10 and points from byte 12; the
        // second starts at 12 + 3 × 4 = 24.
        const int count = r.u16(param(0));
        QList<QPolygonF> polys;
        qsizetype at = param(1) + count * 2;
        for (int i = 0; i < count; ++i) {
            const int n = r.u16(param(1 + i));
            polys << pointsXY(r, at, n);
            at += qsizetype(n) * 4;
        }
        pb.polyPolygon(polys);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool playClip(const RecordReader& r, F function, Playback& pb) {
    switch (function) {
    case F::ExcludeClipRect:
        pb.excludeClip(rectLTRB(r, 0));
        break;
    case F::IntersectClipRect:
        pb.intersectClip(rectLTRB(r, 0));
        break;
    default:
        return false;
    }
    return true;
}

// EXTTEXTOUT: y, x, count, options, [rect], string, [dx]
void extTextOut(const RecordReader& r, Playback& pb) {
    // Reference point stored backwards: y at param(0), x at param(1).
    const QPointF at(r.i16(param(1)), r.i16(param(0)));
    const int count = r.i16(param(2));
    const quint16 options = r.u16(param(3));
    qsizetype next = param(4);
    std::optional<QRectF> opaque, clip;
    // The rectangle is present only when either flag is set, stored forwards as left, top, right,
    // bottom in 8 bytes.
    if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) {
        const QRectF rect(QPointF(r.i16(next), r.i16(next + 2)),
                          QPointF(r.i16(next + 4), r.i16(next + 6)));
        if (options & U_ETO_OPAQUE)
            opaque = rect;
        if (options & U_ETO_CLIPPED)
            clip = rect;
        next += 8;
    }
    // A count of zero or less draws nothing at all, not even the opaque box.
    if (count <= 0)
        return;
    const QString text = decodeText(r.bytes(next, count), pb.state.font.charset);
    // The string is padded to an even length: 5 bytes take 6.
    next += (count + 1) & ~1;
    QList<double> dx;
    // Advances are read only when the record holds a full word for each byte.
    if (r.has(next, qsizetype(count) * 2))
        for (int i = 0; i < count; ++i)
            dx << r.i16(next + i * 2);
    if (dx.size() != text.size())
        dx.clear(); // multi-byte text: the advances are per byte
    pb.text(at, text, dx, false, opaque, clip);
}

bool playText(const RecordReader& r, F function, Playback& pb) {
    switch (function) {
    case F::TextOut: { // count, string, y, x
        const int count = r.i16(param(0));
        if (count <= 0)
            break;
        // The reference point follows the padded string, y first: with 3 bytes, y is at byte 8 + 4
        // = 12 and x at 14.
        const qsizetype padded = (count + 1) & ~1;
        const QString text = decodeText(r.bytes(param(1), count), pb.state.font.charset);
        const qsizetype after = param(1) + padded;
        pb.text(QPointF(r.i16(after + 2), r.i16(after)), text, {}, false, std::nullopt);
        break;
    }
    case F::ExtTextOut:
        extTextOut(r, pb);
        break;
    default:
        return false;
    }
    return true;
}

// A blit record without a DIB is a pattern blit; `words` is the size of
// such a record (it may carry one reserved word more) and `first` the
// parameter of its destination's height.
bool patternBlitWithoutDib(const RecordReader& r, qsizetype words, int first, Playback& pb) {
    // A record larger than `words` words carries a DIB and is left to the caller.
    if (r.size() > 2 * words)
        return false;
    // The extra reserved word moves every later field by one parameter. Example: a 24-byte
    // DIBBITBLT is 12 words, so its height is param(5) and xDest param(8).
    const int d = r.size() == 2 * words ? 1 : 0;
    pb.patternBlit(QRectF(r.i16(param(first + 3 + d)), r.i16(param(first + 2 + d)),
                          r.i16(param(first + 1 + d)), r.i16(param(first + d))),
                   r.u32(param(0)));
    return true;
}

bool playBitmap(const RecordReader& r, F function, Playback& pb) {
    switch (function) {
    case F::DibBitBlt: { // rop(2), [reserved], ySrc, xSrc, height, width, yDest, xDest, [DIB]
        if (patternBlitWithoutDib(r, 3 + 9, 4, pb))
            break;
        // With a DIB there is no reserved word; the source keeps the destination's size, so
        // nothing is stretched.
        const QRectF dest(r.i16(param(7)), r.i16(param(6)), r.i16(param(5)), r.i16(param(4)));
        pb.image(dest, dibAt(r, param(8)),
                 QRectF(r.i16(param(3)), r.i16(param(2)), dest.width(), dest.height()),
                 r.u32(param(0)));
        break;
    }
    case F::DibStretchBlt: { // rop(2), [reserved], srcH, srcW, ySrc, xSrc, destH, destW,
                             // yDest, xDest, [DIB]
        if (patternBlitWithoutDib(r, 3 + 11, 6, pb))
            break;
        const QRectF dest(r.i16(param(9)), r.i16(param(8)), r.i16(param(7)), r.i16(param(6)));
        const QRectF source(r.i16(param(5)), r.i16(param(4)), r.i16(param(3)), r.i16(param(2)));
        pb.image(dest, dibAt(r, param(10)), source, r.u32(param(0)));
        break;
    }
    case F::StretchDib: { // rop(2), usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB
        const QRectF dest(r.i16(param(10)), r.i16(param(9)), r.i16(param(8)), r.i16(param(7)));
        QRectF source(r.i16(param(6)), r.i16(param(5)), r.i16(param(4)), r.i16(param(3)));
        const QImage image = dibAt(r, param(11));
        if (!image.isNull()) // DIB rows count from the bottom
            source.moveTop(image.height() - source.bottom());
        pb.image(dest, image, source, r.u32(param(0)));
        break;
    }
    case F::PatBlt: // rop(2), height, width, y, x
        pb.patternBlit(QRectF(r.i16(param(5)), r.i16(param(4)), r.i16(param(3)), r.i16(param(2))),
                       r.u32(param(0)));
        break;
    default:
        return false;
    }
    return true;
}

// Applies one record; returns false at the end of the metafile. Escapes,
// palettes and records without a visible effect are skipped.
bool playRecord(const RecordReader& r, quint16 word, Playback& pb) {
    // Unknown function words fall through every group and are only logged.
    const auto function = F(word);
    if (function == F::Eof)
        return false;
    // Short-circuit order: the first group that claims the function plays it, and later groups are
    // not consulted.
    const bool played = playState(r, function, pb) || playObject(r, function, pb) ||
                        playShape(r, function, pb) || playClip(r, function, pb) ||
                        playText(r, function, pb) || playBitmap(r, function, pb);
    qCDebug(lcMetafile).nospace() << U_wmr_names(word & 0xff) << " (0x" << Qt::hex << word
                                  << Qt::dec << ", " << r.size() << " bytes)"
                                  << (played ? "" : ": not played");
    return true;
}

// The size field counts 16-bit words, so 3 words (6 bytes) is the smallest record. The walk stops
// at a record that is too small or runs past the data, or as soon as `f` returns false.
template <typename F> void forEachRecord(QByteArrayView data, qsizetype at, F f) {
    while (at + 6 <= data.size()) {
        const RecordReader head(data.sliced(at));
        const quint64 bytes = quint64(head.u32(0)) * 2;
        if (bytes < 6 || bytes > quint64(data.size() - at))
            return;
        const RecordReader r(data.sliced(at, qsizetype(bytes)));
        at += qsizetype(bytes);
        if (!f(r, head.u16(4)))
            return;
    }
}

} // namespace

bool readWmfHeader(QByteArrayView data, WmfHeader& header) {
    const RecordReader r(data);
    qsizetype at = 0;
    // A placeable header holds its box at bytes 6 to 13 as left, top, right, bottom, units per
    // inch at 14, and is followed at byte 22 by the standard header.
    if (r.u32(0) == kPlaceableKey) {
        const QRectF box(QPointF(r.i16(6), r.i16(8)), QPointF(r.i16(10), r.i16(12)));
        if (box.normalized().width() < 1 || box.normalized().height() < 1)
            return false;
        header.bounds = box.normalized();
        header.unitsPerInch = r.u16(14);
        at = 22;
    }
    const quint16 type = r.u16(at);
    const quint16 headerWords = r.u16(at + 2);
    // The standard header must be 9 words long and lie wholly inside the data.
    if ((type != 1 && type != 2) || headerWords != 9 || !r.has(at, 18))
        return false;
    header.recordsAt = at + 18;
    // Every record lies inside the file, up to META_EOF.
    qsizetype p = header.recordsAt;
    bool ended = false;
    while (p + 6 <= data.size()) {
        const quint64 bytes = quint64(r.u32(p)) * 2;
        if (bytes < 6 || bytes > quint64(data.size() - p))
            return false;
        const auto function = WmfFunction(r.u16(p + 4));
        p += qsizetype(bytes);
        if (function == WmfFunction::Eof) {
            ended = true;
            break;
        }
    }
    // A chain with no end-of-file record still passes when its records exactly fill the data; 3
    // stray bytes after the last record fail it.
    return ended || p == data.size();
}

QRectF wmfFrame(QByteArrayView data, const WmfHeader& header) {
    if (header.bounds)
        return *header.bounds;
    // The window the records set up, where they do.
    std::optional<QPointF> org;
    std::optional<QSizeF> ext;
    // Only the first SetWindowOrg and the first SetWindowExt count; the walk ends at the
    // end-of-file record (function 0).
    forEachRecord(data, header.recordsAt, [&](const RecordReader& r, quint16 function) {
        if (F(function) == F::SetWindowOrg && !org)
            org = pointYX(r, 0);
        if (F(function) == F::SetWindowExt && !ext)
            ext = QSizeF(QPointF(pointYX(r, 0)).x(), QPointF(pointYX(r, 0)).y());
        return function != 0;
    });
    // An extent under 1 unit on either side falls through to measuring; normalising turns a
    // negative extent, such as a y axis pointing up, into a positive size.
    if (ext && std::abs(ext->width()) >= 1 && std::abs(ext->height()) >= 1)
        return QRectF(org.value_or(QPointF()), *ext).normalized();
    // Else what the records draw.
    BoundsOutput bounds;
    // A dry run: the records draw into BoundsOutput, which only gathers the bounds of what is
    // drawn.
    Playback measure(bounds);
    forEachRecord(data, header.recordsAt, [&](const RecordReader& r, quint16 function) {
        return playRecord(r, function, measure);
    });
    return bounds.measured();
}

void playWmf(QByteArrayView data, const WmfHeader& header, const QRectF& frame, Playback& pb) {
    // The frame is the device: the window the records set maps onto it.
    pb.state.mapMode = U_MM_ANISOTROPIC;
    pb.state.viewportOrg = frame.topLeft();
    pb.state.viewportExt = frame.size();
    pb.state.windowOrg = frame.topLeft();
    pb.state.windowExt = frame.size();
    forEachRecord(data, header.recordsAt, [&](const RecordReader& r, quint16 function) {
        switch (F(function)) {
        case F::SetMapMode:
        case F::SetViewportOrg:
        case F::SetViewportExt:
        case F::OffsetViewportOrg:
        case F::ScaleViewportExt:
            return true; // the mapping mode and viewport are the player's
        default:
            break;
        }
        return playRecord(r, function, pb);
    });
}

} // namespace picture::metafile
