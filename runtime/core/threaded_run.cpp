// The threaded loop: runs translated statements one after another, each
// instruction jumping straight to the next one's code (computed goto with GCC
// and Clang, a switch elsewhere). The program counter and the statement
// offset are kept as the dispatcher keeps them wherever something can look
// at them: at every statement start, before every operation that can fail
// and around every handler.
#include <cstdint>

#include "runtime/core/core_statements.h"
#include "runtime/core/direct_calls.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/fast_operand_values.h"
#include "runtime/core/function_call.h"
#include "runtime/core/operators.h"
#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"
#include "runtime/core/strings.h"
#include "runtime/core/threaded_code.h"
#include "runtime/core/threaded_ops.h"
#include "runtime/functions/numeric.h"
#include "runtime/functions/string_functions.h"

#if defined(__GNUC__) || defined(__clang__)
#define VEX_THREADED_GOTO 1
#endif

namespace vex {
namespace {

[[gnu::always_inline]] inline int16_t i16(Runtime& rt, const FastOperand& o) {
    if (o.type == FastOperand::Int16) [[likely]]
        return *static_cast<const int16_t*>(o.p);
    if (o.type == FastOperand::FrameInt16) {
        // A procedure's 16-bit local, as int_var finds it.
        const uint32_t at = rt.int_base + o.index;
        if (at < rt.ints.size()) [[likely]]
            return rt.ints[at];
    }
    return value_int16(rt, o);
}
// A 16-bit store to an entry or a procedure's 16-bit local inline, any other
// destination through the general stores.
[[gnu::always_inline]] inline void store16(Runtime& rt, const FastOperand& d, int16_t v) {
    if (d.type == FastOperand::Int16) {
        *static_cast<int16_t*>(const_cast<void*>(d.p)) = v;
        return;
    }
    if (d.type == FastOperand::FrameInt16) {
        const uint32_t at = rt.int_base + d.index;
        if (at < rt.ints.size()) [[likely]] {
            rt.ints[at] = v;
            return;
        }
    }
    store_resolved(rt, d, v);
}
[[gnu::always_inline]] inline int16_t entry16(const FastOperand& o) { return *static_cast<const int16_t*>(o.p); }
[[gnu::always_inline]] inline int16_t& out16(const ThreadedInsn* ip) { return *static_cast<int16_t*>(ip->out); }
[[gnu::always_inline]] inline double& out64(const ThreadedInsn* ip) { return *static_cast<double*>(ip->out); }

// The step of the plain integer loop, as the loop statement takes it: the
// statement to go on to, or -1 when the loop on top is another kind (its
// handler steps it). Level 0 has no counter, so an empty loop stack takes
// the handler too. The level is read whole before the counter's store,
// which could alias any 16-bit field.
[[gnu::always_inline]] inline int integer_loop_step(Runtime& rt) {
    const LoopLevel& loop = rt.loops[rt.loop_depth];
    int16_t* counter = loop.int_counter;
    if (!counter) [[unlikely]]
        return -1;
    const int16_t step = loop.step_sign, limit = loop.limit_int;
    const uint16_t body = loop.body_offset, exit = loop.exit_offset;
    const int16_t v = static_cast<int16_t>(*counter + step);
    *counter = v;
    const bool go_on = step >= 0 ? v <= limit : v >= limit;
    if (go_on) [[likely]]
        return body;
    --rt.loop_depth;
    return exit;
}

// The string functions' instructions, out of the loop: their buffer would
// otherwise weigh on the loop's registers and stack.

// A numeric built-in with its arguments at insn.pc, as a record's operand
// reads it: the general path's call, so its errors and counter are the same.
[[gnu::noinline]] double function_value(Runtime& rt, const ThreadedInsn& insn) {
    rt.pc = insn.pc;
    return call_function(rt, static_cast<uint16_t>(insn.imm), nullptr);
}

// The character code of a string variable as the function reads it; an
// empty string (its error), a string outside its table and the nesting
// limit take the call, which reads nothing this changed.
[[gnu::noinline]] double char_code_value(Runtime& rt, const ThreadedInsn& insn) {
    const uint32_t at = insn.a.index;
    if (at < rt.string_capacity && rt.nesting < 200) [[likely]] {
        StrBuf text;
        read_descriptor_part(rt, &rt.strings[at * 6u], true, 0, 1, 1, text);
        if (text.len != 0) [[likely]]
            return text.data()[0];
    }
    return function_value(rt, insn);
}

// A string variable assigned a built-in's result, the destination's block
// empty: the reads and the store of the general assignment.
[[gnu::noinline]] void store_string_function(Runtime& rt, const ThreadedInsn& insn) {
    StrBuf text;
    rt.pc = insn.pc;
    call_function(rt, static_cast<uint16_t>(insn.imm), &text);
    rt.pc = insn.next;
    assign_string_var(rt, insn.dst.kind, insn.dst.index, text.data(), text.len);
}

// The left or middle part of a string variable, its counts read first as
// the function reads them (resolved entries, which cannot fail); a string
// outside its table or the nesting limit take the call.
template <bool kMiddle>
[[gnu::noinline]] void store_part(Runtime& rt, const ThreadedInsn& insn) {
    const uint32_t at = insn.source;
    if (at >= rt.string_capacity || rt.nesting >= 200) [[unlikely]] {
        store_string_function(rt, insn);
        return;
    }
    StrBuf text;
    const PlainString string{&rt.strings[at * 6u], nullptr, 0};
    const double first = value_real(rt, insn.a);
    if constexpr (kMiddle) functions::middle_of_plain(rt, string, first, value_real(rt, insn.b), text);
    else functions::left_of_plain(rt, string, first, text);
    rt.pc = insn.next;
    assign_string_var(rt, insn.dst.kind, insn.dst.index, text.data(), text.len);
}

// Runs from `ip` on; with `export_labels`, only hands out the label table.
void execute(Runtime* machine, const ThreadedInsn* ip, const void* const** export_labels) {
#ifdef VEX_THREADED_GOTO
    static const void* const kLabels[] = {
#define VEX_THREADED_LABEL(name) &&L_##name,
        VEX_THREADED_OPS(VEX_THREADED_LABEL)
#undef VEX_THREADED_LABEL
    };
    if (export_labels) {
        *export_labels = kLabels;
        return;
    }
#define CASE(name) L_##name:
#define DISPATCH() goto * ip->label  // NOLINT(bugprone-macro-parentheses): a jump, not an expression
#else
    if (export_labels) {
        *export_labels = nullptr;
        return;
    }
#define CASE(name) case kT##name:
#define DISPATCH() goto dispatch
#endif
    Runtime& rt = *machine;
    ThreadedCode& tc = rt.threaded;
    const uint32_t generation = tc.generation;
    int16_t acc_i = 0;
    double acc_r = 0;

    // The step to the statement at `offset`: the statement poll as the
    // dispatcher takes it (the dispatcher takes the one that is due), the
    // statement's offset, then its first instruction.
#define CONTINUE_AT(offset)                                         \
    do {                                                            \
        const uint16_t next_ = (offset);                            \
        rt.pc = next_;                                              \
        if (rt.poll_countdown == 1) [[unlikely]]                    \
            return;                                                 \
        --rt.poll_countdown;                                        \
        rt.statement_pc = next_;                                    \
        if (ip->link_pc == next_) [[likely]] {                      \
            ip = ip->link;                                          \
        } else {                                                    \
            const ThreadedInsn* from_ = ip;                         \
            ip = tc.by_slot.find(rt.expressions.slots.find(next_)); \
            if (!ip) [[unlikely]]                                   \
                ip = threaded_statement(rt, next_);                 \
            if (ip != &tc.outside) {                                \
                from_->link = ip;                                   \
                from_->link_pc = next_;                             \
            }                                                       \
        }                                                           \
        DISPATCH();                                                 \
    } while (0)

#define INTEGER_RECORD(name, expr)              \
    CASE(name) {                                \
        rt.pc = ip->pc;                         \
        const int a = i16(rt, ip->a);           \
        const int b = i16(rt, ip->b);           \
        out16(ip) = static_cast<int16_t>(expr); \
        ++ip;                                   \
        DISPATCH();                             \
    }
#define INTEGER_ENTRIES(name, expr)             \
    CASE(name) {                                \
        const int a = entry16(ip->a);           \
        const int b = entry16(ip->b);           \
        out16(ip) = static_cast<int16_t>(expr); \
        ++ip;                                   \
        DISPATCH();                             \
    }
#define INTEGER_ENTRIES_STORE(name, expr)                         \
    CASE(name) {                                                  \
        const int a = entry16(ip->a);                             \
        const int b = entry16(ip->b);                             \
        const int16_t v = static_cast<int16_t>(expr);             \
        out16(ip) = v;                                            \
        *static_cast<int16_t*>(const_cast<void*>(ip->dst.p)) = v; \
        ++ip;                                                     \
        DISPATCH();                                               \
    }
// Division and remainder by zero raise their error through the general operator.
#define INTEGER_DIVIDING(name, expr, load)                                       \
    CASE(name) {                                                                 \
        const int a = load(ip->a);                                               \
        const int b = load(ip->b);                                               \
        if (b == 0) [[unlikely]] {                                               \
            rt.pc = ip->pc;                                                      \
            apply_integer(rt, ip->flag, ip->result, static_cast<int16_t>(a), 0); \
        } else {                                                                 \
            out16(ip) = static_cast<int16_t>(expr);                              \
        }                                                                        \
        ++ip;                                                                    \
        DISPATCH();                                                              \
    }
#define LOAD_ANY(o) i16(rt, o)
#define REAL_RECORD(name, expr, store)          \
    CASE(name) {                                \
        rt.pc = ip->pc;                         \
        const double a = value_real(rt, ip->a); \
        const double b = value_real(rt, ip->b); \
        store(expr);                            \
        ++ip;                                   \
        DISPATCH();                             \
    }
#define REAL_DIVIDING(name, store)                                            \
    CASE(name) {                                                              \
        rt.pc = ip->pc;                                                       \
        const double a = value_real(rt, ip->a);                               \
        const double b = value_real(rt, ip->b);                               \
        if (b == 0) [[unlikely]]                                              \
            apply_real(rt, 47, ip->result, a, b, ip->kinds[0], ip->kinds[1]); \
        else store(a / b);                                                    \
        ++ip;                                                                 \
        DISPATCH();                                                           \
    }
#define TO_REAL(v) (out64(ip) = (v))
#define TO_INTEGER(v) (out16(ip) = real_to_int16(v))

#ifdef VEX_THREADED_GOTO
    DISPATCH();
#else
dispatch:
    switch (ip->op) {
#endif
    CASE(Return) {
        if (return_direct_call(rt)) [[likely]]
            CONTINUE_AT(rt.pc);
        goto run_handler;
    }
    CASE(Handler) {
    run_handler:
        const StatementHandler handler = ip->handler;
        rt.pc = static_cast<uint16_t>(ip->statement + 1);
        handler(rt);
        // The instruction may be gone now (new code): only the machine is read.
        if (rt.stop || rt.leave_run || rt.expressions.generation != generation) [[unlikely]]
            return;
        CONTINUE_AT(rt.pc);
    }
    CASE(Continue) { CONTINUE_AT(ip->target); }
    CASE(Jump) {
        if (ip->flag) {
            jump_to(rt, ip->target, true);
            CONTINUE_AT(rt.pc);
        }
        CONTINUE_AT(ip->target);
    }
    CASE(Branch) {
        rt.pc = ip->pc;
        const int16_t v = i16(rt, ip->a);
        if (v == ip->imm) CONTINUE_AT(ip->next);
        jump_to(rt, ip->target, true);
        CONTINUE_AT(rt.pc);
    }
    CASE(Call) {
        enter_planned_call(rt, *static_cast<const CallPlan*>(ip->out));
        CONTINUE_AT(rt.pc);
    }
    CASE(CallDirect) {
        const CallPlan& plan = *static_cast<const CallPlan*>(ip->out);
        if (!enter_direct_call(rt, plan)) [[unlikely]]
            enter_planned_call(rt, plan);
        CONTINUE_AT(rt.pc);
    }
    CASE(LoopStep) {
        const int next = integer_loop_step(rt);
        if (next >= 0) [[likely]]
            CONTINUE_AT(static_cast<uint16_t>(next));
        rt.pc = static_cast<uint16_t>(ip->statement + 1);
        stmt_next(rt);
        CONTINUE_AT(rt.pc);
    }
    INTEGER_RECORD(IAdd, a + b)
    INTEGER_RECORD(ISub, a - b)
    INTEGER_RECORD(IMul, a * b)
    INTEGER_DIVIDING(IDiv, a / b, LOAD_ANY)
    INTEGER_DIVIDING(IMod, a % b, LOAD_ANY)
    INTEGER_RECORD(IOr, a | b)
    INTEGER_RECORD(IAnd, a & b)
    INTEGER_RECORD(ILt, a < b ? -1 : 0)
    INTEGER_RECORD(IEq, a == b ? -1 : 0)
    INTEGER_RECORD(IGt, a > b ? -1 : 0)
    INTEGER_RECORD(IGe, a >= b ? -1 : 0)
    INTEGER_RECORD(ILe, a <= b ? -1 : 0)
    INTEGER_RECORD(INe, a != b ? -1 : 0)
    INTEGER_ENTRIES(IAddPP, a + b)
    INTEGER_ENTRIES(ISubPP, a - b)
    INTEGER_ENTRIES(IMulPP, a * b)
    INTEGER_DIVIDING(IModPP, a % b, entry16)
    // The record, then the store of its temporary, each with the counter
    // where the instruction pair would have it.
#define RECORD_STORE_BODY(expr)                   \
    rt.pc = ip->pc;                               \
    const int a = i16(rt, ip->a);                 \
    const int b = i16(rt, ip->b);                 \
    const int16_t v = static_cast<int16_t>(expr); \
    out16(ip) = v;                                \
    rt.pc = ip->next;                             \
    store16(rt, ip->dst, v);                      \
    CONTINUE_AT(ip->target)
#define INTEGER_RECORD_STORE(name, expr) \
    CASE(name) { RECORD_STORE_BODY(expr); }
    INTEGER_RECORD_STORE(IAddStore, a + b)
    INTEGER_RECORD_STORE(ISubStore, a - b)
    // The same on a procedure's 16-bit locals: one check that the highest
    // of them is inside the table, else each operand as the above reads it.
#define LOCALS_RECORD_STORE(name, expr)                      \
    CASE(name) {                                             \
        const uint32_t base = rt.int_base;                   \
        if (base + ip->source < rt.ints.size()) [[likely]] { \
            int16_t* locals = rt.ints.data() + base;         \
            const int a = locals[ip->a.index];               \
            const int b = locals[ip->b.index];               \
            const int16_t v = static_cast<int16_t>(expr);    \
            out16(ip) = v;                                   \
            locals[ip->dst.index] = v;                       \
            CONTINUE_AT(ip->target);                         \
        }                                                    \
        RECORD_STORE_BODY(expr);                             \
    }
    LOCALS_RECORD_STORE(IAddLocalsStore, a + b)
    LOCALS_RECORD_STORE(ISubLocalsStore, a - b)
    CASE(CopyLocal16) {
        const uint32_t base = rt.int_base;
        if (base + ip->source < rt.ints.size()) [[likely]] {
            int16_t* locals = rt.ints.data() + base;
            locals[ip->dst.index] = locals[ip->a.index];
            CONTINUE_AT(ip->target);
        }
        rt.pc = ip->pc;
        const int16_t v = i16(rt, ip->a);
        rt.pc = ip->next;
        store16(rt, ip->dst, v);
        CONTINUE_AT(ip->target);
    }
    INTEGER_ENTRIES_STORE(IAddPPStore, a + b)
    INTEGER_ENTRIES_STORE(ISubPPStore, a - b)
    INTEGER_ENTRIES_STORE(IMulPPStore, a * b)
    CASE(IModPPStore) {
        const int a = entry16(ip->a);
        const int b = entry16(ip->b);
        if (b == 0) [[unlikely]] {
            rt.pc = ip->pc;
            apply_integer(rt, 199, ip->result, static_cast<int16_t>(a), 0);
        } else {
            const int16_t v = static_cast<int16_t>(a % b);
            out16(ip) = v;
            *static_cast<int16_t*>(const_cast<void*>(ip->dst.p)) = v;
        }
        ++ip;
        DISPATCH();
    }
    CASE(IRecord) {
        rt.pc = ip->pc;
        apply_integer(rt, ip->flag, ip->result, value_int16(rt, ip->a), value_int16(rt, ip->b));
        ++ip;
        DISPATCH();
    }
// Real records on typed operands. Only an element can fail (its checks
// report the error), so only then is the counter set.
#define READ_F(o) static_cast<double>(*static_cast<const float*>((o).p))
#define READ_D(o) (*static_cast<const double*>((o).p))
#define READ_L(o) static_cast<double>(*static_cast<const int32_t*>((o).p))
#define READ_I(o) static_cast<double>(*static_cast<const int16_t*>((o).p))
#define READ_E(o) (rt.pc = ip->pc, static_cast<double>(arena_int16(rt, plain_element_at<2>(rt, (o)))))
#define READ_A(o) acc_r
#define REAL_TYPED(name, expr, RA, RB) \
    CASE(name) {                       \
        const double a = RA(ip->a);    \
        const double b = RB(ip->b);    \
        acc_r = (expr);                \
        out64(ip) = acc_r;             \
        ++ip;                          \
        DISPATCH();                    \
    }
#define REAL_TYPED_ROW(name, expr, LEFT, RA)    \
    REAL_TYPED(name##LEFT##F, expr, RA, READ_F) \
    REAL_TYPED(name##LEFT##D, expr, RA, READ_D) \
    REAL_TYPED(name##LEFT##L, expr, RA, READ_L) \
    REAL_TYPED(name##LEFT##I, expr, RA, READ_I) \
    REAL_TYPED(name##LEFT##E, expr, RA, READ_E) \
    REAL_TYPED(name##LEFT##A, expr, RA, READ_A)
#define REAL_TYPED_ALL(name, expr)        \
    REAL_TYPED_ROW(name, expr, F, READ_F) \
    REAL_TYPED_ROW(name, expr, D, READ_D) \
    REAL_TYPED_ROW(name, expr, L, READ_L) \
    REAL_TYPED_ROW(name, expr, I, READ_I) \
    REAL_TYPED_ROW(name, expr, E, READ_E) \
    REAL_TYPED_ROW(name, expr, A, READ_A)
    REAL_TYPED_ALL(RAdd, a + b)
    REAL_TYPED_ALL(RSub, a - b)
    REAL_TYPED_ALL(RMul, a * b)
    CASE(MoveDF) {
        *static_cast<float*>(const_cast<void*>(ip->dst.p)) = static_cast<float>(*static_cast<const double*>(ip->a.p));
        CONTINUE_AT(ip->target);
    }
    CASE(MoveDL) {
        *static_cast<int32_t*>(const_cast<void*>(ip->dst.p)) = real_to_int32(*static_cast<const double*>(ip->a.p));
        CONTINUE_AT(ip->target);
    }
    CASE(MoveAF) {
        *static_cast<float*>(const_cast<void*>(ip->dst.p)) = static_cast<float>(acc_r);
        CONTINUE_AT(ip->target);
    }
    CASE(MoveAL) {
        *static_cast<int32_t*>(const_cast<void*>(ip->dst.p)) = real_to_int32(acc_r);
        CONTINUE_AT(ip->target);
    }
    // A long plus a 16-bit value is exact in a double, and the store into a
    // long keeps its low 32 bits: the same as the record and the store.
    CASE(RAddLEToL) {
        const int64_t a = *static_cast<const int32_t*>(ip->a.p);
        rt.pc = ip->pc;
        const int64_t sum = a + arena_int16(rt, plain_element_at<2>(rt, ip->b));
        out64(ip) = static_cast<double>(sum);
        *static_cast<int32_t*>(const_cast<void*>(ip->dst.p)) = static_cast<int32_t>(static_cast<uint32_t>(sum));
        CONTINUE_AT(ip->target);
    }
    CASE(RAddLIToL) {
        const int64_t sum = int64_t{*static_cast<const int32_t*>(ip->a.p)} + *static_cast<const int16_t*>(ip->b.p);
        out64(ip) = static_cast<double>(sum);
        *static_cast<int32_t*>(const_cast<void*>(ip->dst.p)) = static_cast<int32_t>(static_cast<uint32_t>(sum));
        CONTINUE_AT(ip->target);
    }
    // A single-precision variable updated by a product and a sum of
    // single-precision entries: the multiply's instruction followed by the
    // sum's (RAddAFToF), run as one. Each temporary gets its value, and the
    // product is rounded to a double before the sum, as two records round it
    // (this file is built without contraction into a fused multiply-add).
    CASE(RMulAddFToF) {
        const ThreadedInsn* sum = ip + 1;
        const double p = READ_F(ip->a) * READ_F(ip->b);
        out64(ip) = p;
        const double total = p + READ_F(sum->b);
        *static_cast<double*>(sum->out) = total;
        *static_cast<float*>(const_cast<void*>(sum->dst.p)) = static_cast<float>(total);
        ip = sum;
        CONTINUE_AT(ip->target);
    }
    CASE(RAddAFToF) {
        const double sum = acc_r + READ_F(ip->b);
        out64(ip) = sum;
        *static_cast<float*>(const_cast<void*>(ip->dst.p)) = static_cast<float>(sum);
        CONTINUE_AT(ip->target);
    }
    REAL_RECORD(RAdd, a + b, TO_REAL)
    REAL_RECORD(RSub, a - b, TO_REAL)
    REAL_RECORD(RMul, a * b, TO_REAL)
    REAL_DIVIDING(RDiv, TO_REAL)
    REAL_RECORD(RAddI, a + b, TO_INTEGER)
    REAL_RECORD(RSubI, a - b, TO_INTEGER)
    REAL_RECORD(RMulI, a * b, TO_INTEGER)
    REAL_DIVIDING(RDivI, TO_INTEGER)
    CASE(RRecord) {
        rt.pc = ip->pc;
        const double a = value_real(rt, ip->a);
        const double b = value_real(rt, ip->b);
        apply_real(rt, ip->flag, ip->result, a, b, ip->kinds[0], ip->kinds[1]);
        ++ip;
        DISPATCH();
    }
    CASE(LoadI) {
        rt.pc = ip->pc;
        acc_i = value_int16(rt, ip->a);
        ++ip;
        DISPATCH();
    }
    CASE(LoadR) {
        rt.pc = ip->pc;
        acc_r = value_real(rt, ip->a);
        ++ip;
        DISPATCH();
    }
    CASE(StoreI) {
        rt.pc = ip->pc;
        store16(rt, ip->dst, acc_i);
        CONTINUE_AT(ip->target);
    }
    CASE(StoreR) {
        rt.pc = ip->pc;
        store_resolved(rt, ip->dst, acc_r);
        CONTINUE_AT(ip->target);
    }
    CASE(MoveI) {
        rt.pc = ip->pc;
        const int16_t v = i16(rt, ip->a);
        rt.pc = ip->next;
        store16(rt, ip->dst, v);
        CONTINUE_AT(ip->target);
    }
    CASE(MoveR) {
        rt.pc = ip->pc;
        const double v = value_real(rt, ip->a);
        rt.pc = ip->next;
        store_resolved(rt, ip->dst, v);
        CONTINUE_AT(ip->target);
    }
    CASE(CopyI16) {
        *static_cast<int16_t*>(const_cast<void*>(ip->dst.p)) = entry16(ip->a);
        CONTINUE_AT(ip->target);
    }
    CASE(FnNumber) {
        out64(ip) = function_value(rt, *ip);
        ++ip;
        DISPATCH();
    }
    // len and fix inline; what they do not cover is left to the call.
    CASE(FnLen) {
        const uint32_t at = ip->a.index;
        if (at < rt.string_capacity && rt.nesting < 200) [[likely]]
            out64(ip) = static_cast<float>(read_length(rt, &rt.strings[at * 6u], true));
        else out64(ip) = function_value(rt, *ip);
        ++ip;
        DISPATCH();
    }
    CASE(FnAsc) {
        out64(ip) = char_code_value(rt, *ip);
        ++ip;
        DISPATCH();
    }
    CASE(FnFix) {
        if (rt.nesting < 200) [[likely]]
            out64(ip) = static_cast<float>(functions::truncate_value(value_real(rt, ip->a)));
        else out64(ip) = function_value(rt, *ip);
        ++ip;
        DISPATCH();
    }
    CASE(StoreStrFn) {
        store_string_function(rt, *ip);
        CONTINUE_AT(ip->target);
    }
    CASE(StoreLeft) {
        store_part<false>(rt, *ip);
        CONTINUE_AT(ip->target);
    }
    CASE(StoreMid) {
        store_part<true>(rt, *ip);
        CONTINUE_AT(ip->target);
    }
    CASE(AppendStr) {
        run_string_append(rt, *static_cast<StringAppend*>(ip->out));
        if (rt.stop || rt.leave_run || rt.expressions.generation != generation) [[unlikely]]
            return;
        CONTINUE_AT(rt.pc);
    }
#ifndef VEX_THREADED_GOTO
default: return;
}
#endif
#undef CASE
#undef DISPATCH
#undef CONTINUE_AT
}

}  // namespace

const void* const* threaded_labels() {
    static const void* const* labels = [] {
        const void* const* table = nullptr;
        execute(nullptr, nullptr, &table);
        return table;
    }();
    return labels;
}

void run_threaded(Runtime& rt) {
    ThreadedCode& tc = rt.threaded;
    if (tc.generation != rt.expressions.generation) {
        // New code: the old statements can only be on the stack of a handler
        // that returns without looking at them again.
        tc.by_slot.clear();
        tc.statements.clear();
        tc.arena.clear();
        tc.function_values.clear();
        tc.appends.clear();
        tc.generation = rt.expressions.generation;
    }
    const ThreadedInsn* ip = tc.by_slot.find(rt.expressions.slots.find(rt.pc));
    if (!ip) ip = threaded_statement(rt, rt.pc);
    execute(&rt, ip, nullptr);
}

}  // namespace vex
