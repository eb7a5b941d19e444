#pragma once

#include "picture/Picture.h"

#include <QByteArrayView>
#include <QImage>

class QIODevice;

namespace picture {

// Decodes a Windows bitmap file (BITMAPFILEHEADER + DIB). Checks the headers,
// the sizes and the RLE data against the file before decoding anything, so a
// damaged file throws Error("Bitmap image is not valid") instead of
// giving a wrong or partial picture.
QImage decodeBmpFile(QByteArrayView file);

// Decodes a bitmap file read from `device` (open for reading at the file's
// start; `fileSize` is its size in bytes), with the same checks. The image
// kept has min(width, coverSide) x min(height, coverSide) pixels: the rows of
// a larger uncompressed picture are read a block at a time and resampled
// into that size, so neither the file nor a full-size frame is ever held.
// Compressed pictures are decoded whole and then resampled.
Picture decodeBmp(QIODevice& device, qint64 fileSize, int coverSide = kCoverSide);

// Decodes a packed DIB as metafile records and icons hold it: `header` is the
// info header with its colour masks and colour table, `bits` the pixel rows.
QImage decodeDib(QByteArrayView header, QByteArrayView bits);

} // namespace picture
