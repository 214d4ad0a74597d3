/*
 * Turns operands into storage places and stores numbers there, raising a runtime error when a
 * place does not exist. numeric_assign writes either to a variable table or, for array kinds, to
 * the arena offset that element_address returns. To find that offset, element_address consumes the
 * subscripts from the program stream, and each subscript is an operand of its own, so the call can
 * recurse. Failed checks end in runtime_error and do not return.
 */
#include "runtime/core/variables.h"

#include <cstring>
#include <string>

#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"

namespace vex {

void outside_table(Runtime& rt, const char* table, uint8_t kind, uint32_t index) {
    runtime_error(rt, kErrVariableOutOfTable,
                  std::string(table) + " index " + std::to_string(index) + " (operand kind " +
                      std::to_string(kind) + ") is outside its table");
}

namespace {

// Nested subscripts (a subscript that is itself an element) only come from
// damaged code; the guard keeps the host stack safe.
struct NestGuard {
    Runtime& rt;
    explicit NestGuard(Runtime& r) : rt(r) {
        // Counts before testing, so depth 200 still passes and depth 201 raises the error.
        if (++rt.nesting > 200) runtime_error(rt, kErrNestingTooDeep);
    }
    ~NestGuard() { --rt.nesting; }
};

}  // namespace

uint8_t* string_var(Runtime& rt, uint8_t kind, uint16_t index) {
    // A frame kind with index 5 and string_base 10 gives slot 15, whose descriptor starts at byte
    // 90.
    const uint32_t at = based(kind, index, rt.string_base);
    if (at >= rt.string_capacity) runtime_error(rt, 516);
    return &rt.strings[at * 6];
}

void element_error(Runtime& rt, ElementFault fault, uint16_t array, int16_t subscript, int16_t bound) {
    switch (fault) {
    // No case needs a break, since runtime_error does not return.
    case ElementFault::WrongCount: runtime_error(rt, 523);
    case ElementFault::Undeclared:
        runtime_error(rt, kErrSubscriptOutOfRange, "array " + std::to_string(array) + " is used before it is declared");
    case ElementFault::OutOfBounds:
        runtime_error(rt, kErrSubscriptOutOfRange,
                      "subscript " + std::to_string(subscript) + " of array " + std::to_string(array) +
                          " is outside 0 to " + std::to_string(bound));
    case ElementFault::OutsideBlock:
        runtime_error(rt, kErrSubscriptOutOfRange, "element of array " + std::to_string(array) + " lies outside its block");
    }
    runtime_error(rt, kErrSubscriptOutOfRange);
}

uint32_t element_address(Runtime& rt, Operand op) {
    NestGuard guard(rt);
    // The count byte precedes the subscripts, so it has to be read before any of them is fetched.
    const unsigned count = read_byte(rt);
    // With bounds 3 and 4, subscripts 2 and 1 give offset 2 * 5 + 1 = 11; a 2-byte integer element
    // then lies 6 + 22 = 28 bytes past the block's start.
    return element_address_with(
        rt, op, count, [&rt](unsigned) { return fetch_integer(rt, read_operand(rt)); },
        [&](ElementFault fault, int16_t sub, int16_t bound) { element_error(rt, fault, op.index, sub, bound); });
}

void numeric_assign(Runtime& rt, Operand op, double value) {
    switch (op.kind) {
    case kRealVar: case kRealVarF: real_var(rt, op.kind, op.index) = static_cast<float>(value); break;
    case kRealElem: case kRealElemF:
        set_arena_float(rt, element_address(rt, op), static_cast<float>(value));
        break;
    case kIntVar: case kIntVarF: int_var(rt, op.kind, op.index) = real_to_int16(value); break;
    case kIntElem: case kIntElemF: set_arena_int16(rt, element_address(rt, op), real_to_int16(value)); break;
    case kLongVar: case kLongVarF: long_var(rt, op.kind, op.index) = real_to_int32(value); break;
    case kLongElem: case kLongElemF: set_arena_int32(rt, element_address(rt, op), real_to_int32(value)); break;
    case kStringElem: case kStringElemF: element_address(rt, op); break;  // its subscripts are read all the same
    default: break;
    }
}

}  // namespace vex
