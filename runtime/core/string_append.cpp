#include "runtime/core/string_append.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/operands.h"
#include "runtime/core/operators.h"
#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"
#include "runtime/core/strings.h"

namespace vex {
namespace {

constexpr uint32_t kReadCap = 2048;  // what a read of a variable or temporary gives at most

inline uint32_t blocks_for(uint32_t len) { return (len + 5) / 6; }

void remember(Runtime& rt, StringAppend& plan, const uint8_t* var, const uint8_t* temp) {
    plan.known = true;
    plan.heap_writes = rt.heap_writes;
    plan.hint = rt.heap_hint;
    std::memcpy(plan.var_desc.data(), var, 6);
    std::memcpy(plan.temp_desc.data(), temp, 6);
}

bool tables_hold(const Runtime& rt, const StringAppend& plan) {
    if (plan.variable >= rt.string_capacity || plan.temp >= rt.string_capacity) return false;
    return std::all_of(plan.variables.begin(), plan.variables.end(),
                       [&rt](uint16_t v) { return v < rt.string_capacity; });
}

// Looks at the chains the general way left, for the next run.
void learn(Runtime& rt, StringAppend& plan) {
    // A layout learnt last time that something else changed before it
    // served counts as one that did not fit.
    const bool spoilt = plan.known && !plan.served;
    plan.known = false;
    if (plan.wait > 0) {
        --plan.wait;
        return;
    }
    if (!tables_hold(rt, plan)) return;
    const uint8_t* var = &rt.strings[plan.variable * 6u];
    const uint8_t* temp = &rt.string_temps[plan.temp * 6u];
    // Short strings take no blocks: the general way is cheap for them.
    if (descriptor_length(var) <= 3 || descriptor_length(temp) <= 3) return;
    if (!spoilt && append_layout(rt, var, temp, plan.var_last, plan.temp_last)) {
        remember(rt, plan, var, temp);
        plan.served = false;
        return;
    }
    // A program whose other statements keep changing the heap between runs
    // would pay a look at both chains every time: it looks less and less often.
    if (plan.misses < 10) ++plan.misses;
    plan.wait = static_cast<uint16_t>(1u << plan.misses);
}

bool left_as_known(const Runtime& rt, const StringAppend& plan) {
    if (!plan.known || rt.heap_writes != plan.heap_writes || rt.heap_hint != plan.hint || !tables_hold(rt, plan))
        return false;
    return std::memcmp(&rt.strings[plan.variable * 6u], plan.var_desc.data(), 6) == 0 &&
           std::memcmp(&rt.string_temps[plan.temp * 6u], plan.temp_desc.data(), 6) == 0;
}

// The records and the store as the assignment runs them.
void run_general(Runtime& rt, StringAppend& plan) {
    for (const StringAppend::Piece& piece : plan.pieces) {
        rt.pc = piece.record;
        run_record_from_code(rt, 43, piece.mode, plan.temp);
    }
    rt.pc = plan.next;
    StrBuf text;
    read_descriptor(rt, &rt.string_temps[plan.temp * 6u], true, text);
    assign_string_var(rt, kStringVar, plan.variable, text.data(), text.len);
}

}  // namespace

void run_string_append(Runtime& rt, StringAppend& plan) {
    if (!left_as_known(rt, plan)) {
        run_general(rt, plan);
        learn(rt, plan);
        return;
    }
    plan.served = true;
    plan.misses = 0;
    uint8_t* var = &rt.strings[plan.variable * 6u];
    uint8_t* temp = &rt.string_temps[plan.temp * 6u];
    plan.known = false;  // until this run ends as planned

    // Each record reads its left operand capped: the variable at first, then
    // the temporary. `tail` is the temporary's text from the variable's end on.
    const uint32_t start = descriptor_length(var);
    uint32_t temp_len = descriptor_length(temp);
    bool in_place = true;
    StrBuf piece, tail;
    for (size_t i = 0; i < plan.pieces.size(); ++i) {
        rt.pc = plan.pieces[i].operand;
        fetch_string(rt, read_operand(rt), piece);
        rt.pc = plan.pieces[i].end;
        const uint32_t at = i == 0 ? start : std::min(temp_len, kReadCap);
        const uint32_t len = std::min(piece.len, StrBuf::kMax - at);
        in_place = in_place && blocks_for(at) == blocks_for(temp_len) &&
                   append_in_place(rt, temp, plan.temp_last, at, piece.data(), len);
        if (in_place) {
            tail.len = at - start;
            tail.append(piece.data(), len);
        } else {
            StrBuf left;
            read_descriptor(rt, i == 0 ? var : temp, true, left);
            build_concatenation(rt, plan.temp, left.data(), left.len, piece.data(), piece.len);
        }
        temp_len = descriptor_length(temp);
    }

    rt.pc = plan.next;
    const uint32_t stored = std::min(temp_len, kReadCap);
    if (in_place && append_in_place(rt, var, plan.var_last, start, tail.data(), stored - start)) {
        remember(rt, plan, var, temp);
        return;
    }
    StrBuf text;
    read_descriptor(rt, temp, true, text);
    assign_string_var(rt, kStringVar, plan.variable, text.data(), text.len);
    learn(rt, plan);
}

}  // namespace vex
