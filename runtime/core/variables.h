// The variable store: table access through the table bases, arrays in the
// arena, and the numeric assignment every statement stores numbers with.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex {

// Checked references into the variable tables; global kinds index from the
// table start, frame kinds from the current base.
int16_t& int_var(Runtime& rt, uint8_t kind, uint16_t index);
int32_t& long_var(Runtime& rt, uint8_t kind, uint16_t index);
float& real_var(Runtime& rt, uint8_t kind, uint16_t index);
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
