// Floor, truncate, absolute value, square root and the trigonometric
// functions, as pure computations plus the handlers of their function codes.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::functions {

// The nudge of 1e-7 keeps values like 2.9999999 from flooring to 2.
int16_t floor_value(double x);
// The argument is rounded to single precision first; only non-negative
// values get the nudge, so negative values truncate toward zero.
int16_t truncate_value(double x);
float absolute_value(double x);

// Largest magnitude the cosine, sine and tangent accept (2^53); at and
// above it every bit of the angle's fraction is gone.
constexpr double kTrigLimit = 9007199254740992.0;

// Math library error kinds as the error hook numbers them.
enum MathErrorKind : int { kMathDomain = 1, kMathTotalLoss = 5 };

double fn_floor(Runtime& rt, StrBuf* out);        // 3
double fn_constant_one(Runtime& rt, StrBuf* out); // 21
double fn_abs(Runtime& rt, StrBuf* out);          // 24
double fn_truncate(Runtime& rt, StrBuf* out);     // 25
double fn_cos(Runtime& rt, StrBuf* out);          // 37
double fn_sin(Runtime& rt, StrBuf* out);          // 38
double fn_tan(Runtime& rt, StrBuf* out);          // 39
double fn_atn(Runtime& rt, StrBuf* out);          // 40
double fn_zero(Runtime& rt, StrBuf* out);         // 43 and 46
double fn_sqr(Runtime& rt, StrBuf* out);          // 47

}  // namespace vex::functions
