/*
 * Reads the place a statement stores into, then stores text or a number there. read_target
 * consumes the operand's code once and fixes the arena offset of an array element; the length and
 * assignment functions work from that Target later, choosing by operand kind and passing over
 * kinds they do not serve.
 */
#include "runtime/files/target.h"

#include "runtime/core/errors.h"
#include "runtime/core/error_table.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex::files {

bool is_string_variable(uint8_t kind) { return kind == kStringVar || kind == kStringVarF; }
bool is_string_element(uint8_t kind) { return kind == kStringElem || kind == kStringElemF; }

Target read_target(Runtime& rt) {
    eval_block(rt);
    Target t;
    t.op = read_operand(rt);
    if (is_array_kind(t.op.kind)) {
        t.element = element_address(rt, t.op);
    } else if (t.op.kind == kFunction) {
        // Not a variable: step over the function's arguments without running it.
        const auto next = skip_operand(rt.code_view(), static_cast<size_t>(rt.pc) - 3);
        // The skip starts 3 bytes back, at the operand's own beginning, because read_operand has
        // already moved pc on. pc changes only once an end has been found.
        if (!next) runtime_error(rt, kErrCodeOutOfRange, "a function operand runs past the end of the code");
        rt.pc = static_cast<uint16_t>(*next);
    }
    return t;
}

// Looks at the descriptor on each call, so the result is the length now, not when the target was
// read.
uint32_t string_length(Runtime& rt, const Target& t) {
    if (is_string_variable(t.op.kind)) return descriptor_length(string_var(rt, t.op.kind, t.op.index));
    if (is_string_element(t.op.kind)) return descriptor_length(&rt.arena[t.element]);
    return 0;
}

void assign_text(Runtime& rt, const Target& t, const uint8_t* text, uint32_t len) {
    if (is_string_variable(t.op.kind)) assign_string_var(rt, t.op.kind, t.op.index, text, len);
    else if (is_string_element(t.op.kind)) assign_string_element(rt, t.element, text, len);
}

// Real targets narrow the double to float. String and function kinds reach the default case, which
// drops the value.
void assign_number(Runtime& rt, const Target& t, double value) {
    switch (t.op.kind) {
    case kRealVar: case kRealVarF: real_var(rt, t.op.kind, t.op.index) = static_cast<float>(value); break;
    case kIntVar: case kIntVarF: int_var(rt, t.op.kind, t.op.index) = real_to_int16(value); break;
    case kLongVar: case kLongVarF: long_var(rt, t.op.kind, t.op.index) = real_to_int32(value); break;
    case kRealElem: case kRealElemF: set_arena_float(rt, t.element, static_cast<float>(value)); break;
    case kIntElem: case kIntElemF: set_arena_int16(rt, t.element, real_to_int16(value)); break;
    case kLongElem: case kLongElemF: set_arena_int32(rt, t.element, real_to_int32(value)); break;
    default: break;
    }
}

}  // namespace vex::files
