// The variable store: table access through the table bases, arrays in the
// arena, and the numeric assignment every statement stores numbers with.
#pragma once
#include <cstdint>
#include <cstring>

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
inline ArrayDescriptor& array_descriptor(Runtime& rt, uint8_t kind, uint16_t index) {
    const uint32_t at = based(kind, index, rt.array_base);
    if (at >= rt.arrays.size()) [[unlikely]] outside_table(rt, "array", kind, at);
    return rt.arrays[at];
}

// Element size in the arena for an array operand kind.
inline uint32_t element_size(uint8_t kind) {
    switch (kind & ~kFrame) {
    case kStringElem: return 6;
    case kIntElem: return 2;
    default: return 4;  // real and long
    }
}

enum class ElementFault { WrongCount, Undeclared, OutOfBounds, OutsideBlock };
[[noreturn]] void element_error(Runtime& rt, ElementFault fault, uint16_t array, int16_t subscript = 0,
                                int16_t bound = 0);

// Arena offset of the element of array operand `op` with `count` subscripts,
// subscript k given by subscript(k). Every subscript must lie within its
// declared bound, and the element within the array's block; `fault` is called
// (and must not return) when one does not.
template <typename SubscriptFn, typename FaultFn>
inline uint32_t element_address_with(Runtime& rt, Operand op, unsigned count, SubscriptFn&& subscript, FaultFn&& fault) {
    const ArrayDescriptor& d = array_descriptor(rt, op.kind, op.index);
    if (count != d.dims) [[unlikely]] fault(ElementFault::WrongCount, 0, 0);
    if (d.type == 0 || d.end > rt.arena.size() || d.start + 3u * d.dims > d.end) [[unlikely]] {
        fault(ElementFault::Undeclared, 0, 0);
    }
    int64_t offset = 0;
    for (unsigned k = 0; k < count; ++k) {
        const int16_t sub = subscript(k);
        const uint32_t h = d.start + 3 * k;
        const int16_t bound = static_cast<int16_t>(rt.arena[h + 1] << 8 | rt.arena[h + 2]);
        if (sub < 0 || sub > bound) [[unlikely]] fault(ElementFault::OutOfBounds, sub, bound);
        offset = offset * (bound + 1) + sub;
    }
    const uint32_t size = element_size(op.kind);
    const int64_t at = d.start + 3 * static_cast<int64_t>(d.dims) + offset * size;
    if (at + size > d.end) [[unlikely]] fault(ElementFault::OutsideBlock, 0, 0);
    return static_cast<uint32_t>(at);
}

// Arena offset of the element named by an array operand; reads the subscript
// data at the program counter.
uint32_t element_address(Runtime& rt, Operand op);

// Stores a number into the variable or element the operand names (reading
// subscripts for array kinds); other kinds are ignored.
void numeric_assign(Runtime& rt, Operand op, double value);

// Arena values in the machine's byte order (little-endian).
template <typename T>
inline T arena_value(const Runtime& rt, uint32_t at) {
    T v;
    std::memcpy(&v, &rt.arena[at], sizeof v);
    return v;
}
template <typename T>
inline void set_arena_value(Runtime& rt, uint32_t at, T v) {
    std::memcpy(&rt.arena[at], &v, sizeof v);
}
inline int16_t arena_int16(const Runtime& rt, uint32_t at) { return arena_value<int16_t>(rt, at); }
inline int32_t arena_int32(const Runtime& rt, uint32_t at) { return arena_value<int32_t>(rt, at); }
inline float arena_float(const Runtime& rt, uint32_t at) { return arena_value<float>(rt, at); }
inline void set_arena_int16(Runtime& rt, uint32_t at, int16_t v) { set_arena_value(rt, at, v); }
inline void set_arena_int32(Runtime& rt, uint32_t at, int32_t v) { set_arena_value(rt, at, v); }
inline void set_arena_float(Runtime& rt, uint32_t at, float v) { set_arena_value(rt, at, v); }

}  // namespace vex
