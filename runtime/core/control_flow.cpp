// Ending, jumps, subroutines and counted loops.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

// pc is a 16-bit code offset, so the sum is cut back to 16 bits.
inline void skip(Runtime& rt, int n) { rt.pc = static_cast<uint16_t>(rt.pc + n); }

// Decides whether a loop's limit or step is kept as a 16-bit integer. Every other kind, longs
// included, is read as a real and narrowed to float.
inline bool is_integer_result_kind(uint8_t kind) {
    return kind == kIntVar || kind == kIntElem || kind == kIntConst || kind == kIntTemp || kind == kIntElemF;
}

}  // namespace

// With `prune` set, loop levels are dropped from the innermost outwards while the jumping
// statement lies in the loop's body and the target does not; the first level that fails this ends
// the search. With a body at 100 and an exit at 200, a jump from 150 to 200 drops the level, one
// to 120 keeps it.
void jump_to(Runtime& rt, uint16_t target, bool prune) {
    if (prune) {
        while (rt.loop_depth > 0) {
            const LoopLevel& loop = rt.loops[rt.loop_depth];
            // The statement's own start is compared, because pc has already moved past its
            // operands.
            const bool jump_inside = rt.statement_pc >= loop.body_offset && rt.statement_pc < loop.exit_offset;
            const bool target_inside = target >= loop.body_offset && target < loop.exit_offset;
            if (!jump_inside || target_inside) break;
            --rt.loop_depth;
        }
    }
    rt.pc = target;
}

void stmt_end(Runtime& rt) { rt.stop = true; }

void stmt_jump_leaving_loops(Runtime& rt) {
    skip(rt, 2);
    jump_to(rt, read_word(rt), true);
}

void stmt_jump(Runtime& rt) {
    skip(rt, 2);
    // The loop levels stay as they are, even when the target lies outside the current loop.
    jump_to(rt, read_word(rt), false);
}

void stmt_jump_if(Runtime& rt) {
    const uint8_t mode = read_byte(rt);
    if (mode != 1 && mode != 2) return;
    skip(rt, 2);
    const uint16_t target = read_word(rt);
    const int16_t v = arg_integer(rt);
    // Mode 1 falls through only on -1, mode 2 only on 0, so a value of 5 jumps in both. The target
    // comes before the condition in the code and has to be read first.
    if ((mode == 1 && v == -1) || (mode == 2 && v == 0)) return;
    jump_to(rt, target, true);
}

void stmt_jump_unless(Runtime& rt) {
    const uint8_t mode = read_byte(rt);
    skip(rt, 2);
    const uint16_t target = read_word(rt);
    // Mode 0 has no condition to read: the jump is always taken.
    if (mode == 0) {
        jump_to(rt, target, true);
        return;
    }
    if (mode != 1 && mode != 2) return;
    const int16_t v = arg_integer(rt);
    // The reverse of the pairing in stmt_jump_if: mode 1 falls through on 0, mode 2 on -1.
    if ((mode == 1 && v == 0) || (mode == 2 && v == -1)) return;
    jump_to(rt, target, true);
}

void stmt_jump_if_value(Runtime& rt) {
    const int16_t v = arg_integer(rt);
    skip(rt, 2);
    const uint16_t target = read_word(rt);
    // Only -1 counts as true here; a value of 1 jumps like 0 does.
    if (v == -1) return;
    jump_to(rt, target, true);
}

void stmt_gosub(Runtime& rt) {
    skip(rt, 2);
    const uint16_t target = read_word(rt);
    if (rt.return_depth >= rt.returns.size()) {
        runtime_error(rt, kErrReturnStackFull, "more than 50 subroutine calls are pending");
    }
    // pc now stands behind the target word, which is where stmt_return goes on. The jump does not
    // prune, so a loop around the call is still active after the return.
    rt.returns[rt.return_depth++] = rt.pc;
    jump_to(rt, target, false);
}

void stmt_return(Runtime& rt) {
    if (rt.return_depth == 0) runtime_error(rt, 526);
    rt.pc = static_cast<uint16_t>(rt.returns[--rt.return_depth]);
}

void stmt_for(Runtime& rt) {
    // Levels are numbered from 1 and slot 0 stays unused, hence the + 1.
    if (rt.loop_depth + 1u >= rt.loops.size()) {
        runtime_error(rt, kErrLoopStackFull, "counted loops nested more than 50 deep");
    }
    LoopLevel& loop = rt.loops[++rt.loop_depth];
    const float start = static_cast<float>(arg_real(rt));

    eval_block(rt);
    Operand op = read_operand(rt);
    loop.int_limit = is_integer_result_kind(op.kind);
    if (loop.int_limit) loop.limit_int = fetch_integer(rt, op);
    else loop.limit_real = static_cast<float>(fetch_real(rt, op));

    eval_block(rt);
    op = read_operand(rt);
    loop.int_step = is_integer_result_kind(op.kind);
    if (loop.int_step) {
        // For an integer step, step_sign holds the whole step, not just its sign: -3 stays -3 and
        // is what stmt_next adds. step_real is not written then, so int_step must be tested before
        // reading it.
        loop.step_sign = fetch_integer(rt, op);
    } else {
        loop.step_real = static_cast<float>(fetch_real(rt, op));
        loop.step_sign = loop.step_real < 0 ? -1 : 1;
    }

    const Operand var = read_operand(rt);
    loop.var_kind = var.kind;
    loop.var_index = var.index;
    // Taken before the assignment below, which reads an element's subscripts and moves pc past
    // them; step_loop comes back here for each access.
    loop.subscript_pc = rt.pc;
    // Set only under the conditions of stmt_next's short path and when the index lies in the
    // table. It points into rt.ints, so it holds only while that storage stays in place.
    loop.int_counter = var.kind == kIntVar && loop.int_step && loop.int_limit && var.index < rt.ints.size()
                           ? &rt.ints[var.index]
                           : nullptr;
    numeric_assign(rt, var, start);
    skip(rt, 2);
    loop.exit_offset = read_word(rt);
    loop.body_offset = rt.pc;

    const double limit = loop.int_limit ? static_cast<double>(loop.limit_int) : static_cast<double>(loop.limit_real);
    // A step of 0 counts as upwards. From 5 to 3 by 1 the body is skipped and the level dropped,
    // but the variable has already been set to 5.
    const bool enter = loop.step_sign >= 0 ? limit >= start : limit <= start;
    if (!enter) {
        rt.pc = loop.exit_offset;
        --rt.loop_depth;
    }
}

