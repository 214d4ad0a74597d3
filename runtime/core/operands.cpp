/*
 * Evaluates the expressions that stand in front of statement arguments. A block is a run of
 * records, each an operator, a mode, a result slot and two operands; a record leaves its value in
 * an integer, real or string temporary, where later records or the argument's result operand pick
 * it up. The fetch functions turn one operand into a value and share the program counter with the
 * record reader. Array subscripts and function arguments follow their operand in the code, so an
 * operand has to be fetched before the next one is read.
 */
#include "runtime/core/operands.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/function_call.h"
#include "runtime/core/function_table.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "runtime/core/expression_cache.h"
#include "runtime/core/operators.h"

// The C library's pow, opened at its first use.
#include "platform/math/host_math.h"

namespace vex {
namespace {

enum Operator : uint8_t {
    kMul = 42, kAdd = 43, kSub = 45, kDiv = 47, kLess = 60, kEqual = 61, kGreater = 62,
    kIntDiv = 92, kPow = 94, kMod = 199, kOr = 216, kGreaterEq = 217, kAnd = 218,
    kLessEq = 219, kNotEqual = 220,
};

// These three sets decide which table takes the result of real arithmetic, and they are not the
// same. An integer constant (8) counts for addition only; an integer temporary (34) counts for
// multiplication and addition, but not for subtraction or division. So an integer variable plus a
// constant lands in int_temps, while the same variable times that constant lands in real_temps.
inline bool in_mul_int_kinds(uint8_t k) { return k == 6 || k == 7 || k == 34 || k == 71; }
inline bool in_add_int_kinds(uint8_t k) { return k == 6 || k == 7 || k == 8 || k == 34 || k == 71; }
inline bool in_sub_int_kinds(uint8_t k) { return k == 6 || k == 7 || k == 71; }

inline void check_temp(Runtime& rt, uint8_t result) {
    if (result >= 99) {
        runtime_error(rt, kErrTemporaryOutOfRange,
                      "expression result temporary " + std::to_string(result) + " (there are 99)");
    }
}

// True is -1, all bits set, so the bitwise AND and OR operators also work on truth values: -1 & -1
// is -1, and -1 | 0 is -1.
inline int16_t truth(bool b) { return b ? -1 : 0; }

// Comparison operators; returns false for any other operator.
template <typename T>
inline bool compare(uint8_t op, T a, T b, int16_t& out) {
    switch (op) {
    case kLess: out = truth(a < b); return true;
    case kEqual: out = truth(a == b); return true;
    case kGreater: out = truth(a > b); return true;
    case kGreaterEq: out = truth(a >= b); return true;
    case kLessEq: out = truth(a <= b); return true;
    case kNotEqual: out = truth(a != b); return true;
    default: return false;
    }
}

// Leaves 0 in the result temporary before raising the error, because control does not come back
// from runtime_error. int_result must name the table the quotient would have gone to. A result
// slot out of range is reported first, in place of the division.
[[noreturn]] void divide_by_zero(Runtime& rt, bool int_result, uint8_t result) {
    check_temp(rt, result);
    if (int_result) rt.int_temps[result] = 0;
    else rt.real_temps[result] = 0;
    runtime_error(rt, 1005);
}

}  // namespace

// The sources of a string temporary under construction are checked as the
// build does it, before they are read.
static void check_build_source(Runtime& rt, Operand op) {
    switch (op.kind) {
    case kRealConst: runtime_error(rt, 600);
    case kStringVar: case kStringVarF: case kStringTemp: {
        const uint32_t at = (op.kind & kFrame) ? rt.string_base + op.index : op.index;
        if (at >= rt.string_capacity) runtime_error(rt, 514);
        break;
    }
    default: break;
    }
}

// Length decides before content, so this is not dictionary order: "Z" sorts below "AA". Only
// strings of equal length are compared byte by byte, as unsigned values.
int compare_strings(const StrBuf& a, const StrBuf& b) {
    if (a.len != b.len) return a.len < b.len ? -1 : 1;
    const int c = std::memcmp(a.data(), b.data(), a.len);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Computes in int and keeps the low 16 bits, so overflow wraps without an error: 300 * 300 is
// 90000 and is stored as 24464. Both division operators truncate toward zero here, 7 / 2 giving 3
// and -7 / 2 giving -3.
void apply_integer(Runtime& rt, uint8_t op, uint8_t result, int16_t a, int16_t b) {
    int16_t r;
    switch (op) {
    case kMul: r = static_cast<int16_t>(a * b); break;
    case kAdd: r = static_cast<int16_t>(a + b); break;
    case kSub: r = static_cast<int16_t>(a - b); break;
    case kDiv:
    case kIntDiv:
        if (b == 0) divide_by_zero(rt, true, result);
        r = static_cast<int16_t>(a / b);
        break;
    case kMod:
        if (b == 0) divide_by_zero(rt, true, result);
        r = static_cast<int16_t>(a % b);
        break;
    case kPow: r = real_to_int16(platform::math::pow(static_cast<double>(a), static_cast<double>(b))); break;
    case kOr: r = static_cast<int16_t>(a | b); break;
    case kAnd: r = static_cast<int16_t>(a & b); break;
    default:
        if (!compare(op, a, b, r)) return;  // unknown operator: nothing is written
    }
    check_temp(rt, result);
    rt.int_temps[result] = r;
}

// Arithmetic is done in doubles; the operand kinds only choose the result table for add, subtract,
// multiply and divide. Two integer variables holding 30000 add up to 60000, which goes to
// int_temps as -5536.
void apply_real(Runtime& rt, uint8_t op, uint8_t result, double a, double b, uint8_t left_kind,
                uint8_t right_kind) {
    bool int_result = false;
    double r = 0;
    switch (op) {
    case kMul: int_result = in_mul_int_kinds(left_kind) && in_mul_int_kinds(right_kind); r = a * b; break;
    case kAdd: int_result = in_add_int_kinds(left_kind) && in_add_int_kinds(right_kind); r = a + b; break;
    case kSub: int_result = in_sub_int_kinds(left_kind) && in_sub_int_kinds(right_kind); r = a - b; break;
    case kDiv:
        int_result = in_sub_int_kinds(left_kind) && in_sub_int_kinds(right_kind);
        if (b == 0) divide_by_zero(rt, int_result, result);
        r = a / b;
        break;
    case kPow: r = platform::math::pow(a, b); break;
    case kIntDiv:
    case kMod:
    case kOr:
    case kAnd: {
        const int16_t i = real_to_int16(a), j = real_to_int16(b);
        int16_t v;
        // The divisor is tested after conversion, so integer division of 5 by 0.5 raises the error
        // too: 0.5 truncates to 0.
        if ((op == kIntDiv || op == kMod) && j == 0) divide_by_zero(rt, true, result);
        if (op == kIntDiv) v = static_cast<int16_t>(i / j);
        else if (op == kMod) v = static_cast<int16_t>(i % j);
        else if (op == kOr) v = static_cast<int16_t>(i | j);
        else v = static_cast<int16_t>(i & j);
        check_temp(rt, result);
        rt.int_temps[result] = v;
        return;
    }
    default: {
        int16_t t;
        if (!compare(op, a, b, t)) return;
        check_temp(rt, result);
        rt.int_temps[result] = t;
        return;
    }
    }
    check_temp(rt, result);
    if (int_result) rt.int_temps[result] = real_to_int16(r);
    else rt.real_temps[result] = r;
}

// Mode 1 sends both operands down the integer path; otherwise the left operand alone decides
// between strings and reals. On each path the left value is fetched before the right operand is
// read, because fetching may consume subscripts or arguments that lie between the two.
void run_record_from_code(Runtime& rt, uint8_t op, uint8_t mode, uint8_t result) {
    const Operand lo = read_operand(rt);
    if (mode == 1) {
        const int16_t a = fetch_integer(rt, lo);
        const Operand ro = read_operand(rt);
        const int16_t b = fetch_integer(rt, ro);
        apply_integer(rt, op, result, a, b);
        return;
    }
    if (is_string_operand(lo)) {
        StrBuf left;
        if (op == kAdd) check_build_source(rt, lo);
        fetch_string(rt, lo, left);
        const Operand ro = read_operand(rt);
        if (op == kAdd) {
            StrBuf right;
            check_build_source(rt, ro);
            fetch_string(rt, ro, right);
            build_concatenation(rt, result, left.data(), left.len, right.data(), right.len);
            return;
        }
        StrBuf right;
        fetch_string(rt, ro, right);
        const int c = compare_strings(left, right);
        // The ordering is recast as two numbers so that the numeric comparisons can serve strings:
        // less gives 0 and 1, equal gives 0 and 0, greater gives 1 and 0. For "less than" with the
        // left string smaller, 0 < 1 stores -1.
        apply_real(rt, op, result, c > 0 ? 1 : 0, c < 0 ? 1 : 0, lo.kind, ro.kind);
        return;
    }
    const double a = fetch_real(rt, lo);
    const Operand ro = read_operand(rt);
    const double b = fetch_real(rt, ro);
    apply_real(rt, op, result, a, b, lo.kind, ro.kind);
}


bool is_string_kind(uint8_t kind) {
    return kind == kStringVar || kind == kStringElem || kind == kStringConst || kind == kStringTemp ||
           kind == kStringVarF || kind == kStringElemF;
}

bool is_string_operand(Operand op) {
    return is_string_kind(op.kind) || (op.kind == kFunction && is_string_function_code(op.index));
}

// Expects the program counter on the first record, already past the lead byte, and stops just
// behind the end mark, where the result operand stands.
void eval_block_from_code(Runtime& rt) {
    for (;;) {
        if (rt.pc >= rt.code_size) runtime_error(rt, kErrCodeOutOfRange, "an expression runs past the end of the code");
        const uint8_t op = read_byte(rt);
        if (op == kExprEnd) return;
        const uint8_t mode = read_byte(rt);
        const uint8_t result = read_byte(rt);
        run_record_from_code(rt, op, mode, result);
    }
}

double fetch_real(Runtime& rt, Operand op) {
    switch (op.kind) {
    case kRealConst:
        if (op.index >= rt.real_consts.size()) runtime_error(rt, kErrVariableOutOfTable, "real constant index outside its table");
        return rt.real_consts[op.index];
    case kRealVar: case kRealVarF: return real_var(rt, op.kind, op.index);
    case kRealElem: case kRealElemF: return arena_float(rt, element_address(rt, op));
    case kIntVar: case kIntVarF: return int_var(rt, op.kind, op.index);
    case kIntElem: case kIntElemF: return arena_int16(rt, element_address(rt, op));
    case kIntConst:
        if (op.index >= rt.int_consts.size()) runtime_error(rt, kErrVariableOutOfTable, "integer constant index outside its table");
        return rt.int_consts[op.index];
    case kLongVar: case kLongVarF: return long_var(rt, op.kind, op.index);
    case kLongElem: case kLongElemF: return arena_int32(rt, element_address(rt, op));
    case kLongConst:
        if (op.index >= rt.long_consts.size()) runtime_error(rt, kErrVariableOutOfTable, "long constant index outside its table");
        return rt.long_consts[op.index];
    case kRealTemp:
        if (op.index >= rt.real_temps.size()) runtime_error(rt, kErrTemporaryOutOfRange);
        return rt.real_temps[op.index];
    case kIntTemp:
        if (op.index >= rt.int_temps.size()) runtime_error(rt, kErrTemporaryOutOfRange);
        return rt.int_temps[op.index];
    case kStringElem: case kStringElemF:
        element_address(rt, op);  // no number, but the subscripts are read
        return 0;
    case kFunction: {
        // A string function has no number; it runs all the same.
        const double v = call_function(rt, op.index, nullptr);
        return is_string_function_code(op.index) ? 0 : v;
    }
    default: return 0;  // string kinds and kinds that do not occur
    }
}

// Integer constants, temporaries and variables skip the detour through double. Other kinds are
// truncated and wrapped, so a long of 70000 becomes 4464 and a real of -2.7 becomes -2.
int16_t fetch_integer(Runtime& rt, Operand op) {
    switch (op.kind) {
    case kIntConst:
        if (op.index >= rt.int_consts.size()) runtime_error(rt, kErrVariableOutOfTable, "integer constant index outside its table");
        return rt.int_consts[op.index];
    case kIntTemp:
        if (op.index >= rt.int_temps.size()) runtime_error(rt, kErrTemporaryOutOfRange);
        return rt.int_temps[op.index];
    case kIntVar: case kIntVarF: return int_var(rt, op.kind, op.index);
    default: return real_to_int16(fetch_real(rt, op));
    }
}

// A numeric operand gives an empty string, except a real constant, which raises error 600.
void fetch_string(Runtime& rt, Operand op, StrBuf& out) {
    switch (op.kind) {
    case kStringVar: case kStringVarF:
        read_descriptor(rt, string_var(rt, op.kind, op.index), true, out);
        return;
    case kStringElem: case kStringElemF:
        read_descriptor(rt, &rt.arena[element_address(rt, op)], false, out);
        return;
    case kStringTemp:
        // Checked before the address is formed; each descriptor takes six bytes, so slot 3 starts
        // at byte 18.
        if (op.index >= 200) runtime_error(rt, 515);
        read_descriptor(rt, &rt.string_temps[op.index * 6u], true, out);
        return;
    case kStringConst: {
        const std::string_view text = string_constant(rt, op.index);
        out.assign(text);
        return;
    }
    case kFunction:
        out.clear();
        if (is_string_function_code(op.index)) call_function(rt, op.index, &out);
        else call_function(rt, op.index, nullptr);
        return;
    case kRealConst: runtime_error(rt, 600);
    default:
        out.clear();
        // The subscripts have to be consumed although no text results, or the next read would take
        // them for an operand.
        if (is_array_kind(op.kind)) element_address(rt, op);
        return;
    }
}

void fetch_and_discard(Runtime& rt, Operand op) {
    if (is_string_operand(op)) {
        StrBuf discarded;
        fetch_string(rt, op, discarded);
    } else {
        fetch_real(rt, op);
    }
}

// The block must run first: it fills the temporary that the result operand may name and leaves the
// program counter on that operand. Each call moves past one argument, so a statement has to make
// its arg_ calls in the order the arguments stand in the code.
int16_t arg_integer(Runtime& rt) {
    eval_block(rt);
    return fetch_integer(rt, read_operand(rt));
}

double arg_real(Runtime& rt) {
    eval_block(rt);
    const Operand op = read_operand(rt);
    return fetch_real(rt, op);
}

void arg_string(Runtime& rt, StrBuf& out) {
    eval_block(rt);
    fetch_string(rt, read_operand(rt), out);
}

}  // namespace vex
