/*
 * Decodes expression blocks into records and runs them. decoded_block looks a block up by the
 * offset of its lead byte and decodes it on first use; decoding resolves the operands and picks a
 * runner function for each record. run_decoded_block then calls the runners in order and leaves
 * the program counter on the result operand. Blocks that cannot be decoded, and records whose
 * operands cannot be resolved, are evaluated from the code instead. Resolved operands hold raw
 * pointers into the runtime's tables, so those tables must not move while a decoded block can
 * still run.
 */
#include "runtime/core/expression_cache.h"

#include <algorithm>
#include <initializer_list>

#include "runtime/core/operands.h"
#include "runtime/core/operators.h"
#include "runtime/core/fast_operand_values.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

// Resolves an operand without trailing data to the entry it names, when the
// entry exists; anything else is fetched through the operand at run time.
FastOperand resolve(const Runtime& rt, Operand op) {
    // The type starts as Fetch and changes only if the index lies inside its table, so a bad index
    // gets no pointer here and is left to the look-up at run time.
    FastOperand f;
    f.kind = op.kind;
    f.index = op.index;
    const uint16_t i = op.index;
    switch (op.kind) {
    case kRealConst: if (i < rt.real_consts.size()) { f.type = FastOperand::Float32; f.p = &rt.real_consts[i]; } break;
    case kRealVar: if (i < rt.reals.size()) { f.type = FastOperand::Float32; f.p = &rt.reals[i]; } break;
    case kIntVar: if (i < rt.ints.size()) { f.type = FastOperand::Int16; f.p = &rt.ints[i]; } break;
    case kIntConst: if (i < rt.int_consts.size()) { f.type = FastOperand::Int16; f.p = &rt.int_consts[i]; } break;
    case kLongVar: if (i < rt.longs.size()) { f.type = FastOperand::Int32; f.p = &rt.longs[i]; } break;
    case kLongConst: if (i < rt.long_consts.size()) { f.type = FastOperand::Int32; f.p = &rt.long_consts[i]; } break;
    case kRealTemp: if (i < rt.real_temps.size()) { f.type = FastOperand::Float64; f.p = &rt.real_temps[i]; } break;
    case kIntTemp: if (i < rt.int_temps.size()) { f.type = FastOperand::Int16; f.p = &rt.int_temps[i]; } break;
    // Locals get a type but no pointer, because their place depends on the procedure's current
    // base, which can differ each time the block runs.
    case kIntVarF: f.type = FastOperand::FrameInt16; break;
    case kLongVarF: f.type = FastOperand::FrameInt32; break;
    case kRealVarF: f.type = FastOperand::FrameFloat32; break;
    default: break;
    }
    return f;
}

inline Operand operand_at(const Runtime& rt, size_t pc) {
    // An operand is a kind byte and a 16-bit index, high byte first: bytes 7, 1, 2 mean kind 7,
    // index 258.
    return Operand{rt.code[pc], static_cast<uint16_t>(rt.code[pc + 1] << 8 | rt.code[pc + 2])};
}

// True for operands that are complete in three bytes and name a number, which are the ones resolve
// can handle without reading further code.
inline bool plain(Operand op) { return !is_array_kind(op.kind) && op.kind != kFunction && !is_string_kind(op.kind); }


bool run_from_code(Runtime& rt, const DecodedRecord& r) {
    // The generation is saved before the call because a user function may replace the code. The
    // record may then no longer apply, so it is not read again after the call.
    const uint32_t generation = rt.expressions.generation;
    rt.pc = r.operands_pc;
    run_record_from_code(rt, r.op, r.mode, r.result);
    return rt.expressions.generation != generation;
}

bool run_integer(Runtime& rt, const DecodedRecord& r) {
    rt.pc = r.end_pc;  // where the counter stands after the record, for error messages
    apply_integer(rt, r.op, r.result, value_int16(rt, r.left), value_int16(rt, r.right));
    return false;
}

bool run_real(Runtime& rt, const DecodedRecord& r) {
    rt.pc = r.end_pc;
    apply_real(rt, r.op, r.result, value_real(rt, r.left), value_real(rt, r.right), r.left.kind, r.right.kind);
    return false;
}

