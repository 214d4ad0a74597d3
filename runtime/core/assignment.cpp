// The assignment statement and the record-field assignment.
#include <optional>

#include "runtime/core/assign_plan.h"
#include "runtime/core/core_statements.h"
#include "runtime/core/expression_cache.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/record_field_store.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

enum class SourceType { Integer, Real, String };

// Steps over a destination that receives nothing, so the next statement starts right.
void skip_destination(Runtime& rt, Operand dst) {
    if (is_array_kind(dst.kind)) {
        element_address(rt, dst);
    } else if (dst.kind == kFunction) {
        const CodeView view = rt.code_view();
        const auto end = skip_operand(view, static_cast<size_t>(rt.pc) - 3);
        if (end) rt.pc = static_cast<uint16_t>(*end);
    }
}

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
    if (record_field && store_record_field(rt, dst, text.data(), text.len)) return;
    string_assign(rt, dst, text.data(), text.len);
}

// The assignment from its source operand on (the source block has run).
void assign_from_source(Runtime& rt, bool record_field) {
    const Operand src = read_operand(rt);
    SourceType type;
    int16_t i = 0;
    double r = 0;
    StrBuf text;
    switch (src.kind) {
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

// A plan for the common numeric assignment between table entries, made the
// first time the statement runs; anything else goes the general way.
std::optional<AssignPlan> make_plan(Runtime& rt, uint16_t statement) {
    const CodeView view = rt.code_view();
    const auto source_at = skip_block(view, statement + 1u);
    if (!source_at) return std::nullopt;
    const Operand src{rt.code[*source_at], static_cast<uint16_t>(rt.code[*source_at + 1] << 8 | rt.code[*source_at + 2])};
    const auto dest_block = *source_at + 3;
    const auto dest_at = skip_block(view, dest_block);
    if (!dest_at) return std::nullopt;
    const Operand dst{rt.code[*dest_at], static_cast<uint16_t>(rt.code[*dest_at + 1] << 8 | rt.code[*dest_at + 2])};

    AssignPlan plan;
    switch (src.kind) {
    case kIntVar: case kIntConst: case kIntTemp: plan.integer_source = true; break;
    case kRealConst: case kRealVar: case kRealTemp: case kLongVar: case kLongConst: break;
    default: return std::nullopt;
    }
    plan.source = resolve_operand(rt, src);
    if (plan.source.type == FastOperand::Fetch) return std::nullopt;
    switch (dst.kind) {
    case kIntVar: if (dst.index < rt.ints.size()) { plan.dest = AssignPlan::Int16; plan.target = &rt.ints[dst.index]; } break;
    case kLongVar: if (dst.index < rt.longs.size()) { plan.dest = AssignPlan::Int32; plan.target = &rt.longs[dst.index]; } break;
    case kRealVar: if (dst.index < rt.reals.size()) { plan.dest = AssignPlan::Float32; plan.target = &rt.reals[dst.index]; } break;
    default: break;
    }
    if (!plan.target) return std::nullopt;
    return plan;
}

// A copy of the plan: a user function in a block may chain to another
// program, which drops every plan; the blocks are then read as the code stands.
void run_plan(Runtime& rt, const AssignPlan plan) {
    const uint32_t generation = rt.expressions.generation;
    eval_block(rt);
    if (rt.expressions.generation != generation) [[unlikely]] {
        assign_from_source(rt, false);
        return;
    }
    rt.pc = static_cast<uint16_t>(rt.pc + 3);
    if (plan.integer_source) {
        const int16_t v = value_as_int16(rt, plan.source);
        eval_block(rt);
        if (rt.expressions.generation != generation) [[unlikely]] {
            store_integer(rt, read_operand(rt), v);
            return;
        }
        switch (plan.dest) {
        case AssignPlan::Int16: *static_cast<int16_t*>(plan.target) = v; break;
        case AssignPlan::Int32: *static_cast<int32_t*>(plan.target) = v; break;
        case AssignPlan::Float32: *static_cast<float*>(plan.target) = v; break;
        }
    } else {
        const double v = value_as_real(rt, plan.source);
        eval_block(rt);
        if (rt.expressions.generation != generation) [[unlikely]] {
            store_real(rt, read_operand(rt), v);
            return;
        }
        switch (plan.dest) {
        case AssignPlan::Int16: *static_cast<int16_t*>(plan.target) = real_to_int16(v); break;
        case AssignPlan::Int32: *static_cast<int32_t*>(plan.target) = real_to_int32(v); break;
        case AssignPlan::Float32: *static_cast<float*>(plan.target) = static_cast<float>(v); break;
        }
    }
    rt.pc = static_cast<uint16_t>(rt.pc + 3);
}

}  // namespace

void stmt_let(Runtime& rt) {
    StatementPlans& plans = rt.assign_plans;
    if (plans.generation != rt.expressions.generation) plans.reset(rt.expressions.generation);
    uint32_t id = plans.by_offset[rt.statement_pc];
    if (id == 0) {
        auto plan = make_plan(rt, rt.statement_pc);
        if (plan) {
            plans.plans.push_back(*plan);
            id = static_cast<uint32_t>(plans.plans.size());
        } else {
            id = StatementPlans::kNone;
        }
        plans.by_offset[rt.statement_pc] = id;
    }
    if (id == StatementPlans::kNone) {
        assign(rt, false);
        return;
    }
    run_plan(rt, plans.plans[id - 1]);
}

void stmt_let_field(Runtime& rt) { assign(rt, true); }

}  // namespace vex
