// The call and the return of a planned call whose arguments are all 16-bit
// entries into 16-bit locals (CallPlan::direct_entry), inline for the threaded
// loop: the frame's counts, the copies in and the copies back were worked out
// when the call was planned, so entering and leaving the frame is a handful
// of stores. Each returns false, with nothing changed, where the statement's
// own handler has more to do (an error to raise, locals to release, arrays
// made inside) and must run instead.
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/core/call_plan.h"
#include "runtime/core/runtime.h"

namespace vex {

// The copies of a list that ends at `end`, in order: a procedure has a
// handful of parameters as a rule, so a jump into straight stores.
template <typename Copy, typename Step>
[[gnu::always_inline]] inline void run_copies(const Copy* end, unsigned count, Step step) {
    switch (count) {
    case 4: step(end[-4]); [[fallthrough]];
    case 3: step(end[-3]); [[fallthrough]];
    case 2: step(end[-2]); [[fallthrough]];
    case 1: step(end[-1]); [[fallthrough]];
    case 0: return;
    default:
        for (const Copy* c = end - count; c != end; ++c) step(*c);
    }
}

// A procedure has a handful of locals as a rule: stores, not a library call.
template <typename T>
[[gnu::always_inline]] inline void zero_locals(T* p, unsigned n) {
    switch (n) {
    case 6: p[5] = 0; [[fallthrough]];
    case 5: p[4] = 0; [[fallthrough]];
    case 4: p[3] = 0; [[fallthrough]];
    case 3: p[2] = 0; [[fallthrough]];
    case 2: p[1] = 0; [[fallthrough]];
    case 1: p[0] = 0; [[fallthrough]];
    case 0: return;
    default: std::memset(p, 0, n * sizeof(T));
    }
}

[[gnu::always_inline]] inline bool enter_direct_call(Runtime& rt, const CallPlan& plan) {
    const uint32_t d = rt.depth;
    if (d >= 49) [[unlikely]]
        return false;
    FrameRecord& rec = rt.frames[d];
    const LocalCounts here = rec.own, n = plan.locals;
    const uint32_t ints = rt.int_base + here.ints, longs = rt.long_base + here.longs;
    const uint32_t reals = rt.real_base + here.reals, strings = rt.string_base + here.strings;
    const uint32_t arrays = rt.array_base + here.arrays;
    // The same checks as the general call, which raises their errors.
    const bool overflow = (ints > plan.int_limit) | (reals > plan.real_limit) | (longs > plan.long_limit) |
                          (strings > plan.string_limit) | (arrays > plan.array_limit);
    if (overflow) [[unlikely]]
        return false;
    // The record's argument offsets are read only by the unplanned return.
    rec.arena_top = rt.arena_top;
    rec.plan = &plan;
    rt.frames[d + 1].own = n;
    rt.int_base = ints;
    rt.long_base = longs;
    rt.real_base = reals;
    rt.string_base = strings;
    rt.array_base = arrays;
    rt.depth = static_cast<uint16_t>(d + 1);
    rt.pc = plan.body;
    // Zeroed first, then the arguments copied in, as the general call does.
    int16_t* locals = rt.ints.data() + ints;
    zero_locals(locals, n.ints);
    zero_locals(rt.reals.data() + reals, n.reals);
    run_copies(plan.copy_in + CallPlan::kMaxArgs, plan.count,
               [locals](const CallPlan::Copy& c) { locals[c.local] = *c.entry; });
    return true;
}

[[gnu::always_inline]] inline bool return_direct_call(Runtime& rt) {
    const uint32_t depth = rt.depth;
    if (depth == 0) [[unlikely]]
        return false;
    const FrameRecord& rec = rt.frames[depth - 1];
    const CallPlan* plan = rec.plan;
    if (!plan || !plan->plain_return || rt.arena_top != rec.arena_top) [[unlikely]]
        return false;
    // Read before the copies, which may store into any 16-bit field.
    const LocalCounts caller = rec.own;
    const uint16_t continue_offset = plan->continue_offset;
    rt.depth = static_cast<uint16_t>(depth - 1);
    const int16_t* locals = rt.ints.data() + rt.int_base;
    run_copies(plan->copy_back + CallPlan::kMaxArgs, plan->copy_backs,
               [locals](const CallPlan::Copy& c) { *c.entry = locals[c.local]; });
    rt.pc = continue_offset;
    rt.int_base -= caller.ints;
    rt.long_base -= caller.longs;
    rt.real_base -= caller.reals;
    rt.string_base -= caller.strings;
    rt.array_base -= caller.arrays;
    return true;
}

}  // namespace vex
