#pragma once

#include <QtGlobal>
#include <cmath>
#include <concepts>
#include <limits>

// Arithmetic on values read from records, defined for every value a field
// can hold: a field is widened before it is negated or scaled, and a double
// becomes an integer only within the integer's range.
namespace picture::metafile {

// -v without overflow: a 32-bit field negated in 64 bits.
constexpr qint64 negated(qint32 v) {
    return -qint64(v);
}

// |v| as an unsigned count: defined for the most negative value too.
constexpr quint64 magnitude(qint64 v) {
    return v < 0 ? 0 - quint64(v) : quint64(v);
}

// `v` rounded to the nearest integer (halves away from zero, as
// std::lround), saturated at the ends of Int's range; NaN is `otherwise`.
template <std::integral Int> Int roundSaturated(double v, Int otherwise = 0) {
    if (std::isnan(v))
        return otherwise;
    constexpr Int lowest = std::numeric_limits<Int>::lowest();
    constexpr Int highest = std::numeric_limits<Int>::max();
    const double rounded = std::round(v);
    // The bounds as doubles: the highest may round up to a power of two,
    // which compares as out of range.
    if (rounded >= double(highest))
        return highest;
    if (rounded <= double(lowest))
        return lowest;
    return Int(rounded);
}

// A finite angle in degrees brought within (-360, 360), pointing where it
// pointed (fmod is exact). Qt's arcs split an angle into quarter turns as an
// int, which a float field far beyond a turn overflows.
inline double withinOneTurn(double degrees) {
    return std::fmod(degrees, 360.0);
}

} // namespace picture::metafile
