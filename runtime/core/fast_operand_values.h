// Values of resolved operands: the decoded blocks' and the plans' reads.
#pragma once
#include <cstdint>

#include "runtime/core/expression_cache.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"

namespace vex {

// The arena offset of an element: a global array's element with one plain
// integer subscript inline, every other through the general checks.
[[gnu::always_inline]] inline uint32_t element_at(Runtime& rt, const FastOperand& o) {
    // The reference is read afresh on each call and nothing is cached, so a changed subscript
    // variable or a re-dimensioned array is picked up by the next read.
    const ElementRef& e = *static_cast<const ElementRef*>(o.p);
    // These tests come before the descriptor is touched: the array number is checked against the
    // table, and subscript type Int16 is what makes the int16_t read through p valid.
    if (e.count == 1 && !(e.kind & kFrame) && e.subscripts[0].type == FastOperand::Int16 && e.array < rt.arrays.size())
        [[likely]] {
        const ArrayDescriptor& d = rt.arrays[e.array];
        const int16_t sub = *static_cast<const int16_t*>(e.subscripts[0].p);
        // An array's storage opens with 3 bytes per dimension, followed by its elements. The
        // header must lie inside the array, and the array inside the arena, before the bound bytes
        // are read; type 0 marks a descriptor that is not in use.
        if (d.dims == 1 && d.type != 0 && sub >= 0 && d.end <= rt.arena.size() && d.start + 3u <= d.end) [[likely]] {
            // The highest subscript, high byte first: bytes 0x01 and 0x2C give 300.
            const int16_t bound = static_cast<int16_t>(rt.arena[d.start + 1] << 8 | rt.arena[d.start + 2]);
            const uint32_t size = element_size(e.kind);
            // With start 100, 4-byte elements and subscript 5, this gives 100 + 3 + 20 = 123.
            const uint32_t at = d.start + 3u + static_cast<uint32_t>(sub) * size;
            // Subscripts run from 0 up to and including the bound. The second test keeps the
            // element's last byte inside the array's storage.
            if (sub <= bound && at + size <= d.end) [[likely]]
                return at;
        }
    }
    return fast_element_address(rt, o);
}

// The arena offset of a Plain*Elem operand: its array is global and its one
// subscript a 16-bit entry (the translator checked), so only the array's
// current shape is looked at; anything unusual takes the general checks,
// which report the error as the machine does.
template <uint32_t kSize>
[[gnu::always_inline]] inline uint32_t plain_element_at(Runtime& rt, const FastOperand& o) {
    // Unlike element_at, nothing here tests the subscript count, the frame bit or the array
    // number, so an operand of another type must not be passed in.
    const ElementRef& e = *static_cast<const ElementRef*>(o.p);
    const ArrayDescriptor& d = rt.arrays[e.array];
    const int16_t sub = *static_cast<const int16_t*>(e.subscripts[0].p);
    // Computed before the sign of sub is known. Going through uint16_t keeps a negative subscript
    // small: -1 counts as 65535, and 65535 * 4 = 262140 stays far below the 32-bit limit; the test
    // of sub below then rejects it.
    const uint32_t at = d.start + 3u + static_cast<uint32_t>(static_cast<uint16_t>(sub)) * kSize;
    // As at is at least start + 3, at + kSize <= end also covers the header, so the bound bytes
    // need no range test of their own.
    if (d.dims == 1 && d.type != 0 && sub >= 0 && at + kSize <= d.end && d.end <= rt.arena.size()) [[likely]] {
        const int16_t bound = static_cast<int16_t>(rt.arena[d.start + 1] << 8 | rt.arena[d.start + 2]);
        if (sub <= bound) [[likely]]
            return at;
    }
    return fast_element_address(rt, o);
}

// The frame bit matters for finding the array, not for the element's width, so it is masked off
// before the width is chosen. Kinds other than int and long are read as floats.
inline int16_t element_int16(Runtime& rt, const FastOperand& o) {
    const uint32_t at = element_at(rt, o);
    switch (o.kind & ~kFrame) {
    case kIntElem: return arena_int16(rt, at);
    case kLongElem: return real_to_int16(arena_int32(rt, at));
    default: return real_to_int16(arena_float(rt, at));
    }
}

// A double holds each int16, int32 and float value exactly, so no case here rounds, where
// element_int16 has to convert.
inline double element_real(Runtime& rt, const FastOperand& o) {
    const uint32_t at = element_at(rt, o);
    switch (o.kind & ~kFrame) {
    case kIntElem: return arena_int16(rt, at);
    case kLongElem: return arena_int32(rt, at);
    default: return arena_float(rt, at);
    }
}

// Picks the read by the operand's resolved type. Wider values are converted by real_to_int16, long
// integers included, so a long and a real source follow one conversion rule.
[[gnu::always_inline]] inline int16_t value_int16(Runtime& rt, const FastOperand& o) {
    switch (o.type) {
    case FastOperand::Element: return element_int16(rt, o);
    case FastOperand::PlainInt16Elem: return arena_int16(rt, plain_element_at<2>(rt, o));
    case FastOperand::PlainInt32Elem: return real_to_int16(arena_int32(rt, plain_element_at<4>(rt, o)));
    case FastOperand::PlainFloatElem: return real_to_int16(arena_float(rt, plain_element_at<4>(rt, o)));
    // Frame variables are looked up by index at each read, whereas the table operands below hold a
    // direct address in p.
    case FastOperand::FrameInt16: return int_var(rt, kIntVarF, o.index);
    case FastOperand::FrameInt32: return real_to_int16(long_var(rt, kLongVarF, o.index));
    case FastOperand::FrameFloat32: return real_to_int16(real_var(rt, kRealVarF, o.index));
    case FastOperand::Int16: return *static_cast<const int16_t*>(o.p);
    case FastOperand::Int32: return real_to_int16(*static_cast<const int32_t*>(o.p));
    case FastOperand::Float32: return real_to_int16(*static_cast<const float*>(o.p));
    case FastOperand::Float64: return real_to_int16(*static_cast<const double*>(o.p));
    // A type without a case of its own is handed on as a plain operand, rebuilt from its kind and
    // index.
    default: return fetch_integer(rt, Operand{o.kind, o.index});
    }
}

// Same choice of case as value_int16, but long and real values arrive unrounded, so a caller that
// needs a fraction or more than 16 bits must use this one.
[[gnu::always_inline]] inline double value_real(Runtime& rt, const FastOperand& o) {
    switch (o.type) {
    case FastOperand::Element: return element_real(rt, o);
    case FastOperand::PlainInt16Elem: return arena_int16(rt, plain_element_at<2>(rt, o));
    case FastOperand::PlainInt32Elem: return arena_int32(rt, plain_element_at<4>(rt, o));
    case FastOperand::PlainFloatElem: return arena_float(rt, plain_element_at<4>(rt, o));
    case FastOperand::FrameInt16: return int_var(rt, kIntVarF, o.index);
    case FastOperand::FrameInt32: return long_var(rt, kLongVarF, o.index);
    case FastOperand::FrameFloat32: return real_var(rt, kRealVarF, o.index);
    case FastOperand::Int16: return *static_cast<const int16_t*>(o.p);
    case FastOperand::Int32: return *static_cast<const int32_t*>(o.p);
    case FastOperand::Float32: return *static_cast<const float*>(o.p);
    case FastOperand::Float64: return *static_cast<const double*>(o.p);
    default: return fetch_real(rt, Operand{o.kind, o.index});
    }
}

// T must match d.type, as nothing checks it here. The operand keeps a const pointer because reads
// share it; casting that away is valid only when it points at a variable's entry, not at a
// constant object.
template <typename T>
inline T& resolved_entry(const FastOperand& d) {
    return *static_cast<T*>(const_cast<void*>(d.p));
}

// The stores of the assignment statement (an integer or a real source), on a
// resolved destination: a table entry, a frame variable or an element.
inline void store_resolved(Runtime& rt, const FastOperand& d, int16_t v) {
    // The source was evaluated before this call, and a destination's subscripts are read only now,
    // so a source expression that changes a subscript variable affects which element is written.
    // An int16 fits each destination type exactly, so no case converts with loss.
    switch (d.type) {
    case FastOperand::Int16: resolved_entry<int16_t>(d) = v; return;
    case FastOperand::Int32: resolved_entry<int32_t>(d) = v; return;
    case FastOperand::Float32: resolved_entry<float>(d) = v; return;
    case FastOperand::PlainInt16Elem: set_arena_int16(rt, plain_element_at<2>(rt, d), v); return;
    case FastOperand::PlainInt32Elem: set_arena_int32(rt, plain_element_at<4>(rt, d), v); return;
    case FastOperand::PlainFloatElem: set_arena_float(rt, plain_element_at<4>(rt, d), v); return;
    case FastOperand::Element: {
        const uint32_t at = element_at(rt, d);
        switch (d.kind & ~kFrame) {
        case kIntElem: set_arena_int16(rt, at, v); return;
        case kLongElem: set_arena_int32(rt, at, v); return;
        default: set_arena_float(rt, at, v); return;
        }
    }
    // What is neither a table entry nor an element is taken as a frame variable and chosen by
    // kind; a kind other than int or long is written as a real.
    default:
        switch (d.kind) {
        case kIntVarF: int_var(rt, d.kind, d.index) = v; return;
        case kLongVarF: long_var(rt, d.kind, d.index) = v; return;
        default: real_var(rt, d.kind, d.index) = v; return;
        }
    }
}

// Chosen over the integer form by the static type of v, so a caller holding an int16_t must not
// widen it first. Integer destinations go through the runtime's own conversions rather than a C++
// cast.
inline void store_resolved(Runtime& rt, const FastOperand& d, double v) {
    switch (d.type) {
    case FastOperand::Int16: resolved_entry<int16_t>(d) = real_to_int16(v); return;
    case FastOperand::Int32: resolved_entry<int32_t>(d) = real_to_int32(v); return;
    case FastOperand::Float32: resolved_entry<float>(d) = static_cast<float>(v); return;
    // Narrowed to single precision before the conversion: 2.4999999999 reaches real_to_int16 as
    // exactly 2.5. The int variable case above passes the double itself.
    case FastOperand::PlainInt16Elem:
        set_arena_int16(rt, plain_element_at<2>(rt, d), real_to_int16(static_cast<float>(v)));
        return;
    // No narrowing for a long: a float cannot hold 16777217 and would turn it into 16777216.
    case FastOperand::PlainInt32Elem: set_arena_int32(rt, plain_element_at<4>(rt, d), real_to_int32(v)); return;
    case FastOperand::PlainFloatElem: set_arena_float(rt, plain_element_at<4>(rt, d), static_cast<float>(v)); return;
    case FastOperand::Element: {
        const uint32_t at = element_at(rt, d);
        switch (d.kind & ~kFrame) {
        case kIntElem: set_arena_int16(rt, at, real_to_int16(static_cast<float>(v))); return;
        case kLongElem: set_arena_int32(rt, at, real_to_int32(v)); return;
        default: set_arena_float(rt, at, static_cast<float>(v)); return;
        }
    }
    default:
        switch (d.kind) {
        case kIntVarF: int_var(rt, d.kind, d.index) = real_to_int16(v); return;
        case kLongVarF: long_var(rt, d.kind, d.index) = real_to_int32(v); return;
        default: real_var(rt, d.kind, d.index) = static_cast<float>(v); return;
        }
    }
}

}  // namespace vex
