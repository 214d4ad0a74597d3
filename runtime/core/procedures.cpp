// Procedures and user functions: frames in the variable tables, copy-in and
// copy-out of arguments, and the nested dispatcher run of a user function.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/core/call_plan.h"
#include "runtime/core/core_statements.h"
#include "runtime/core/direct_calls.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/fast_operand_values.h"
#include "runtime/core/function_call.h"
#include "runtime/core/operands.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

// Where the current level's part of each variable table starts, counted in entries. A local of
// index n lies at base + n, so the same operand names different storage depending on whose bases
// are in force. Calls and returns therefore swap bases around each access.
struct Bases {
    uint32_t ints, longs, reals, strings, arrays;
};

Bases bases_of(const Runtime& rt) {
    return {rt.int_base, rt.long_base, rt.real_base, rt.string_base, rt.array_base};
}
void set_bases(Runtime& rt, const Bases& b) {
    rt.int_base = b.ints;
    rt.long_base = b.longs;
    rt.real_base = b.reals;
    rt.string_base = b.strings;
    rt.array_base = b.arrays;
}
// The caller's bases seen from a level whose caller's counts are in `rec`.
Bases caller_bases(const Runtime& rt, const FrameRecord& rec) {
    // A level's locals start where its caller's end, so taking the caller's counts off undoes the
    // addition in enter_frame. With 12 integers in a caller at base 40, the callee sits at 52, and
    // 52 - 12 gives 40 again.
    return {rt.int_base - rec.own.ints, rt.long_base - rec.own.longs, rt.real_base - rec.own.reals,
            rt.string_base - rec.own.strings, rt.array_base - rec.own.arrays};
}

// High byte first. Both offsets wrap at 65536, so a word read at the top of the 16-bit range stays
// inside the code buffer.
inline uint16_t code_word(const Runtime& rt, uint32_t at) {
    return static_cast<uint16_t>(rt.code[at & 0xFFFF] << 8 | rt.code[(at + 1) & 0xFFFF]);
}

bool is_numeric_parameter(uint8_t kind) { return kind == kIntVarF || kind == kRealVarF || kind == kLongVarF || kind == kIntVar || kind == kRealVar || kind == kLongVar; }
bool is_array_parameter(uint8_t kind) { return is_array_kind(kind); }
bool is_string_parameter(uint8_t kind) { return kind == kStringVarF || kind == kStringVar; }
bool is_string_variable(uint8_t kind) { return kind == kStringVar || kind == kStringVarF; }
// Tells which arguments can take a value back at a return: variables and array elements.
// Constants, temporaries and function calls answer false and are left alone.
bool is_numeric_destination(uint8_t kind) {
    switch (kind) {
    case kRealVar: case kRealVarF: case kRealElem: case kRealElemF: case kIntVar: case kIntVarF:
    case kIntElem: case kIntElemF: case kLongVar: case kLongVarF: case kLongElem: case kLongElemF:
        return true;
    default: return false;
    }
}

// A numeric parameter receives its argument's value as the numeric
// assignment stores it; the usual integer local without the general path.
inline void store_parameter(Runtime& rt, Operand param, double value) {
    if (param.kind == kIntVarF) int_var(rt, kIntVarF, param.index) = real_to_int16(value);
    else if (is_numeric_parameter(param.kind)) numeric_assign(rt, param, value);
}

inline double parameter_value(Runtime& rt, Operand param) {
    if (param.kind == kIntVarF) return int_var(rt, kIntVarF, param.index);
    // A parameter that is not numeric reads as 0, just as store_parameter drops a value meant for
    // one.
    return is_numeric_parameter(param.kind) ? fetch_real(rt, param) : 0;
}

// A whole array passed as an argument still carries subscript data; step over it.
void skip_subscripts(Runtime& rt, Operand arg) {
    if (!is_array_kind(arg.kind)) return;
    // The operand's three bytes have been read already, so the walk starts three back, at its kind
    // byte. It finds the end behind the subscripts without evaluating them.
    const auto end = skip_operand(rt.code_view(), static_cast<size_t>(rt.pc) - 3);
    if (!end) runtime_error(rt, kErrCodeOutOfRange, "an array argument runs past the end of the code");
    rt.pc = static_cast<uint16_t>(*end);
}

// Reads one argument in the caller's frame: an expression argument for a
// statement call, a plain operand for a user function.
Operand read_argument(Runtime& rt, bool function_call) {
    // The block runs before the operand is read, since the operand may name a temporary that the
    // block fills.
    if (!function_call) eval_block(rt);
    return read_operand(rt);
}

