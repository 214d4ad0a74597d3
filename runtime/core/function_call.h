// The function evaluator: an operand of kind 253 with its function code.
#pragma once
#include <cstdint>

#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"

namespace vex {

// Runs built-in or user function `code`, whose argument operands follow in the
// code. A string function writes *out (which must then be non-null).
double call_function(Runtime& rt, uint16_t code, StrBuf* out);

// User functions (codes 80..99, 180..199): a call with a nested dispatcher run.
double call_user_function(Runtime& rt, uint16_t code, StrBuf* out);

}  // namespace vex
