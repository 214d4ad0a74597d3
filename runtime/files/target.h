// The "target" argument of the channel statements: the variable a statement
// stores into, read (subscripts included) before the statement checks its
// channel, so that a trapped error leaves nothing half-read.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex::files {

struct Target {
    Operand op{};
    uint32_t element = 0;  // arena offset, for array element kinds
};

// Expression block, then the operand; array elements have their address taken.
Target read_target(Runtime& rt);

bool is_string_variable(uint8_t kind);  // 2, 66
bool is_string_element(uint8_t kind);   // 5, 69
inline bool is_string_target(uint8_t kind) { return is_string_variable(kind) || is_string_element(kind); }

// Current length of a string target (0 for other kinds).
uint32_t string_length(Runtime& rt, const Target& t);

// String assignment into a string target; other kinds are left alone.
void assign_text(Runtime& rt, const Target& t, const uint8_t* text, uint32_t len);

// Numeric assignment into a numeric target (integers truncate toward zero).
void assign_number(Runtime& rt, const Target& t, double value);

}  // namespace vex::files