// Integer mode with the operator fixed at decode time; Entries: both
// operands are 16-bit table entries (the common case of loops and counters).
template <uint8_t Op, bool Entries>
bool run_integer_op(Runtime& rt, const DecodedRecord& r) {
    int16_t a, b;
    if constexpr (Entries) {
        // Reading through the pointers cannot raise an error, so this path leaves the program
        // counter alone and saves the store.
        a = *static_cast<const int16_t*>(r.left.p);
        b = *static_cast<const int16_t*>(r.right.p);
    } else {
        rt.pc = r.end_pc;  // where the counter stands after the record, for error messages
        a = value_int16(rt, r.left);
        b = value_int16(rt, r.right);
    }
    int16_t v;
    // The arithmetic is done in int and cut to 16 bits, so it wraps: 300 * 300 = 90000 is stored
    // as 24464. Comparisons give -1 for true, which has all bits set, so operators 216 and 218 can
    // combine their results bit by bit.
    if constexpr (Op == 42) v = static_cast<int16_t>(a * b);
    else if constexpr (Op == 43) v = static_cast<int16_t>(a + b);
    else if constexpr (Op == 45) v = static_cast<int16_t>(a - b);
    else if constexpr (Op == 47 || Op == 199) {
        if (b == 0) [[unlikely]] {
            // The Entries variant has not set the counter yet, and the error message prints it.
            rt.pc = r.end_pc;
            apply_integer(rt, r.op, r.result, a, b);  // raises the division error
            return false;
        }
        v = Op == 47 ? static_cast<int16_t>(a / b) : static_cast<int16_t>(a % b);
    } else if constexpr (Op == 216) v = static_cast<int16_t>(a | b);
    else if constexpr (Op == 218) v = static_cast<int16_t>(a & b);
    else if constexpr (Op == 60) v = a < b ? -1 : 0;
    else if constexpr (Op == 61) v = a == b ? -1 : 0;
    else if constexpr (Op == 62) v = a > b ? -1 : 0;
    else if constexpr (Op == 217) v = a >= b ? -1 : 0;
    else if constexpr (Op == 219) v = a <= b ? -1 : 0;
    else v = a != b ? -1 : 0;  // 220
    *r.int_result = v;
    return false;
}

// Maps the operator byte to a function compiled for that operator alone, which spares a switch on
// each run. Codes 47 and 92 share one function; an operator not listed gives nullptr, and
// choose_runner falls back to run_integer.
template <bool Entries>
RecordRunner integer_runner(uint8_t op) {
    switch (op) {
    case 42: return run_integer_op<42, Entries>;
    case 43: return run_integer_op<43, Entries>;
    case 45: return run_integer_op<45, Entries>;
    case 47: case 92: return run_integer_op<47, Entries>;
    case 199: return run_integer_op<199, Entries>;
    case 216: return run_integer_op<216, Entries>;
    case 218: return run_integer_op<218, Entries>;
    case 60: return run_integer_op<60, Entries>;
    case 61: return run_integer_op<61, Entries>;
    case 62: return run_integer_op<62, Entries>;
    case 217: return run_integer_op<217, Entries>;
    case 219: return run_integer_op<219, Entries>;
    case 220: return run_integer_op<220, Entries>;
    default: return nullptr;
    }
}

// Real mode on numbers: whether the result is an integer depends only on
// the operand kinds, so it is settled at decode time.
template <uint8_t Op, bool IntegerResult>
bool run_real_arithmetic(Runtime& rt, const DecodedRecord& r) {
    const double a = value_real(rt, r.left);
    const double b = value_real(rt, r.right);
    double v;
    if constexpr (Op == 42) v = a * b;
    else if constexpr (Op == 43) v = a + b;
    else if constexpr (Op == 45) v = a - b;
    else {
        // run_real fetches both operands again and sets the program counter before the division is
        // attempted.
        if (b == 0) [[unlikely]] return run_real(rt, r);  // raises the division error
        v = a / b;
    }
    // The kinds decide the destination, not the value: a quotient of two integer kinds goes
    // through real_to_int16 into an integer temporary even when it has a fraction.
    if constexpr (IntegerResult) rt.int_temps[r.result] = real_to_int16(v);
    else rt.real_temps[r.result] = v;
    return false;
}

template <uint8_t Op>
RecordRunner real_arithmetic_runner(bool integer_result) {
    return integer_result ? run_real_arithmetic<Op, true> : run_real_arithmetic<Op, false>;
}

RecordRunner choose_real_runner(Runtime& rt, const DecodedRecord& r) {
    if (r.result >= rt.int_temps.size()) return run_real;
    const bool integer_result = integer_result_kinds(r.op, r.left.kind, r.right.kind);
    switch (r.op) {
    case 42: return real_arithmetic_runner<42>(integer_result);
    case 43: return real_arithmetic_runner<43>(integer_result);
    case 45: return real_arithmetic_runner<45>(integer_result);
    case 47: return real_arithmetic_runner<47>(integer_result);
    default: return run_real;
    }
}

