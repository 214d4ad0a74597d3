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

// Whether a string variable and the temporary it was last built in lie so
// that building the variable again from itself plus more characters, the
// general way, would leave both chains in the blocks they hold and only add
// to their ends: the variable's text (4 to 2048 characters) begins the
// temporary's, in as many blocks; both chains whole, ascending, and with every
// other block in their stretch taken, from where the next allocations start
// their search; and the hint just past the variable's chain. Gives the last
// block of each chain.
bool append_layout(const Runtime& rt, const uint8_t* var, const uint8_t* temp, uint32_t& var_last, uint32_t& temp_last);

// Writes `len` characters at character `at` of the long string in `desc`
// (its chain as many blocks as `at` characters take, the last `last`) and
// takes new blocks after `last` as the allocation rule takes them; the
// length becomes at + len and the hint the block after the chain. False,
// with nothing changed, when the heap has no room for them: the general
// path then fails as it fails.
bool append_in_place(Runtime& rt, uint8_t* desc, uint32_t& last, uint32_t at, const uint8_t* text, uint32_t len);

// Substring replacement (assignment to function 104): reads target, start and count.
void replace_substring(Runtime& rt, const uint8_t* source, uint32_t len);

}  // namespace vex