// The local counts of a procedure header.
LocalCounts header_counts(const Runtime& rt, uint16_t entry) {
    // Offsets from the entry: the counts are words at 5, 7, 9, 11 and 15, the parameter count is a
    // byte at 17, and the three-byte parameter records start at 18.
    return {code_word(rt, entry + 5u), code_word(rt, entry + 7u), code_word(rt, entry + 9u),
            code_word(rt, entry + 11u), code_word(rt, entry + 15u)};
}

// Steps 1 to 4 of a call: a new level for the procedure at `entry`, its
// locals placed above the caller's, integer and real locals zeroed.
void enter_frame(Runtime& rt, uint16_t entry, const LocalCounts& locals) {
    const uint16_t d = rt.depth;
    // The callee's counts go into frames[d + 1] and frames has 50 records, so a call from depth 48
    // fills the last one, record 49.
    if (d >= 49) runtime_error(rt, 530);
    FrameRecord& rec = rt.frames[d];
    const Bases caller = bases_of(rt);
    const Bases callee{caller.ints + rec.own.ints, caller.longs + rec.own.longs, caller.reals + rec.own.reals,
                       caller.strings + rec.own.strings, caller.arrays + rec.own.arrays};

    // All five tables are tested before any base moves, so a call refused here leaves the caller's
    // level in force. Integers and reals report 530, the other three tables their own code.
    if (callee.ints + locals.ints > rt.ints.size() || callee.reals + locals.reals > rt.reals.size()) {
        runtime_error(rt, 530);
    }
    if (callee.longs + locals.longs > rt.longs.size() || callee.strings + locals.strings > rt.string_capacity ||
        callee.arrays + locals.arrays > rt.arrays.size()) {
        runtime_error(rt, kErrLocalsBeyondSlack, "the procedure's long, string or array locals do not fit");
    }
    set_bases(rt, callee);
    // A handful of locals as a rule: plain loops, no library call, the
    // counts in registers.
    int16_t* ints = rt.ints.data() + callee.ints;
    for (unsigned i = 0, n = locals.ints; i < n; ++i) ints[i] = 0;
    float* reals = rt.reals.data() + callee.reals;
    for (unsigned i = 0, n = locals.reals; i < n; ++i) reals[i] = 0.0f;

    // The caller's record keeps what the return needs: where the array arena ended and where the
    // arguments start. So rt.pc must stand on the first argument when this function is entered.
    // The plan is cleared because the record may still hold that of an earlier call from this
    // depth; a planned call sets it afterwards.
    rec.arena_top = rt.arena_top;
    rt.depth = static_cast<uint16_t>(d + 1);
    rt.frames[d + 1].own = locals;
    rec.params_offset = static_cast<uint16_t>(entry + 17u);
    rec.args_offset = rt.pc;
    rec.plan = nullptr;
}

// The general call. Each argument is read with the caller's bases and stored with the callee's.
// rt.pc walks the argument list while param_at walks the parameter records in the header; at the
// end the first is where the caller continues and the second is the start of the body. With entry
// 1000 and two parameters, the records are at 1018 and 1021 and the body at 1024.
void call(Runtime& rt, unsigned arg_count, uint16_t entry, bool function_call) {
    const Bases caller = bases_of(rt);
    enter_frame(rt, entry, header_counts(rt, entry));
    FrameRecord& rec = rt.frames[rt.depth - 1];
    const Bases callee = bases_of(rt);
    const unsigned params = rt.code[(entry + 17u) & 0xFFFF];
    if (params != arg_count) runtime_error(rt, 531);

    uint32_t param_at = entry + 18u;
    for (unsigned i = 0; i < arg_count; ++i, param_at += 3) {
        const Operand param{rt.code[param_at & 0xFFFF], code_word(rt, param_at + 1)};
        set_bases(rt, caller);
        const Operand arg = read_argument(rt, function_call);
        if (is_array_parameter(param.kind)) {
            // An array is shared: the parameter gets a copy of the descriptor, naming the same
            // start and end in the arena, so what the callee stores in an element is stored in the
            // caller's array.
            const ArrayDescriptor shared = array_descriptor(rt, arg.kind, arg.index);
            skip_subscripts(rt, arg);
            set_bases(rt, callee);
            array_descriptor(rt, param.kind, param.index) = shared;
        } else if (is_string_parameter(param.kind)) {
            if (is_string_variable(arg.kind)) {
                // A string variable lends its six-byte descriptor and no text is copied. Caller
                // and callee then name the same text until do_return hands the callee's descriptor
                // back.
                uint8_t shared[6];
                std::memcpy(shared, string_var(rt, arg.kind, arg.index), 6);
                set_bases(rt, callee);
                std::memcpy(string_var(rt, param.kind, param.index), shared, 6);
            } else {
                // Another string argument, such as a constant, becomes a text of the callee's own,
                // which release_locals gives up at the return.
                StrBuf text;
                fetch_string(rt, arg, text);
                set_bases(rt, callee);
                assign_string_var(rt, param.kind, param.index, text.data(), text.len);
            }
        } else {
            const double value = fetch_real(rt, arg);
            set_bases(rt, callee);
            store_parameter(rt, param, value);
        }
    }
    set_bases(rt, callee);
    rec.continue_offset = rt.pc;
    rt.pc = static_cast<uint16_t>(param_at);
}

