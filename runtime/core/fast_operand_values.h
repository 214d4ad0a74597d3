// Values of resolved operands: the decoded blocks' and the plans' reads.
#pragma once
#include <cstdint>

#include "runtime/core/expression_cache.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"

namespace vex {

inline int16_t element_int16(Runtime& rt, const FastOperand& o) {
    const uint32_t at = fast_element_address(rt, o);
    switch (o.kind & ~kFrame) {
    case kIntElem: return arena_int16(rt, at);
    case kLongElem: return real_to_int16(arena_int32(rt, at));
    default: return real_to_int16(arena_float(rt, at));
    }
}

inline double element_real(Runtime& rt, const FastOperand& o) {
    const uint32_t at = fast_element_address(rt, o);
    switch (o.kind & ~kFrame) {
    case kIntElem: return arena_int16(rt, at);
    case kLongElem: return arena_int32(rt, at);
    default: return arena_float(rt, at);
    }
}

[[gnu::always_inline]] inline int16_t value_int16(Runtime& rt, const FastOperand& o) {
    switch (o.type) {
    case FastOperand::Element: return element_int16(rt, o);
    case FastOperand::FrameInt16: return int_var(rt, kIntVarF, o.index);
    case FastOperand::FrameInt32: return real_to_int16(long_var(rt, kLongVarF, o.index));
    case FastOperand::FrameFloat32: return real_to_int16(real_var(rt, kRealVarF, o.index));
    case FastOperand::Int16: return *static_cast<const int16_t*>(o.p);
    case FastOperand::Int32: return real_to_int16(*static_cast<const int32_t*>(o.p));
    case FastOperand::Float32: return real_to_int16(*static_cast<const float*>(o.p));
    case FastOperand::Float64: return real_to_int16(*static_cast<const double*>(o.p));
    default: return fetch_integer(rt, Operand{o.kind, o.index});
    }
}

[[gnu::always_inline]] inline double value_real(Runtime& rt, const FastOperand& o) {
    switch (o.type) {
    case FastOperand::Element: return element_real(rt, o);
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

}  // namespace vex
