// The assignment statement and the record-field assignment.
#include <optional>
#include <type_traits>

#include "runtime/core/assign_plan.h"
#include "runtime/core/core_statements.h"
#include "runtime/core/expression_cache.h"
#include "runtime/core/fast_operand_values.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/record_field_store.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

// Integer means a source read as 16 bits. Long sources travel as Real, since a double holds each
// 32-bit integer exactly.
enum class SourceType { Integer, Real, String };

// Steps over a destination that receives nothing, so the next statement starts right.
void skip_destination(Runtime& rt, Operand dst) {
    if (is_array_kind(dst.kind)) {
        // The address is not used; the call is made because it steps over the subscripts.
        element_address(rt, dst);
    } else if (dst.kind == kFunction) {
        const CodeView view = rt.code_view();
        // read_operand has already moved 3 bytes into the function operand, so the skip starts
        // again from its first byte.
        const auto end = skip_operand(view, static_cast<size_t>(rt.pc) - 3);
        if (end) rt.pc = static_cast<uint16_t>(*end);
    }
}

// Each path must consume the whole destination, subscripts included, because the next statement is
// read from where the program counter ends up.
void store_integer(Runtime& rt, Operand dst, int16_t v) {
    switch (dst.kind) {
    case kIntVar: case kIntVarF: int_var(rt, dst.kind, dst.index) = v; break;
    case kIntElem: case kIntElemF: set_arena_int16(rt, element_address(rt, dst), v); break;
    case kLongVar: case kLongVarF: long_var(rt, dst.kind, dst.index) = v; break;
    case kRealVar: case kRealVarF: real_var(rt, dst.kind, dst.index) = v; break;
    case kRealElem: case kRealElemF: case kLongElem: case kLongElemF: numeric_assign(rt, dst, v); break;
    default: skip_destination(rt, dst); break;
    }
}

void store_real(Runtime& rt, Operand dst, double v) {
    switch (dst.kind) {
    case kRealVar: case kRealVarF: real_var(rt, dst.kind, dst.index) = static_cast<float>(v); break;
    case kIntElem: case kIntElemF:
        // The value passes through single precision before it becomes a 16-bit integer, so digits
        // beyond a float's precision are gone before the conversion.
        set_arena_int16(rt, element_address(rt, dst), real_to_int16(static_cast<float>(v)));
        break;
    case kIntVar: case kIntVarF: case kLongVar: case kLongVarF: case kRealElem: case kRealElemF:
    case kLongElem: case kLongElemF:
        numeric_assign(rt, dst, v);
        break;
    default: skip_destination(rt, dst); break;
    }
}

void store_text(Runtime& rt, Operand dst, const StrBuf& text, bool record_field) {
    // Function 104 as a destination replaces part of a string; the operands it needs are left to
    // replace_substring. Any other function is stepped over below.
    if (dst.kind == kFunction && dst.index == 104) {
        replace_substring(rt, text.data(), text.len);
        return;
    }
    const bool string_target = dst.kind == kStringVar || dst.kind == kStringVarF || dst.kind == kStringElem ||
                               dst.kind == kStringElemF;
    if (!string_target) {
        skip_destination(rt, dst);
        return;
    }
    // A false result means that the record store did not take the text, and the ordinary string
    // assignment follows.
    if (record_field && store_record_field(rt, dst, text.data(), text.len)) return;
    string_assign(rt, dst, text.data(), text.len);
}

// The assignment from its source operand on (the source block has run).
void assign_from_source(Runtime& rt, bool record_field) {
    // The source value is copied into locals before the destination's block runs, so nothing that
    // block changes can alter what is assigned.
    const Operand src = read_operand(rt);
    SourceType type;
    int16_t i = 0;
    double r = 0;
    StrBuf text;
    switch (src.kind) {
    // This list must agree with the integer_source kinds in make_plan, or a statement would
    // convert differently with and without a plan. kIntVarF is in neither list and goes as Real.
    case kIntVar: case kIntConst: case kIntTemp: case kIntElem: case kIntElemF:
        type = SourceType::Integer;
        i = fetch_integer(rt, src);
        break;
    case kRealConst: case kRealVar: case kRealTemp: case kRealVarF:
        type = SourceType::Real;
        r = fetch_real(rt, src);
        break;
    default:
        if (is_string_operand(src)) {
            type = SourceType::String;
            fetch_string(rt, src, text);
        } else {
            type = SourceType::Real;
            r = fetch_real(rt, src);
        }
    }

    eval_block(rt);
    const Operand dst = read_operand(rt);
    switch (type) {
    case SourceType::Integer: store_integer(rt, dst, i); break;
    case SourceType::Real: store_real(rt, dst, r); break;
    case SourceType::String: store_text(rt, dst, text, record_field); break;
    }
}