// The common procedure call, planned once per call statement: numeric
// parameters, arguments that are plain numeric operands with empty blocks.
// Nothing runs while such arguments are read, so the callee's locals can be
// stored as they are read, without switching table bases back and forth.
bool make_call_plan(Runtime& rt, uint16_t statement, CallPlan& plan) {
    // The entry word follows the opcode and two more bytes, then come the argument count and the
    // arguments. An unsuitable statement gives false and no error: it then runs through call,
    // which raises 531 if the counts differ.
    uint32_t pc = statement + 3u;
    plan.entry = code_word(rt, pc);
    pc += 2;
    const unsigned args = rt.code[pc++];
    const uint32_t entry = plan.entry;
    if (args > CallPlan::kMaxArgs || rt.code[(entry + 17u) & 0xFFFF] != args || entry + 18u + 3u * args > rt.code_size) {
        return false;
    }
    plan.count = static_cast<uint8_t>(args);
    plan.args_offset = static_cast<uint16_t>(pc);
    plan.locals = header_counts(rt, plan.entry);
    for (unsigned i = 0; i < args; ++i) {
        CallPlan::Argument& a = plan.args[i];
        const uint32_t p = entry + 18u + 3u * i;
        a.param_kind = rt.code[p];
        a.param_index = code_word(rt, p + 1);
        if (a.param_kind != kIntVarF && a.param_kind != kRealVarF && a.param_kind != kLongVarF) return false;
        // Only an empty block will do: its lead and end marker with the operand right behind, five
        // bytes at least.
        if (pc + 5 > rt.code_size || rt.code[pc] != kExprLead || rt.code[pc + 1] != kExprEnd) return false;
        size_t end = 0;
        bool needs_code = false;
        a.value = resolve_operand_at(rt, pc + 2, end, needs_code);
        if (needs_code || is_string_kind(a.value.kind) || is_array_kind(a.value.kind)) return false;
        // Direct means a 16-bit copy without conversion. The index is tested against the local
        // count here because the copy loops do not test it again.
        a.direct = a.param_kind == kIntVarF && a.param_index < plan.locals.ints && a.value.type == FastOperand::Int16;
        pc = static_cast<uint32_t>(end);
    }
    plan.continue_offset = static_cast<uint16_t>(pc);
    plan.body = static_cast<uint16_t>(entry + 18u + 3u * args);
    // This is also true for a call without arguments, whose plan simply has nothing to copy.
    plan.all_direct = std::all_of(plan.args, plan.args + args, [](const CallPlan::Argument& a) { return a.direct; });
    if (plan.all_direct) {
        plan.plain_return = plan.locals.arrays == 0 && plan.locals.strings == 0;
        CallPlan::Copy back[CallPlan::kMaxArgs];
        for (unsigned i = 0; i < args; ++i) {
            const CallPlan::Argument& a = plan.args[i];
            int16_t* entry = static_cast<int16_t*>(const_cast<void*>(a.value.p));
            // Entries are packed against the end of the array: two arguments take positions
            // kMaxArgs - 2 and kMaxArgs - 1. The loops that run the copies start from copies_in
            // and copies_back, so those must agree with this placing.
            plan.copy_in[CallPlan::kMaxArgs - args + i] = {entry, a.param_index};
            // A constant gets nothing back.
            if (a.value.kind == kIntVar) back[plan.copy_backs++] = {entry, a.param_index};
        }
        // The number of copies back is known only after the loop, so they are gathered from the
        // front first and then moved to the end, in argument order.
        std::copy(back, back + plan.copy_backs, plan.copy_back + CallPlan::kMaxArgs - plan.copy_backs);
        const LocalCounts& n = plan.locals;
        plan.direct_entry = n.ints <= rt.ints.size() && n.longs <= rt.longs.size() && n.reals <= rt.reals.size() &&
                            n.strings <= rt.string_capacity && n.arrays <= rt.arrays.size();
        if (plan.direct_entry) {
            // The highest base at which the locals still fit: with 1000 integers in the table and
            // 12 locals it is 988. direct_entry has established that no count exceeds its table,
            // so these unsigned subtractions cannot wrap.
            plan.int_limit = static_cast<uint32_t>(rt.ints.size() - n.ints);
            plan.long_limit = static_cast<uint32_t>(rt.longs.size() - n.longs);
            plan.real_limit = static_cast<uint32_t>(rt.reals.size() - n.reals);
            plan.string_limit = rt.string_capacity - n.strings;
            plan.array_limit = static_cast<uint32_t>(rt.arrays.size() - n.arrays);
        }
    }
    return true;
}

