#pragma once

#include <QByteArray>
#include <QtEndian>

namespace testing {

// Appends a value in little-endian byte order (the Windows file formats).
template <typename T> void putLE(QByteArray& bytes, T value) {
    char d[sizeof(T)];
    qToLittleEndian(value, d);
    bytes.append(d, sizeof(T));
}

// Appends a value in big-endian byte order (JPEG and PNG headers).
template <typename T> void putBE(QByteArray& bytes, T value) {
    char d[sizeof(T)];
    qToBigEndian(value, d);
    bytes.append(d, sizeof(T));
}

} // namespace testing