void assign(Runtime& rt, bool record_field) {
    eval_block(rt);
    assign_from_source(rt, record_field);
}

// The assignment between two table entries, with the conversions of
// store_integer (16-bit sources) and store_real (all others).
template <typename Source, typename Dest>
void copy_entry(const AssignPlan& plan) {
    // Source and Dest must be the exact types of the two entries, since the pointers carry no
    // type; entry_copy picks them from the operands' type tags.
    const Source v = *static_cast<const Source*>(plan.source.p);
    Dest& d = *static_cast<Dest*>(const_cast<void*>(plan.dest.p));
    // A 16-bit source fits each destination type, and a float destination needs only narrowing, so
    // a plain cast will do. Other pairs go through the real_to_ conversions, as in the general
    // way.
    if constexpr (std::is_same_v<Source, int16_t> || std::is_same_v<Dest, float>) {
        d = static_cast<Dest>(v);
    } else if constexpr (std::is_same_v<Dest, int16_t>) {
        d = real_to_int16(static_cast<double>(v));
    } else {
        d = real_to_int32(static_cast<double>(v));
    }
}

template <typename Source>
void (*copy_from(uint8_t dest))(const AssignPlan&) {
    switch (dest) {
    case FastOperand::Int16: return copy_entry<Source, int16_t>;
    case FastOperand::Int32: return copy_entry<Source, int32_t>;
    case FastOperand::Float32: return copy_entry<Source, float>;
    default: return nullptr;
    }
}

// Picks the copy function in two steps, source type and then destination type. Any other type on
// either side gives nullptr, and the plan then fetches and stores in separate steps.
void (*entry_copy(uint8_t source, uint8_t dest))(const AssignPlan&) {
    switch (source) {
    case FastOperand::Int16: return copy_from<int16_t>(dest);
    case FastOperand::Int32: return copy_from<int32_t>(dest);
    case FastOperand::Float32: return copy_from<float>(dest);
    case FastOperand::Float64: return copy_from<double>(dest);
    default: return nullptr;
    }
}

// A plan for the common numeric assignment between table entries, frame
// variables and elements with plain subscripts, made the first time the
// statement runs; anything else goes the general way.
std::optional<AssignPlan> make_plan(Runtime& rt, uint16_t statement) {
    const CodeView view = rt.code_view();
    // The first block follows the statement's single lead byte. For a statement at 100 with empty
    // blocks and 3-byte operands, the source is at 103, source_end is 106, the destination is at
    // 108 and dest_end is 111.
    const auto source_at = skip_block(view, statement + 1u);
    // The operand must be one that skip_operand can step over before it is resolved; otherwise no
    // plan is made.
    if (!source_at || !skip_operand(view, *source_at)) return std::nullopt;
    AssignPlan plan;
    size_t source_end = 0, dest_end = 0;
    bool needs_code = false;
    plan.source = resolve_operand_at(rt, *source_at, source_end, needs_code);
    if (needs_code) return std::nullopt;
    switch (plan.source.kind) {
    // Same kinds as the integer case of assign_from_source; string and function sources fall to
    // the default and get no plan.
    case kIntVar: case kIntConst: case kIntTemp: case kIntElem: case kIntElemF: plan.integer_source = true; break;
    case kRealConst: case kRealVar: case kRealTemp: case kRealVarF: case kLongVar: case kLongConst:
    case kLongVarF: case kIntVarF: case kRealElem: case kRealElemF: case kLongElem: case kLongElemF:
        break;
    default: return std::nullopt;
    }
    const auto dest_at = skip_block(view, source_end);
    if (!dest_at || !skip_operand(view, *dest_at)) return std::nullopt;
    plan.dest = resolve_operand_at(rt, *dest_at, dest_end, needs_code);
    if (needs_code) return std::nullopt;
    switch (plan.dest.kind) {
    case kIntVar: case kLongVar: case kRealVar:
        if (plan.dest.type == FastOperand::Fetch) return std::nullopt;  // outside its table: the general way says so
        break;
    case kIntVarF: case kLongVarF: case kRealVarF: case kIntElem: case kIntElemF: case kRealElem: case kRealElemF:
    case kLongElem: case kLongElemF:
        break;
    default: return std::nullopt;
    }
    plan.source_end = static_cast<uint16_t>(source_end);
    plan.dest_end = static_cast<uint16_t>(dest_end);
    const auto block_of = [&rt](size_t at) -> const DecodedBlock* {
        // An empty block is kept as nullptr, which run_block takes as two bytes to step over.
        return rt.code[at + 1] == kExprEnd ? nullptr : decoded_block(rt, static_cast<uint16_t>(at));
    };
    plan.source_block = block_of(statement + 1u);
    plan.dest_block = block_of(source_end);
    // A destination block must run between reading the source and storing, so the direct copy is
    // chosen only when there is none.
    if (!plan.dest_block) plan.copy = entry_copy(plan.source.type, plan.dest.type);
    return plan;
}