// The callee's local of a numeric parameter, by the callee's bases.
void store_local(Runtime& rt, const Operand& param, double value) {
    // make_call_plan admits just three parameter kinds, so the default case is the long one.
    switch (param.kind) {
    case kIntVarF: int_var(rt, kIntVarF, param.index) = real_to_int16(value); break;
    case kRealVarF: real_var(rt, kRealVarF, param.index) = static_cast<float>(value); break;
    default: long_var(rt, kLongVarF, param.index) = real_to_int32(value); break;
    }
}

void run_call_plan(Runtime& rt, const CallPlan& plan) {
    // Set before enter_frame, which records rt.pc as the start of the arguments.
    rt.pc = plan.args_offset;
    if (plan.all_direct) {
        // 16-bit entries into 16-bit locals: copies within the checked frame.
        enter_frame(rt, plan.entry, plan.locals);
        FrameRecord& rec = rt.frames[rt.depth - 1];
        rec.plan = &plan;
        int16_t* locals = rt.ints.data() + rt.int_base;
        const CallPlan::Copy* copies = plan.copies_in();
        for (unsigned i = 0; i < plan.count; ++i) locals[copies[i].local] = *copies[i].entry;
        rec.continue_offset = plan.continue_offset;
        rt.pc = plan.body;
        return;
    }
    enter_frame(rt, plan.entry, plan.locals);
    FrameRecord& rec = rt.frames[rt.depth - 1];
    // Must follow enter_frame, which clears the field; do_return picks its way by it.
    rec.plan = &plan;
    const Bases callee = bases_of(rt);
    const Bases caller = caller_bases(rt, rec);
    for (unsigned i = 0; i < plan.count; ++i) {
        const CallPlan::Argument& a = plan.args[i];
        if (a.direct) {
            rt.ints[callee.ints + a.param_index] = *static_cast<const int16_t*>(a.value.p);
            continue;
        }
        // Only an argument that is itself a local needs the caller's bases.
        double value;
        if (a.value.kind & kFrame) {
            set_bases(rt, caller);
            value = value_real(rt, a.value);
            set_bases(rt, callee);
        } else {
            value = value_real(rt, a.value);
        }
        store_local(rt, Operand{a.param_kind, a.param_index}, value);
    }
    rec.continue_offset = plan.continue_offset;
    rt.pc = plan.body;
}

// The return of a planned call: numeric variables get their parameter's value back.
void return_planned(Runtime& rt, const FrameRecord& rec, const Bases& callee, const Bases& caller) {
    // Values go back in argument order, so a variable passed twice keeps the later parameter's
    // value: with 5 in the first and 7 in the second it ends as 7. The callee's bases are restored
    // after each store to a caller's local, because the next parameter is read through them.
    const CallPlan& plan = *rec.plan;
    for (unsigned i = 0; i < plan.count; ++i) {
        const CallPlan::Argument& a = plan.args[i];
        const Operand arg{a.value.kind, a.value.index};
        if (a.direct) {
            if (arg.kind == kIntVar)
                *static_cast<int16_t*>(const_cast<void*>(a.value.p)) = rt.ints[callee.ints + a.param_index];
            continue;
        }
        if (!is_numeric_destination(arg.kind)) continue;  // a constant or a temporary gets nothing back
        const double value = parameter_value(rt, Operand{a.param_kind, a.param_index});
        if (arg.kind & kFrame) {
            set_bases(rt, caller);
            numeric_assign(rt, arg, value);
            set_bases(rt, callee);
        } else {
            numeric_assign(rt, arg, value);
        }
    }
    rt.pc = plan.continue_offset;
}

