// Operands and expression blocks: how statements read their arguments.
//
// The usual argument read is one call: arg_integer / arg_real / arg_string
// evaluate the expression block at the program counter and return the value of
// the result operand behind it.
#pragma once
#include <cstdint>

#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"

namespace vex {

struct Operand {
    uint8_t kind;
    uint16_t index;
};

// Operand kinds of the image (as they stand in the code).
enum OperandKind : uint8_t {
    kRealConst = 1, kStringVar = 2, kRealVar = 3, kRealElem = 4, kStringElem = 5,
    kIntVar = 6, kIntElem = 7, kIntConst = 8, kLongVar = 10, kLongElem = 11,
    kLongConst = 12, kStringConst = 31, kRealTemp = 32, kStringTemp = 33, kIntTemp = 34,
    kFrame = 64,  // added to a variable kind: indexed from the current table base
    kStringVarF = 66, kRealVarF = 67, kRealElemF = 68, kStringElemF = 69, kIntVarF = 70,
    kIntElemF = 71, kLongVarF = 74, kLongElemF = 75, kFunction = 253,
};

bool is_string_kind(uint8_t kind);
// A string-valued operand: a string kind, or a function code of 100 and up.
bool is_string_operand(Operand op);

// Code access at the program counter; every read stays inside the code buffer.
inline uint8_t read_byte(Runtime& rt) { return rt.code[rt.pc++]; }
inline uint16_t read_word(Runtime& rt) {
    const uint16_t v = static_cast<uint16_t>(rt.code[rt.pc] << 8 | rt.code[rt.pc + 1]);
    rt.pc = static_cast<uint16_t>(rt.pc + 2);
    return v;
}
inline Operand read_operand(Runtime& rt) {
    Operand op{rt.code[rt.pc], static_cast<uint16_t>(rt.code[rt.pc + 1] << 8 | rt.code[rt.pc + 2])};
    rt.pc = static_cast<uint16_t>(rt.pc + 3);
    return op;
}

// Runs the expression block at the program counter (lead byte 0xFF ... 0xFE);
// leaves the program counter on the result operand.
void eval_decoded_block(Runtime& rt);
inline void eval_block(Runtime& rt) {
    if (rt.code[rt.pc + 1] == 0xFE) {  // empty block: most arguments are a plain operand
        rt.pc = static_cast<uint16_t>(rt.pc + 2);
        return;
    }
    eval_decoded_block(rt);
}

// Values of an operand already read; array kinds and functions read their
// trailing subscripts or arguments from the code.
double fetch_real(Runtime& rt, Operand op);       // "operand value as real"
int16_t fetch_integer(Runtime& rt, Operand op);   // "operand value as integer"
void fetch_string(Runtime& rt, Operand op, StrBuf& out);

// Evaluates an operand whose value nothing uses: its subscripts are read and
// its functions run all the same.
void fetch_and_discard(Runtime& rt, Operand op);

// Expression argument: block, then result operand, as a value.
int16_t arg_integer(Runtime& rt);
double arg_real(Runtime& rt);
void arg_string(Runtime& rt, StrBuf& out);

// Real to integer as the machine does it: toward zero, then the low 32 or 16
// bits. Outside the 64-bit range (and NaN) the FPU gives its "indefinite"
// integer, whose low bits are all zero.
inline int32_t real_to_int32(double v) {
    if (!(v > -9.2e18 && v < 9.2e18)) [[unlikely]] return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v))));
}
inline int16_t real_to_int16(double v) { return static_cast<int16_t>(real_to_int32(v)); }

}  // namespace vex