namespace {

// Every loop but the plain integer one.
[[gnu::noinline]] void step_loop(Runtime& rt, const LoopLevel& loop) {
    const double step = loop.int_step ? static_cast<double>(loop.step_sign) : static_cast<double>(loop.step_real);
    bool go_on;
    if (loop.var_kind == kRealVar || loop.var_kind == kRealVarF) {
        float& v = real_var(rt, loop.var_kind, loop.var_index);
        // Added in double, then narrowed to float before the test, so what is compared is the
        // value the variable really holds.
        v = static_cast<float>(v + step);
        const double limit = loop.int_limit ? static_cast<double>(loop.limit_int) : static_cast<double>(loop.limit_real);
        go_on = loop.step_sign >= 0 ? v <= limit : v >= limit;
    } else if (loop.var_kind == kIntVar) {
        int16_t& v = int_var(rt, loop.var_kind, loop.var_index);
        v = loop.int_step ? static_cast<int16_t>(v + loop.step_sign) : real_to_int16(v + step);
        if (loop.int_limit) {
            go_on = loop.step_sign >= 0 ? v <= loop.limit_int : v >= loop.limit_int;
        } else {
            go_on = loop.step_sign >= 0 ? v <= loop.limit_real : v >= loop.limit_real;
        }
    } else {
        // Frame integers, longs and elements: fetch, add in reals, store back,
        // reading the element's subscripts again where the loop recorded them.
        const Operand var{loop.var_kind, loop.var_index};
        const uint16_t resume = rt.pc;
        // Reading or storing an element consumes its subscripts from the code, so pc is set back
        // before each of the three accesses.
        rt.pc = loop.subscript_pc;
        const double sum = fetch_real(rt, var) + step;
        rt.pc = loop.subscript_pc;
        numeric_assign(rt, var, sum);
        rt.pc = loop.subscript_pc;
        // Read back because storing may convert the sum; the test uses the stored value.
        const double stored = fetch_real(rt, var);
        rt.pc = resume;
        const double limit = loop.int_limit ? static_cast<double>(loop.limit_int) : static_cast<double>(loop.limit_real);
        go_on = loop.step_sign >= 0 ? stored <= limit : stored >= limit;
    }
    if (go_on) {
        rt.pc = loop.body_offset;
    } else {
        rt.pc = loop.exit_offset;
        --rt.loop_depth;
    }
}

}  // namespace

// Reads no operands: the innermost level supplies the variable, step, limit and both offsets. The
// test follows the step, so a loop from 1 to 3 by 1 leaves its variable at 4.
void stmt_next(Runtime& rt) {
    if (rt.loop_depth == 0) [[unlikely]] runtime_error(rt, kErrLoopStackFull, "loop step without an active counted loop");
    const LoopLevel& loop = rt.loops[rt.loop_depth];
    if (loop.var_kind != kIntVar || !loop.int_step || !loop.int_limit) {
        step_loop(rt, loop);
        return;
    }
    // The usual integer loop: 16-bit add, 16-bit compare.
    int16_t& v = int_var(rt, kIntVar, loop.var_index);
    // The sum is cut to 16 bits before the compare: 32767 stepped by 1 is tested as -32768.
    v = static_cast<int16_t>(v + loop.step_sign);
    const bool go_on = loop.step_sign >= 0 ? v <= loop.limit_int : v >= loop.limit_int;
    if (go_on) {
        rt.pc = loop.body_offset;
    } else {
        rt.pc = loop.exit_offset;
        --rt.loop_depth;
    }
}

void stmt_error_trap(Runtime& rt) {
    const int16_t v = arg_integer(rt);
    // Values other than 5 and 7 select 7, the mode a main program starts with.
    rt.trap_mode = (v == 5 || v == 7) ? static_cast<uint16_t>(v) : 7;
}

void stmt_beep(Runtime& rt) { rt.machine.stdio->write("\x07"); }

void stmt_skip(Runtime& rt) {
    const uint8_t opcode = rt.code[rt.statement_pc];
    // pc is already behind the opcode, so these are the operand bytes alone.
    skip(rt, opcode == 1 ? 3 : 4);
}

void stmt_ignored(Runtime& rt) {
    const uint8_t opcode = rt.code[rt.statement_pc];
    int integers = 0;
    bool value_after = false;
    switch (opcode) {
    case 29: integers = 5; break;
    case 39: integers = 4; break;
    case 40: integers = 1; break;
    case 55: integers = 7; break;
    default: integers = 8; value_after = true; break;  // 41, 59
    }
    // The values are unused, but evaluating them is what brings pc to the next statement.
    for (int i = 0; i < integers; ++i) arg_integer(rt);
    if (value_after) {
        eval_block(rt);
        fetch_and_discard(rt, read_operand(rt));
    }
}

}  // namespace vex