RecordRunner choose_runner(Runtime& rt, DecodedRecord& r) {
    // This test must come first, since such a record has an operand left unresolved and the
    // runners below work from resolved ones.
    if (r.from_code) return run_from_code;
    if (r.mode != 1) return choose_real_runner(rt, r);
    if (r.result >= rt.int_temps.size()) return run_integer;
    const bool entries = r.left.type == FastOperand::Int16 && r.right.type == FastOperand::Int16;
    const RecordRunner special = entries ? integer_runner<true>(r.op) : integer_runner<false>(r.op);
    if (!special) return run_integer;
    // The check above has shown that the index is inside the table, so the specialised runner can
    // store through this pointer without testing it again.
    r.int_result = &rt.int_temps[r.result];
    return special;
}

// Reads records until the end marker: operator, mode, result number, then two operands. With the
// lead byte at 100 and one record of plain operands, the record starts at 101, its operands at 104
// and 107, and end_pc is 110; if the marker stands there, result_pc is 111. Code that ends early
// yields kUndecodable, and the block is not stored.
const DecodedBlock* decode(Runtime& rt, uint16_t start) {
    ExpressionCache& cache = rt.expressions;
    const CodeView view{rt.code.data(), rt.code_size, rt.user_functions.data(), rt.user_function_count};
    DecodedBlock block;
    size_t pc = size_t{start} + 1;
    for (;;) {
        if (pc >= rt.code_size) return ExpressionCache::kUndecodable;
        if (rt.code[pc] == kExprEnd) break;
        DecodedRecord r;
        r.op = rt.code[pc];
        r.mode = rt.code[pc + 1];
        r.result = rt.code[pc + 2];
        r.operands_pc = static_cast<uint16_t>(pc + 3);
        // Each operand is measured before it is resolved, because resolve_operand_at reads
        // subscript bytes without checking them against the code size.
        if (!skip_operand(view, pc + 3)) return ExpressionCache::kUndecodable;
        size_t after_left = 0, after_right = 0;
        bool left_code = false, right_code = false;
        r.left = resolve_operand_at(rt, pc + 3, after_left, left_code);
        if (!skip_operand(view, after_left)) return ExpressionCache::kUndecodable;
        r.right = resolve_operand_at(rt, after_left, after_right, right_code);
        r.end_pc = static_cast<uint16_t>(after_right);
        r.from_code = left_code || right_code;
        r.run = choose_runner(rt, r);
        block.records.push_back(r);
        pc = after_right;
    }
    // The three bytes of the result operand behind the marker must lie inside the code too.
    if (pc + 1 + 3 > rt.code_size) return ExpressionCache::kUndecodable;
    block.result_pc = static_cast<uint16_t>(pc + 1);
    cache.blocks.push_back(std::move(block));
    return &cache.blocks.back();
}

}  // namespace

bool integer_result_kinds(uint8_t op, uint8_t a, uint8_t b) {
    auto in = [](uint8_t k, std::initializer_list<uint8_t> set) {
        return std::find(set.begin(), set.end(), k) != set.end();
    };
    // Kind 8 counts as an integer only for operator 43, and kind 34 only for 42 and 43. So 43 on
    // kinds 8 and 6 gives an integer result, but 42 on the same kinds gives a real one.
    switch (op) {
    case 42: return in(a, {6, 7, 34, 71}) && in(b, {6, 7, 34, 71});
    case 43: return in(a, {6, 7, 8, 34, 71}) && in(b, {6, 7, 8, 34, 71});
    default: return in(a, {6, 7, 71}) && in(b, {6, 7, 71});  // 45, 47
    }
}

FastOperand resolve_operand(const Runtime& rt, const Operand& op) { return resolve(rt, op); }

FastOperand resolve_operand_at(Runtime& rt, size_t pc, size_t& end, bool& needs_code) {
    const Operand op = operand_at(rt, pc);
    const CodeView view = rt.code_view();
    end = skip_operand(view, pc).value_or(pc + 3);
    needs_code = false;
    if (plain(op)) return resolve(rt, op);
    // Set in advance, so each early return below marks the operand as one to read from the code;
    // only a fully resolved element clears it.
    needs_code = true;
    if (!is_array_kind(op.kind) || op.kind == kStringElem || op.kind == kStringElemF) return FastOperand{};
    ElementRef e;
    e.pc = static_cast<uint16_t>(pc);
    e.kind = op.kind;
    e.array = op.index;
    e.count = rt.code[pc + 3];
    if (e.count > ElementRef::kMaxSubscripts) return FastOperand{};
    // The count byte follows the three operand bytes, and each plain subscript takes three more.
    // For an operand at 200 with two subscripts, the count is at 203, the subscripts are at 204
    // and 207, and the next operand starts at 210.
    size_t at = pc + 4;
    for (unsigned k = 0; k < e.count; ++k, at += 3) {
        const Operand sub = operand_at(rt, at);
        if (!plain(sub)) return FastOperand{};
        e.subscripts[k] = resolve(rt, sub);
    }
    rt.expressions.elements.push_back(e);
    FastOperand f;
    f.type = FastOperand::Element;
    f.kind = op.kind;
    f.index = op.index;
    // The pointer stays good as more elements are added, because push_back on a deque does not
    // move the existing ones.
    f.p = &rt.expressions.elements.back();
    needs_code = false;
    return f;
}

