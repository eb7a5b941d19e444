#pragma once

// Names for metafile records and GDI's constants: libUEMF's U_EMR_*, U_R2_*,
// U_MM_*, U_TA_*, U_ETO_*, U_RGN_* ... for EMF and for the GDI values both
// formats share, and our own names for WMF functions (libUEMF installs no
// WMF header).
#include <QtGlobal>
#include <uemf.h>

namespace picture::metafile {

// Names uemf.h lacks: ModifyWorldTransform's "set" mode and the stock
// objects of the device context's own colours.
constexpr quint32 kMwtSet = 4;
constexpr quint32 kDcBrush = U_STOCK_OBJECT | 18;
constexpr quint32 kDcPen = U_STOCK_OBJECT | 19;

// A ternary raster operation is known by its third byte.
constexpr quint8 ropIndex(quint32 rop) {
    return quint8(rop >> 16);
}

// WMF record functions (the record's function word).
enum class WmfFunction : quint16 {
    Eof = 0x0000,
    SaveDc = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};

} // namespace picture::metafile
