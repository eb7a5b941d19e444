#!/usr/bin/env python3
"""Writes the metafile fuzz targets' crafted seeds and dictionaries.

Seeds: every font, pen and text record kind, and the records that set the
mapping, the saved states and the world transform, holding the extreme values
of their fields (0, +-1, the ends of the field's range, huge counts and
offsets, and for floats NaN, infinities and the largest and smallest values),
one field at a time, each followed by text and lines that use it. A fuzzer
then mutates values that already sit at the edges instead of having to find
them. They go to seeds/emf/ and seeds/wmf/ under names of their own, which a
merge of the seed corpora (scripts/fuzz.sh --merge) keeps.

Dictionaries: the record types of each format as they appear in a file, and
the extreme values, for libFuzzer's -dict (emf.dict and wmf.dict).

Run from anywhere: python3 picture/metafile/fuzz/make-extreme-seeds.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

I32 = [0, 1, -1, 2, -2, 0x7FFF, -0x8000, 0x7FFFFFFF, -0x80000000, -0x7FFFFFFF]
U32 = [0, 1, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE]
I16 = [0, 1, -1, 2, 0x7F, -0x80, 0x7FFF, -0x8000, -0x7FFF]
FLOATS = [0.0, -0.0, 1.0, -1.0, 1e-45, 1e30, -1e30, 3.4028234663852886e38,
          -3.4028234663852886e38, math.inf, -math.inf, math.nan, 450.0, -720.5, 1e9]


def le32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def le16(v):
    return struct.pack('<H', v & 0xFFFF)


def f32(v):
    return struct.pack('<f', v)


# EMF ---------------------------------------------------------------------

class Emf:
    """An EMF of a 100 x 100 pixel frame on a 96-dpi reference device."""

    def __init__(self):
        self.records = b''
        self.count = 1

    def record(self, kind, fields=(), tail=b''):
        body = b''.join(f if isinstance(f, bytes) else le32(f) for f in fields) + tail
        body += b'\0' * (-len(body) % 4)
        self.records += le32(kind) + le32(8 + len(body)) + body
        self.count += 1
        return self

    def build(self):
        self.record(14, [0, 16, 20])  # EOF
        mm = 25.4 / 96
        h = le32(1) + le32(88)
        h += b''.join(le32(v) for v in (0, 0, 99, 99))
        h += b''.join(le32(v) for v in (0, 0, int(100 * mm * 100), int(100 * mm * 100)))
        h += le32(0x464D4520) + le32(0x10000) + le32(88 + len(self.records))
        h += le32(self.count) + le32(16) + le32(0) + le32(0) + le32(0)
        h += b''.join(le32(v) for v in (960, 960, round(960 * mm), round(960 * mm)))
        return h + self.records


def logfont(height=-16, width=0, escapement=0, orientation=0, weight=400,
            flags=(0, 0, 0, 0), face='DejaVu Sans'):
    out = b''.join(le32(v) for v in (height, width, escapement, orientation, weight))
    out += bytes(flags) + bytes(4)
    name = face.encode('utf-16-le')[:62]
    return out + name + bytes(64 - len(name))


def emf_text_w(x, y, text, dx=None, options=0, rect=(0, 0, 99, 99), chars=None,
               off_string=76, off_dx=None, kind=84):
    wide = kind == 84
    tail = text.encode('utf-16-le' if wide else 'latin-1')
    tail += b'\0' * (-len(tail) % 4)
    if dx is not None and off_dx is None:
        off_dx = 76 + len(tail)
    for d in dx or []:
        tail += le32(d)
    n = len(text) if chars is None else chars
    return (kind, [0, 0, 99, 99, 1, 0, 0, x, y, n, off_string, options, *rect,
                   off_dx or 0], tail)


def emf_poly_text(kind, x, y, text, dx, options=0, chars=None):
    """POLYTEXTOUTA/W with two strings at (x, y) and below."""
    wide = kind == 97
    enc = text.encode('utf-16-le' if wide else 'latin-1')
    enc += b'\0' * (-len(enc) % 4)
    start = 40 + 2 * 40
    strings = b''
    entries = []
    for i in range(2):
        off_string = start + len(strings)
        strings += enc
        off_dx = start + len(strings)
        strings += b''.join(le32(d) for d in dx)
        n = len(text) if chars is None else chars
        entries += [x, y + 20 * i, n, off_string, options, 0, 0, 99, 99, off_dx]
    return (kind, [0, 0, 99, 99, 1, 0, 0, 2, *entries], strings)


def emf_small_text(x, y, text, options=0x100, chars=None):
    small = options & 0x200
    enc = text.encode('latin-1' if small else 'utf-16-le')
    n = len(text) if chars is None else chars
    fields = [x, y, n, options, 1, 0, 0]
    if not options & 0x100:
        fields += [0, 0, 99, 99]
    return (108, fields, enc)


def emf_all_text(emf, x=10, y=40, dx=(9, 9, 9, 9)):
    """Every text record kind once."""
    for rec in (emf_text_w(x, y, 'Text', list(dx)),
                emf_text_w(x, y, 'Text', list(dx), kind=83),
                emf_text_w(x, y, 'Text', options=0x4 | 0x2),
                emf_poly_text(97, x, y, 'Text', list(dx)),
                emf_poly_text(96, x, y, 'Text', list(dx)),
                emf_small_text(x, y, 'Text'),
                emf_small_text(x, y, 'Text', options=0x100 | 0x200)):
        emf.record(*rec)


def emf_some_text(emf):
    """One text record and a line: what a changed mapping or transform moves."""
    emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9]))
    emf.record(27, [10, 10]).record(54, [90, 90])


def emf_lines(emf):
    emf.record(27, [10, 10]).record(54, [90, 90])
    emf.record(43, [20, 20, 80, 80])
    emf.record(87, [0, 0, 99, 99, 3], le16(5) + le16(5) + le16(50) + le16(90) + le16(95) + le16(5))


def emf_font_seeds():
    seeds = {}
    fields = ['height', 'width', 'escapement', 'orientation', 'weight']
    for field in fields:
        emf = Emf()
        emf.record(18, [1])  # transparent
        for v in I32:
            emf.record(82, [1], logfont(**{field: v}))
            emf.record(37, [1])
            for align in (0, 0x18, 0x6 | 0x1):  # top left, baseline, centre and update
                emf.record(22, [align])
                emf_all_text(emf)
            emf.record(40, [1])
        seeds[f'extreme-font-{field}.emf'] = emf.build()
    emf = Emf()
    for flags in ((0xFF, 0xFF, 0xFF, 0xFF), (1, 1, 1, 128), (0, 0, 0, 2), (0, 0, 0, 136)):
        emf.record(82, [1], logfont(flags=flags, face='SimSun'))
        emf.record(37, [1])
        emf_all_text(emf)
    seeds['extreme-font-flags.emf'] = emf.build()
    return seeds


def emf_text_seeds():
    seeds = {}
    # Reference points, counts, offsets, options, the box and the advances.
    emf = Emf()
    emf.record(82, [1], logfont()).record(37, [1])
    for v in I32:
        emf.record(*emf_text_w(v, v, 'Text', [9, 9, 9, 9]))
        emf.record(*emf_text_w(10, 40, 'Text', [v, v, v, v]))
        emf.record(*emf_text_w(10, 40, 'Text', [9, v, 9, v], options=0x2000))  # ETO_PDY
        emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9], options=0x6, rect=(v, v, -v, v)))
        emf.record(*emf_small_text(v, v, 'Text'))
        emf.record(*emf_poly_text(97, v, v, 'Text', [v, 9, v, 9]))
    for u in U32:
        emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9], chars=u))
        emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9], off_string=u))
        emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9], off_dx=u))
        emf.record(*emf_text_w(10, 40, 'Text', [9, 9, 9, 9], options=u))
        emf.record(*emf_small_text(10, 40, 'Text', chars=u))
        emf.record(*emf_small_text(10, 40, 'Text', options=u))
        emf.record(*emf_poly_text(96, 10, 40, 'Text', [9, 9, 9, 9], chars=u))
    seeds['extreme-text-fields.emf'] = emf.build()
    emf = Emf()
    emf.record(82, [1], logfont()).record(37, [1])
    for u in U32:  # the number of strings
        rec = emf_poly_text(97, 10, 40, 'Text', [9, 9, 9, 9])
        fields = list(rec[1])
        fields[7] = u
        emf.record(rec[0], fields, rec[2])
    seeds['extreme-text-strings.emf'] = emf.build()
    return seeds


def emf_pen_seeds():
    emf = Emf()
    for v in I32:
        for style in (0, 1, 5, 0x1200, 0xFFFFFFFF & v):
            emf.record(38, [1, style, v, v, 0])  # CREATEPEN: style, width, colour
            emf.record(37, [1])
            emf_lines(emf)
            emf.record(40, [1])
    for u in U32:
        for brush in (0, 1, u):
            emf.record(95, [1, 0, 0, 0, 0, 0x10000 | (u & 0xF), u, brush, 0, 0, 0])
            emf.record(37, [1])
            emf_lines(emf)
        emf.record(95, [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, u])  # a style array of u entries
        emf.record(37, [1])
        emf_lines(emf)
    return {'extreme-pens.emf': emf.build()}


def emf_state_seeds():
    seeds = {}
    emf = Emf()
    emf.record(82, [1], logfont()).record(37, [1])
    for _ in range(4):
        emf.record(33)
    for v in I32:
        emf.record(34, [v])  # RESTOREDC
        emf.record(33)
    for mode in (1, 2, 7, 8, 0xFFFFFFFF):
        emf.record(17, [mode])
        for v in I32:
            for kind in (9, 10, 11, 12):  # window and viewport extents and origins
                emf.record(kind, [v, v])
                emf_some_text(emf)
            emf.record(9, [100, 100]).record(11, [100, 100]).record(10, [0, 0]).record(12, [0, 0])
            for kind in (31, 32):  # scaled extents
                emf.record(kind, [v, 1, v, 1]).record(kind, [1, v, 1, v])
                emf_some_text(emf)
    emf.record(17, [8])
    for v in (0x7FFFFFFF, -0x80000000, 1):
        emf.record(9, [1, 1]).record(11, [v, v])
        emf_all_text(emf)
        emf_lines(emf)
    seeds['extreme-mapping.emf'] = emf.build()
    emf = Emf()
    emf.record(82, [1], logfont()).record(37, [1])
    for v in FLOATS:
        for xf in ([v, 0, 0, 1, 0, 0], [1, 0, 0, v, 0, 0], [1, v, v, 1, 0, 0], [1, 0, 0, 1, v, v]):
            emf.record(35, [f32(x) for x in xf])
            emf_some_text(emf)
            for mode in (2, 3, 4, 1):
                emf.record(36, [f32(x) for x in xf] + [mode])
                emf_some_text(emf)
        emf.record(35, [f32(x) for x in (1, 0, 0, 1, 0, 0)])
        for radius in U32[:5]:
            emf.record(41, [50, 50, radius, f32(v), f32(90.0)])  # ANGLEARC
            emf.record(41, [50, 50, radius, f32(30.0), f32(v)])
    seeds['extreme-transforms.emf'] = emf.build()
    return seeds


# WMF ---------------------------------------------------------------------

class Wmf:
    def __init__(self):
        self.records = b''

    def record(self, function, params=(), tail=b''):
        body = b''.join(le16(p) for p in params) + tail
        body += b'\0' * (len(body) % 2)
        self.records += le32(3 + len(body) // 2) + le16(function) + body
        return self

    def build(self, bounds=(0, 0, 100, 100)):
        self.record(0)
        out = le32(0x9AC6CDD7) + le16(0) + b''.join(le16(v) for v in bounds)
        out += le16(96) + le32(0) + le16(0)
        out += le16(1) + le16(9) + le16(0x300) + le32(9 + len(self.records) // 2)
        out += le16(16) + le32(64) + le16(0)
        return out + self.records


def wmf_font(height=-16, width=0, escapement=0, orientation=0, weight=400, flags=(0, 0, 0, 0),
             face=b'DejaVu Sans'):
    params = [height, width, escapement, orientation, weight,
              flags[0] | flags[1] << 8, flags[2] | flags[3] << 8, 0, 0]
    return (0x02FB, params, face + b'\0')


def wmf_ext_text(x, y, text, dx=None, options=0, rect=(0, 0, 99, 99), count=None):
    tail = b''
    if options & 0x6:
        tail += b''.join(le16(v) for v in rect)
    tail += text + b'\0' * (len(text) % 2)
    for d in dx or []:
        tail += le16(d)
    n = len(text) if count is None else count
    return (0x0A32, [y, x, n, options], tail)


def wmf_text_out(x, y, text, count=None):
    n = len(text) if count is None else count
    tail = text + b'\0' * (len(text) % 2) + le16(y) + le16(x)
    return (0x0521, [n], tail)


def wmf_all_text(wmf, x=10, y=40):
    for rec in (wmf_ext_text(x, y, b'Text', [9, 9, 9, 9]),
                wmf_ext_text(x, y, b'Text', options=0x6),
                wmf_text_out(x, y, b'Text')):
        wmf.record(*rec)


def wmf_lines(wmf):
    wmf.record(0x0214, [10, 10]).record(0x0213, [90, 90])
    wmf.record(0x041B, [80, 80, 20, 20])
    wmf.record(0x0325, [3, 5, 5, 50, 90, 95, 5])


def wmf_font_seeds():
    seeds = {}
    for field in ['height', 'width', 'escapement', 'orientation', 'weight']:
        wmf = Wmf()
        wmf.record(0x0102, [1])
        for v in I16:
            wmf.record(*wmf_font(**{field: v}))
            wmf.record(0x012D, [0])
            for align in (0, 0x18, 0x6 | 0x1):
                wmf.record(0x012E, [align])
                wmf_all_text(wmf)
            wmf.record(0x01F0, [0])
        seeds[f'extreme-font-{field}.wmf'] = wmf.build()
    wmf = Wmf()
    for flags in ((0xFF, 0xFF, 0xFF, 0xFF), (1, 1, 1, 128), (0, 0, 0, 2), (0, 0, 0, 136)):
        wmf.record(*wmf_font(flags=flags, face=b'SimSun'))
        wmf.record(0x012D, [0])
        wmf_all_text(wmf)
        wmf.record(0x01F0, [0])
    seeds['extreme-font-flags.wmf'] = wmf.build()
    return seeds


def wmf_text_seeds():
    wmf = Wmf()
    wmf.record(*wmf_font()).record(0x012D, [0])
    for v in I16:
        wmf.record(*wmf_ext_text(v, v, b'Text', [9, 9, 9, 9]))
        wmf.record(*wmf_ext_text(10, 40, b'Text', [v, v, v, v]))
        wmf.record(*wmf_ext_text(10, 40, b'Text', options=0x6, rect=(v, v, -v, v)))
        wmf.record(*wmf_ext_text(10, 40, b'Text', [9, 9, 9, 9], count=v))
        wmf.record(*wmf_ext_text(10, 40, b'Text', [9, 9, 9, 9], options=v))
        wmf.record(*wmf_text_out(v, v, b'Text'))
        wmf.record(*wmf_text_out(10, 40, b'Text', count=v))
    return {'extreme-text-fields.wmf': wmf.build()}


def wmf_pen_seeds():
    wmf = Wmf()
    for v in I16:
        for style in (0, 1, 5, 0x1200, v):
            wmf.record(0x02FA, [style, v, v, 0, 0])
            wmf.record(0x012D, [0])
            wmf_lines(wmf)
            wmf.record(0x01F0, [0])
    return {'extreme-pens.wmf': wmf.build()}


def wmf_state_seeds():
    wmf = Wmf()
    wmf.record(*wmf_font()).record(0x012D, [0])
    for _ in range(4):
        wmf.record(0x001E)
    for v in I16:
        wmf.record(0x0127, [v])  # RESTOREDC
        wmf.record(0x001E)
    for v in I16:
        for function in (0x020B, 0x020C, 0x020F):  # window origin, extent, offset
            wmf.record(function, [v, v])
            wmf_all_text(wmf)
            wmf_lines(wmf)
        wmf.record(0x020B, [0, 0]).record(0x020C, [100, 100])
        wmf.record(0x0410, [1, v, 1, v]).record(0x0410, [v, 1, v, 1])  # scaled window
        wmf_all_text(wmf)
        wmf.record(0x020C, [100, 100])
    return {'extreme-mapping.wmf': wmf.build()}


# Dictionaries ------------------------------------------------------------

EMF_RECORDS = {
    'HEADER': 1, 'POLYBEZIER': 2, 'POLYGON': 3, 'POLYLINE': 4, 'POLYBEZIERTO': 5,
    'POLYLINETO': 6, 'POLYPOLYLINE': 7, 'POLYPOLYGON': 8, 'SETWINDOWEXTEX': 9,
    'SETWINDOWORGEX': 10, 'SETVIEWPORTEXTEX': 11, 'SETVIEWPORTORGEX': 12, 'EOF': 14,
    'SETPIXELV': 15, 'SETMAPMODE': 17, 'SETBKMODE': 18, 'SETPOLYFILLMODE': 19, 'SETROP2': 20,
    'SETTEXTALIGN': 22, 'SETTEXTCOLOR': 24, 'SETBKCOLOR': 25, 'MOVETOEX': 27,
    'EXCLUDECLIPRECT': 29, 'INTERSECTCLIPRECT': 30, 'SCALEVIEWPORTEXTEX': 31,
    'SCALEWINDOWEXTEX': 32, 'SAVEDC': 33, 'RESTOREDC': 34, 'SETWORLDTRANSFORM': 35,
    'MODIFYWORLDTRANSFORM': 36, 'SELECTOBJECT': 37, 'CREATEPEN': 38, 'CREATEBRUSHINDIRECT': 39,
    'DELETEOBJECT': 40, 'ANGLEARC': 41, 'ELLIPSE': 42, 'RECTANGLE': 43, 'ROUNDRECT': 44,
    'ARC': 45, 'CHORD': 46, 'PIE': 47, 'LINETO': 54, 'ARCTO': 55, 'SETARCDIRECTION': 57,
    'BEGINPATH': 59, 'ENDPATH': 60, 'CLOSEFIGURE': 61, 'FILLPATH': 62, 'STROKEANDFILLPATH': 63,
    'STROKEPATH': 64, 'SELECTCLIPPATH': 67, 'ABORTPATH': 68, 'COMMENT': 70, 'FILLRGN': 71,
    'FRAMERGN': 72, 'INVERTRGN': 73, 'PAINTRGN': 74, 'EXTSELECTCLIPRGN': 75, 'BITBLT': 76,
    'STRETCHBLT': 77, 'SETDIBITSTODEVICE': 80, 'STRETCHDIBITS': 81,
    'EXTCREATEFONTINDIRECTW': 82, 'EXTTEXTOUTA': 83, 'EXTTEXTOUTW': 84, 'POLYBEZIER16': 85,
    'POLYGON16': 86, 'POLYLINE16': 87, 'POLYBEZIERTO16': 88, 'POLYLINETO16': 89,
    'POLYPOLYLINE16': 90, 'POLYPOLYGON16': 91, 'CREATEMONOBRUSH': 93,
    'CREATEDIBPATTERNBRUSHPT': 94, 'EXTCREATEPEN': 95, 'POLYTEXTOUTA': 96, 'POLYTEXTOUTW': 97,
    'SMALLTEXTOUT': 108, 'ALPHABLEND': 114, 'TRANSPARENTBLT': 116, 'GRADIENTFILL': 118,
}

WMF_RECORDS = {
    'EOF': 0x0000, 'SAVEDC': 0x001E, 'CREATEPALETTE': 0x00F7, 'SETBKMODE': 0x0102,
    'SETMAPMODE': 0x0103, 'SETROP2': 0x0104, 'SETPOLYFILLMODE': 0x0106, 'RESTOREDC': 0x0127,
    'SELECTOBJECT': 0x012D, 'SETTEXTALIGN': 0x012E, 'DIBCREATEPATTERNBRUSH': 0x0142,
    'DELETEOBJECT': 0x01F0, 'CREATEPATTERNBRUSH': 0x01F9, 'SETBKCOLOR': 0x0201,
    'SETTEXTCOLOR': 0x0209, 'SETWINDOWORG': 0x020B, 'SETWINDOWEXT': 0x020C,
    'SETVIEWPORTORG': 0x020D, 'SETVIEWPORTEXT': 0x020E, 'OFFSETWINDOWORG': 0x020F,
    'OFFSETVIEWPORTORG': 0x0211, 'LINETO': 0x0213, 'MOVETO': 0x0214,
    'CREATEPENINDIRECT': 0x02FA, 'CREATEFONTINDIRECT': 0x02FB, 'CREATEBRUSHINDIRECT': 0x02FC,
    'POLYGON': 0x0324, 'POLYLINE': 0x0325, 'SCALEWINDOWEXT': 0x0410, 'SCALEVIEWPORTEXT': 0x0412,
    'EXCLUDECLIPRECT': 0x0415, 'INTERSECTCLIPRECT': 0x0416, 'ELLIPSE': 0x0418,
    'RECTANGLE': 0x041B, 'TEXTOUT': 0x0521, 'POLYPOLYGON': 0x0538, 'ROUNDRECT': 0x061C,
    'PATBLT': 0x061D, 'CREATEREGION': 0x06FF, 'ARC': 0x0817, 'PIE': 0x081A, 'CHORD': 0x0830,
    'DIBBITBLT': 0x0940, 'EXTTEXTOUT': 0x0A32, 'DIBSTRETCHBLT': 0x0B41, 'STRETCHDIB': 0x0F43,
}


def escaped(data):
    return ''.join(f'\\x{b:02X}' for b in data)


def dictionary(title, records, width, values):
    lines = [f'# libFuzzer dictionary for {title}: written by make-extreme-seeds.py.',
             '# Record types as they appear in a record, then extreme field values.']
    pack = le32 if width == 4 else le16
    for name, value in records.items():
        lines.append(f'{name.lower()}="{escaped(pack(value))}"')
    for name, data in values:
        lines.append(f'{name}="{escaped(data)}"')
    return '\n'.join(lines) + '\n'


def main():
    seeds = {'emf': {}, 'wmf': {}}
    for make in (emf_font_seeds, emf_text_seeds, emf_pen_seeds, emf_state_seeds):
        seeds['emf'].update(make())
    for make in (wmf_font_seeds, wmf_text_seeds, wmf_pen_seeds, wmf_state_seeds):
        seeds['wmf'].update(make())
    for kind, files in seeds.items():
        folder = os.path.join(HERE, 'seeds', kind)
        os.makedirs(folder, exist_ok=True)
        for name, data in sorted(files.items()):
            assert len(data) <= 262144, name
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
            print(f'seeds/{kind}/{name}: {len(data)} bytes')
    emf_values = [('int_min', le32(0x80000000)), ('int_max', le32(0x7FFFFFFF)),
                  ('minus_one', le32(0xFFFFFFFF)), ('int16_min', le32(0xFFFF8000)),
                  ('float_nan', f32(math.nan)), ('float_inf', f32(math.inf)),
                  ('float_max', f32(3.4028234663852886e38)), ('eto_pdy', le32(0x2000)),
                  ('eto_small_chars_no_rect', le32(0x300)), ('stock_object', le32(0x80000000)),
                  ('emf_signature', b' EMF')]
    wmf_values = [('int16_min', le16(0x8000)), ('int16_max', le16(0x7FFF)),
                  ('minus_one', le16(0xFFFF)), ('placeable_key', le32(0x9AC6CDD7)),
                  ('eto_opaque_clipped', le16(0x6))]
    for name, text in (('emf.dict', dictionary('fuzz_emf', EMF_RECORDS, 4, emf_values)),
                       ('wmf.dict', dictionary('fuzz_wmf', WMF_RECORDS, 2, wmf_values))):
        with open(os.path.join(HERE, 'dictionaries', name), 'w') as f:
            f.write(text)
        print(f'dictionaries/{name}')


if __name__ == '__main__':
    main()