// Runs one of a plan's blocks; the program counter is on its lead byte.
inline void run_block(Runtime& rt, const DecodedBlock* block) {
    // Either way the program counter ends just past the block.
    if (block) run_decoded_block(rt, block);
    else rt.pc = static_cast<uint16_t>(rt.pc + 2);
}

// A user function in a block may chain to another program, which drops
// every plan: after each block the plan is only touched while the code is
// still the one it was made for; otherwise the rest is read as the code stands.
template <typename Value>
void finish_plan(Runtime& rt, const AssignPlan& plan, Value v, uint32_t generation) {
    // The value was passed by copy, so this block may change the source variable without affecting
    // the store.
    run_block(rt, plan.dest_block);
    // On a mismatch the plan may no longer exist, so only v and the runtime are used from here.
    // The program counter already stands on the destination operand, which is read in the ordinary
    // way.
    if (rt.expressions.generation != generation) [[unlikely]] {
        if constexpr (std::is_same_v<Value, int16_t>) store_integer(rt, read_operand(rt), v);
        else store_real(rt, read_operand(rt), v);
        return;
    }
    // The planned store reads no operand bytes, so the program counter is moved to the next
    // statement by hand.
    rt.pc = plan.dest_end;
    store_resolved(rt, plan.dest, v);
}

void run_plan(Runtime& rt, const AssignPlan& plan) {
    // Taken before the first block runs, because that block can already cause the change;
    // finish_plan compares against the same number.
    const uint32_t generation = rt.expressions.generation;
    run_block(rt, plan.source_block);
    if (rt.expressions.generation != generation) [[unlikely]] {
        // The source block has run and must not run again, so the general way is entered after it.
        // The flag is false because only stmt_let makes plans.
        assign_from_source(rt, false);
        return;
    }
    if (plan.copy) {
        plan.copy(plan);  // nothing between the two reads can fail
        rt.pc = plan.dest_end;
        return;
    }
    // Moves past the source operand to the lead byte of the destination's block, where finish_plan
    // goes on.
    rt.pc = plan.source_end;
    if (plan.integer_source) finish_plan(rt, plan, value_int16(rt, plan.source), generation);
    else finish_plan(rt, plan, value_real(rt, plan.source), generation);
}

}  // namespace

// Plans are looked up by the statement's offset and the current generation, so one made for
// replaced code is not used. kNone marks a statement that make_plan turned down, and it takes the
// general way.
void stmt_let(Runtime& rt) {
    StatementPlans& plans = rt.assign_plans;
    const AssignPlan* planned = plans.find_or_make(rt.expressions.slots, rt.statement_pc, rt.expressions.generation,
                                                   [&] { return make_plan(rt, rt.statement_pc); });
    if (planned == StatementPlans::kNone) {
        assign(rt, false);
        return;
    }
    run_plan(rt, *planned);
}

// Field assignments go without a plan, so the record_field flag travels through assign to
// store_text, where it matters for string targets only.
void stmt_let_field(Runtime& rt) { assign(rt, true); }

}  // namespace vex
