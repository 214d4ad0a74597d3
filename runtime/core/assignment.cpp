// The assignment statement and the record-field assignment.
#include "runtime/core/core_statements.h"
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

void assign(Runtime& rt, bool record_field) {
    eval_block(rt);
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

}  // namespace

void stmt_let(Runtime& rt) { assign(rt, false); }
void stmt_let_field(Runtime& rt) { assign(rt, true); }

}  // namespace vex