// Gives up the strings held by the callee's locals, found through the current bases, so it must
// run before the caller's are restored. The limits on each loop keep it inside the tables and the
// arena.
void release_locals(Runtime& rt, const LocalCounts& callee) {
    if (callee.arrays == 0 && callee.strings == 0) return;
    for (uint32_t a = rt.array_base; a < rt.array_base + callee.arrays && a < rt.arrays.size(); ++a) {
        ArrayDescriptor& d = rt.arrays[a];
        // Numeric arrays hold no strings. A blank descriptor, type 0, is passed over too, and that
        // is how an array shared by the caller keeps its elements.
        if (d.type != kStringElem && d.type != kStringElemF) continue;
        // Elements start behind three bytes for each dimension: with start 100 and two dimensions
        // the first descriptor is at 106, the next at 112.
        for (uint32_t e = d.start + 3u * d.dims; e + 6 <= d.end && e + 6 <= rt.arena.size(); e += 6) {
            release_descriptor(rt, &rt.arena[e], true);
        }
    }
    for (uint32_t s = rt.string_base; s < rt.string_base + callee.strings && s < rt.string_capacity; ++s) {
        uint8_t* desc = &rt.strings[s * 6];
        if (descriptor_length(desc) != 0) release_descriptor(rt, desc, false);
    }
}

// Steps 3 to 5 of a return, with the callee's bases in force; `rec` is the
// caller's record, the one after it the callee's.
void finish_return(Runtime& rt, const FrameRecord& rec, const Bases& caller) {
    // The order matters. String elements lie in the arena, so they are released before its bytes
    // are cleared. The arena then falls back to its top at the call, with the bytes above it
    // zeroed for the next array placed there, and the caller's bases come last.
    release_locals(rt, (&rec + 1)->own);
    if (rt.arena_top != rec.arena_top) {
        if (rt.arena_top > rec.arena_top && rt.arena_top <= rt.arena.size()) {
            std::memset(&rt.arena[rec.arena_top], 0, rt.arena_top - rec.arena_top);
        }
        rt.arena_top = rec.arena_top;
    }
    set_bases(rt, caller);
}

// Undoes the latest call in one of three ways: plain 16-bit copies for an all-direct plan,
// return_planned for the other plans, and a second walk through the argument list for a call made
// without a plan. Each hands the parameters back first and then lets finish_return drop the frame,
// which needs the callee's bases in force.
void do_return(Runtime& rt, bool function_call) {
    if (rt.depth == 0) runtime_error(rt, 529);
    const uint16_t d = static_cast<uint16_t>(rt.depth - 1);
    rt.depth = d;
    FrameRecord& rec = rt.frames[d];
    const Bases callee = bases_of(rt);
    const Bases caller = caller_bases(rt, rec);
    if (rec.plan && rec.plan->all_direct) {
        const CallPlan& plan = *rec.plan;
        const int16_t* locals = rt.ints.data() + callee.ints;
        const CallPlan::Copy* copies = plan.copies_back();
        for (unsigned i = 0; i < plan.copy_backs; ++i) *copies[i].entry = locals[copies[i].local];
        rt.pc = plan.continue_offset;
        finish_return(rt, rec, caller);
        return;
    }
    if (rec.plan) {
        return_planned(rt, rec, callee, caller);
        set_bases(rt, callee);
        finish_return(rt, rec, caller);
        return;
    }

    const unsigned params = rt.code[rec.params_offset];
    // The arguments are read again from the code to find where the values go. For a statement call
    // this evaluates their expression blocks a second time, with the variables as they are now.
    rt.pc = rec.args_offset;
    uint32_t param_at = rec.params_offset + 1u;
    for (unsigned i = 0; i < params; ++i, param_at += 3) {
        const Operand param{rt.code[param_at & 0xFFFF], code_word(rt, param_at + 1)};
        set_bases(rt, caller);
        const Operand arg = read_argument(rt, function_call);
        set_bases(rt, callee);
        if (is_array_parameter(param.kind)) {
            // Blanked so that release_locals does not release the elements of an array that
            // belongs to the caller.
            array_descriptor(rt, param.kind, param.index) = ArrayDescriptor{};
            set_bases(rt, caller);
            skip_subscripts(rt, arg);
        } else if (is_string_parameter(param.kind)) {
            // The address is taken while the callee's bases are in force and stays good after the
            // switch.
            uint8_t* local = string_var(rt, param.kind, param.index);
            set_bases(rt, caller);
            if (is_string_variable(arg.kind)) {
                std::memcpy(string_var(rt, arg.kind, arg.index), local, 6);
                // The caller's variable now holds the descriptor. Zeroing the local gives it
                // length 0, so release_locals passes it over and the text survives.
                std::memset(local, 0, 6);
            } else if (is_array_kind(arg.kind)) {
                // A string element gets nothing back; the address is not used.
                element_address(rt, arg);
            }
        } else {
            const double value = parameter_value(rt, param);
            set_bases(rt, caller);
            if (is_numeric_destination(arg.kind)) numeric_assign(rt, arg, value);
            else if (arg.kind == kFunction) {
                // The function's arguments are stepped over, so it is not called a second time
                // just to reach the next argument.
                const auto end = skip_operand(rt.code_view(), static_cast<size_t>(rt.pc) - 3);
                if (end) rt.pc = static_cast<uint16_t>(*end);
            }
        }
    }
    set_bases(rt, callee);
    // Taken from the record, so the caller continues where the call stopped reading, wherever the
    // second walk ended.
    rt.pc = rec.continue_offset;
    finish_return(rt, rec, caller);
}

}  // namespace

