// The C library's mathematics (libm), opened at the first call of one of its
// functions. An empty run calls none, and loading libm cost every start a
// tenth of a millisecond, the time of a whole library's mapping and
// relocation. Results are libm's own, bit for bit.
//
// The runtime calls these, never <cmath>'s sin, pow and the like: a call of
// those would make libm a library every run loads again.
#pragma once
#include <cmath>
#include <cstdint>

namespace vex::platform::math {

double sin(double x);
double cos(double x);
double tan(double x);
double atan2(double y, double x);
double pow(double x, double y);
double sqrt(double x);
long lround(double x);

// The largest whole number not above x, exactly as the C library's: -0.0,
// infinities and NaN come back as they are. Here rather than from libm, as
// the sound's clock calls it at every poll of every run.
inline double floor(double x) {
    // From 2^52 on every double is whole; a NaN fails the test too.
    if (!(std::fabs(x) < 0x1p52)) return x;
    // Toward zero, then one down for a negative number with a fraction.
    const double t = static_cast<double>(static_cast<int64_t>(x));
    return t > x ? t - 1.0 : std::copysign(t, x);
}

}  // namespace vex::platform::math
