// String descriptors and the string heap of 8-byte blocks.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/operands.h"

namespace vex {

uint16_t descriptor_length(const uint8_t* desc);

// Text of a descriptor. `capped` reads at most 2048 characters (variables and temporaries).
void read_descriptor(const Runtime& rt, const uint8_t* desc, bool capped, StrBuf& out);

// Characters from..to-1 of the text read_descriptor gives (fewer where it
// ends). Returns the length of that text counted no further than the larger
// of `reach` and `to`, so a caller learns whether the text reaches a place
// without reading it all.
uint32_t read_descriptor_part(const Runtime& rt, const uint8_t* desc, bool capped, uint32_t from, uint32_t to,
                              uint32_t reach, StrBuf& out);

// Length of the text read_descriptor gives, without copying it.
uint32_t read_length(const Runtime& rt, const uint8_t* desc, bool capped);

// A string variable, temporary or constant: an operand whose value is read
// without reading code, so the functions that need only part of it can read
// their other arguments first and then just that part.
struct PlainString {
    const uint8_t* desc;  // variable or temporary (read capped), else null
    const uint8_t* text;  // constant: its bytes in the pool
    uint32_t len;

    // As read_descriptor_part, on this string's text.
    uint32_t part(const Runtime& rt, uint32_t from, uint32_t to, uint32_t reach, StrBuf& out) const;
    uint32_t length(const Runtime& rt) const;
};

// Fills `out` and returns true for a plain string operand, raising the index
// errors a read would raise; returns false for every other operand.
bool plain_string(Runtime& rt, Operand op, PlainString& out);

// The text of string constant `index` in the pool (error 522 outside the table).
std::string_view string_constant(Runtime& rt, uint16_t index);

// String assignment into a string variable (kind 2, 66) or into the string
// array element at arena offset `element` (kind 5, 69).
void assign_string_var(Runtime& rt, uint8_t kind, uint16_t index, const uint8_t* text, uint32_t len);
void assign_string_element(Runtime& rt, uint32_t element, const uint8_t* text, uint32_t len);

// Stores text into the string variable or element the operand names (reads
// subscripts for array kinds). Other kinds are ignored.
void string_assign(Runtime& rt, Operand op, const uint8_t* text, uint32_t len);

// Build temporary: mode 0 copies `text` into string temporary k, mode 1 appends it.
void build_temporary(Runtime& rt, int mode, uint16_t k, const uint8_t* text, uint32_t len);

// Mode 0 with `left`, then mode 1 with `right`: the string add. The append
// starts at the copy's last block without walking the chain to it.
void build_concatenation(Runtime& rt, uint16_t k, const uint8_t* left, uint32_t left_len, const uint8_t* right,
                         uint32_t right_len);

// Releases a descriptor's blocks and empties it.
void release_descriptor(Runtime& rt, uint8_t* desc, bool by_length);

// Substring replacement (assignment to function 104): reads target, start and count.
void replace_substring(Runtime& rt, const uint8_t* source, uint32_t len);

}  // namespace vex