namespace {
// Thrown by the fault callback below only to leave element_address_with, and caught in the same
// function.
struct ElementMiss {};
}  // namespace

// Tries a short path for one subscript of a global array, then the general checked path, and on a
// fault repeats the work from the code. A failed check in the short path raises nothing; it falls
// through, so errors are reported in one place.
uint32_t fast_element_address(Runtime& rt, const FastOperand& o) {
    const ElementRef& e = *static_cast<const ElementRef*>(o.p);
    const Operand op{e.kind, e.array};
    if (e.count == 1 && !(e.kind & kFrame) && e.array < rt.arrays.size()) {
        // One subscript of a global array: the checks of element_address_with, inline.
        const ArrayDescriptor& d = rt.arrays[e.array];
        const int16_t sub = value_int16(rt, e.subscripts[0]);
        const uint32_t size = element_size(e.kind);
        // Checking start and end against the arena first makes it valid to read the bound, which
        // sits in the second and third bytes of the array's three-byte header.
        if (d.dims == 1 && d.type != 0 && d.end <= rt.arena.size() && d.start + 3u <= d.end && sub >= 0) {
            const int16_t bound = static_cast<int16_t>(rt.arena[d.start + 1] << 8 | rt.arena[d.start + 2]);
            // The bound itself is a legal subscript. With start 40, subscript 5 and an element
            // size of 2, the address is 43 + 10 = 53, and the array must extend to at least 55.
            const uint32_t at = d.start + 3u + static_cast<uint32_t>(sub) * size;
            if (sub <= bound && at + size <= d.end) return at;
        }
    }
    try {
        return element_address_with(
            rt, op, e.count, [&](unsigned k) { return value_int16(rt, e.subscripts[k]); },
            [](ElementFault, int16_t, int16_t) { throw ElementMiss{}; });
    } catch (const ElementMiss&) {
        // Read the subscripts from the code, so the error is reported exactly
        // where the machine would have stopped reading.
        rt.pc = static_cast<uint16_t>(e.pc + 3);
        return element_address(rt, op);
    }
}

// Emptying the look-up tables is enough to keep old blocks from being found. Without release their
// storage stays, so a block still being evaluated remains readable, and the new generation tells
// run_from_code that the code changed.
void ExpressionCache::reset(uint16_t code_size, bool release) {
    slots.reset(code_size);
    by_slot.clear();
    if (release) {
        blocks.clear();
        elements.clear();
    }
    ++generation;
}

const DecodedBlock* decoded_block(Runtime& rt, uint16_t pc) {
    ExpressionCache& cache = rt.expressions;
    // kUndecodable is not null, so a block known to be undecodable also returns here and is not
    // tried again.
    if (const DecodedBlock* decoded = cache.by_slot.find(cache.slots.find(pc))) [[likely]]
        return decoded;
    const uint16_t slot = cache.slots.number(pc);
    if (slot == CodeSlots::kNone) [[unlikely]]
        return ExpressionCache::kUndecodable;
    // Kept after decoding: decoding may number and keep other blocks first.
    const DecodedBlock* decoded = decode(rt, pc);
    cache.by_slot.keep(slot, decoded);
    return decoded;
}

void eval_decoded_block(Runtime& rt) { run_decoded_block(rt, decoded_block(rt, rt.pc)); }

void run_decoded_block(Runtime& rt, const DecodedBlock* decoded) {
    if (decoded == ExpressionCache::kUndecodable) {
        // Steps over the lead byte, since the evaluation from code starts at the first record.
        rt.pc = static_cast<uint16_t>(rt.pc + 1);
        eval_block_from_code(rt);
        return;
    }
    const DecodedBlock& block = *decoded;
    for (const DecodedRecord& r : block.records) {
        if (r.run(rt, r)) [[unlikely]] {
            // A user function chained to another program: go on reading the
            // new code where the counter stands, as the machine would.
            eval_block_from_code(rt);
            // Returns without touching the block again, because its records belong to the replaced
            // code, and without setting result_pc, which is an offset in that code.
            return;
        }
    }
    rt.pc = block.result_pc;
}

}  // namespace vex
