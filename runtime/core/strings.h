// String descriptors and the string heap of 8-byte blocks.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex {

uint16_t descriptor_length(const uint8_t* desc);

// Text of a descriptor. `capped` reads at most 2048 characters (variables and temporaries).
void read_descriptor(const Runtime& rt, const uint8_t* desc, bool capped, StrBuf& out);

// String assignment into a string variable (kind 2, 66) or into the string
// array element at arena offset `element` (kind 5, 69).
void assign_string_var(Runtime& rt, uint8_t kind, uint16_t index, const uint8_t* text, uint32_t len);
void assign_string_element(Runtime& rt, uint32_t element, const uint8_t* text, uint32_t len);

// Stores text into the string variable or element the operand names (reads
// subscripts for array kinds). Other kinds are ignored.
void string_assign(Runtime& rt, Operand op, const uint8_t* text, uint32_t len);

// Build temporary: mode 0 copies `text` into string temporary k, mode 1 appends it.
void build_temporary(Runtime& rt, int mode, uint16_t k, const uint8_t* text, uint32_t len);

// Releases a descriptor's blocks and empties it.
void release_descriptor(Runtime& rt, uint8_t* desc, bool by_length);

// Substring replacement (assignment to function 104): reads target, start and count.
void replace_substring(Runtime& rt, const uint8_t* source, uint32_t len);

}  // namespace vex
