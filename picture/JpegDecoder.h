#pragma once

#include "picture/Picture.h"

#include <QByteArrayView>

class QIODevice;

namespace picture {

// The longest side a decoded background keeps: the 450-pixel panel printed
// at 600 dots per inch needs 2813 pixels.
inline constexpr int kJpegCoverSide = 2813;

// Decodes a JPEG file with libjpeg. Damage in the headers throws
// Error("JPEG error #N"); damage in the image data keeps what could be
// decoded (the rest is white) and leaves "JPEG error #N" as the picture's
// deferred error. The decoded image has min(width, coverSide) x
// min(height, coverSide) pixels: large pictures are decoded at the smallest
// libjpeg scale M/8 that still covers that size and resampled row by row
// into it, so no full-size frame is ever held.
Picture decodeJpeg(QByteArrayView data, int coverSide = kJpegCoverSide);

// The same, reading the file as it decodes; `device` is open for reading and
// `fileSize` is its size in bytes (it bounds the memory a multi-scan picture
// may set aside: a file too small for the picture it declares gets no more).
Picture decodeJpeg(QIODevice& device, qint64 fileSize, int coverSide = kJpegCoverSide);

} // namespace picture
