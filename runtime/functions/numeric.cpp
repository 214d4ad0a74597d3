#include "runtime/functions/numeric.h"

#include <cmath>
#include <limits>

#include "platform/math/host_math.h"
#include "runtime/core/errors.h"
#include "runtime/functions/function_args.h"

namespace vex::functions {

int16_t floor_value(double x) {
    if (x < 0 && x != std::trunc(x)) x -= 1;
    if (x >= 0) x += 0.0000001;
    return real_to_int16(x);
}

int16_t truncate_value(double x) {
    // The nudge is added at the FPU's extended precision, so it survives
    // on values the size of a 16-bit integer.
    long double v = static_cast<float>(x);
    if (v >= 0) v += 0.0000001L;
    if (!(v > -9.2e18L && v < 9.2e18L)) return 0;
    return static_cast<int16_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
}

float absolute_value(double x) {
    const float v = static_cast<float>(x);
    return v < 0 ? -v : v;
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cosine, sine and tangent share the total-loss check; a trapped
// error leaves a NaN as the result.
template <double (*Fn)(double)>
double trig(Runtime& rt, const char* name) {
    const double x = next_real(rt);
    if (std::fabs(x) >= kTrigLimit) {  // infinities too; a NaN passes through
        math_error(rt, kMathTotalLoss, name);
        return kNaN;
    }
    return static_cast<float>(Fn(x));
}

double host_cos(double x) { return platform::math::cos(x); }
double host_sin(double x) { return platform::math::sin(x); }
double host_tan(double x) { return platform::math::tan(x); }

}  // namespace

double fn_floor(Runtime& rt, StrBuf*) { return floor_value(next_real(rt)); }

double fn_constant_one(Runtime&, StrBuf*) { return 1; }

double fn_abs(Runtime& rt, StrBuf*) { return absolute_value(next_real(rt)); }

double fn_truncate(Runtime& rt, StrBuf*) { return truncate_value(next_real(rt)); }

double fn_cos(Runtime& rt, StrBuf*) { return trig<host_cos>(rt, "cos"); }
double fn_sin(Runtime& rt, StrBuf*) { return trig<host_sin>(rt, "sin"); }
double fn_tan(Runtime& rt, StrBuf*) { return trig<host_tan>(rt, "tan"); }

double fn_atn(Runtime& rt, StrBuf*) {
    // The angle of the point (x, 1): the arctangent of x.
    return static_cast<float>(platform::math::atan2(next_real(rt), 1.0));
}

double fn_zero(Runtime& rt, StrBuf*) {
    next_real(rt);
    return 0;
}

double fn_sqr(Runtime& rt, StrBuf*) {
    const double x = next_real(rt);
    if (x < 0) {
        math_error(rt, kMathDomain, "sqrt");
        return kNaN;
    }
    return static_cast<float>(platform::math::sqrt(x));
}

}  // namespace vex::functions