const CallPlan* call_plan(Runtime& rt, uint16_t statement) {
    // An unsuitable statement is remembered as kNone, so it is examined once per code generation
    // and not at each call.
    const CallPlan* planned = rt.call_plans.find_or_make(rt.expressions.slots, statement, rt.expressions.generation,
                                                         [&]() -> std::optional<CallPlan> {
                                                             CallPlan plan;
                                                             if (!make_call_plan(rt, statement, plan))
                                                                 return std::nullopt;
                                                             return plan;
                                                         });
    return planned == CallPlans::kNone ? nullptr : planned;
}

void enter_planned_call(Runtime& rt, const CallPlan& plan) { run_call_plan(rt, plan); }

void stmt_call(Runtime& rt) {
    if (const CallPlan* planned = call_plan(rt, rt.statement_pc)) {
        run_call_plan(rt, *planned);
        return;
    }
    // Passes over the two bytes between the opcode and the entry word, as make_call_plan does.
    rt.pc = static_cast<uint16_t>(rt.pc + 2);
    const uint16_t entry = read_word(rt);
    const unsigned args = read_byte(rt);
    call(rt, args, entry, false);
}

void stmt_procedure_return(Runtime& rt) { do_return(rt, false); }

// Only ends the nested dispatcher run. The frame stays up so that call_user_function can still
// read the result from it.
void stmt_end_function(Runtime& rt) { rt.leave_run = true; }

double call_user_function(Runtime& rt, uint16_t code, StrBuf* out) {
    // Two code ranges share the slots: 83 and 183 both mean slot 3. A code below 80 wraps to a
    // huge number and is refused by the test below.
    const size_t slot = code < 180 ? code - 80u : code - 180u;
    if (slot >= rt.user_function_count) {
        runtime_error(rt, kErrNotAFunction, "user function " + std::to_string(code) + " is not in the program");
    }
    const UserFunctionEntry fn = rt.user_functions[slot];
    // The count comes from the function's own header, so the test in call cannot fail here; the
    // arguments are read from rt.pc on.
    const unsigned params = rt.code[(fn.entry_offset + 17u) & 0xFFFF];
    // The nested run moves statement_pc, so the calling statement's offset is put back afterwards.
    const uint16_t statement = rt.statement_pc;
    call(rt, params, fn.entry_offset, true);
    run_dispatcher(rt, false);
    rt.statement_pc = statement;

    double value = 0;
    // The result is the function's local 0 of its type. It is read before do_return, which
    // releases string locals and switches the bases. A string goes to `out` if given, and the
    // number returned is then 0.
    switch (fn.result_kind & 0xFF) {
    case kIntVar: case kIntVarF: value = int_var(rt, kIntVarF, 0); break;
    case kRealVar: case kRealVarF: value = real_var(rt, kRealVarF, 0); break;
    case kLongVar: case kLongVarF: value = long_var(rt, kLongVarF, 0); break;
    case kStringVar: case kStringVarF:
        if (out) read_descriptor(rt, string_var(rt, kStringVarF, 0), true, *out);
        break;
    default: break;
    }
    do_return(rt, true);
    return value;
}

}  // namespace vex
