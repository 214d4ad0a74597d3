// Argument reads of the built-in functions. A function's arguments are the
// operands that follow its own operand in the code, each read and evaluated
// in turn (an argument may itself be a function with arguments of its own).
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex::functions {

inline double next_real(Runtime& rt) { return fetch_real(rt, read_operand(rt)); }

inline void next_string(Runtime& rt, StrBuf& out) { fetch_string(rt, read_operand(rt), out); }

// Evaluates one argument of any kind for its side effects only.
inline void skip_argument(Runtime& rt) { fetch_and_discard(rt, read_operand(rt)); }

// A count, position or character code: toward zero, then its low 16 bits.
inline int16_t to_int16(double v) { return real_to_int16(v); }

}  // namespace vex::functions
