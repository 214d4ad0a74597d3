// The variable store: table access through the table bases, arrays in the
// arena, and the numeric assignment every statement stores numbers with.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex {

[[noreturn]] void outside_table(Runtime& rt, const char* table, uint8_t kind, uint32_t index);

inline uint32_t based(uint8_t kind, uint16_t index, uint32_t base) { return (kind & kFrame) ? base + index : index; }

// Checked references into the variable tables; global kinds index from the
// table start, frame kinds from the current base.
inline int16_t& int_var(Runtime& rt, uint8_t kind, uint16_t index) {
    const uint32_t at = based(kind, index, rt.int_base);
    if (at >= rt.ints.size()) [[unlikely]] outside_table(rt, "integer variable", kind, at);
    return rt.ints[at];
}
inline int32_t& long_var(Runtime& rt, uint8_t kind, uint16_t index) {
    const uint32_t at = based(kind, index, rt.long_base);
    if (at >= rt.longs.size()) [[unlikely]] outside_table(rt, "long variable", kind, at);
    return rt.longs[at];
}
inline float& real_var(Runtime& rt, uint8_t kind, uint16_t index) {
    const uint32_t at = based(kind, index, rt.real_base);
    if (at >= rt.reals.size()) [[unlikely]] outside_table(rt, "real variable", kind, at);
    return rt.reals[at];
}
uint8_t* string_var(Runtime& rt, uint8_t kind, uint16_t index);  // 6-byte descriptor
ArrayDescriptor& array_descriptor(Runtime& rt, uint8_t kind, uint16_t index);

// Element size in the arena for an array operand kind.
uint32_t element_size(uint8_t kind);

// Arena offset of the element named by an array operand; reads the subscript
// data at the program counter. Subscripts outside the bounds end the run.
uint32_t element_address(Runtime& rt, Operand op);

// Stores a number into the variable or element the operand names (reading
// subscripts for array kinds); other kinds are ignored.
void numeric_assign(Runtime& rt, Operand op, double value);

// Arena values in the machine's byte order (little-endian).
int16_t arena_int16(const Runtime& rt, uint32_t at);
int32_t arena_int32(const Runtime& rt, uint32_t at);
float arena_float(const Runtime& rt, uint32_t at);
void set_arena_int16(Runtime& rt, uint32_t at, int16_t v);
void set_arena_int32(Runtime& rt, uint32_t at, int32_t v);
void set_arena_float(Runtime& rt, uint32_t at, float v);

}  // namespace vex
