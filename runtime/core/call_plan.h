// Procedure calls planned once per call statement (numeric parameters,
// plain numeric arguments): the argument operands resolved, the header read.
#pragma once
#include <cstdint>

#include "runtime/core/expression_cache.h"
#include "runtime/core/plan_table.h"

namespace vex {

// The local counts a procedure header gives (integer, array, string, long, real).
struct LocalCounts {
    uint16_t ints = 0, arrays = 0, strings = 0, longs = 0, reals = 0;
};

struct CallPlan {
    static constexpr unsigned kMaxArgs = 8;
    struct Argument {
        FastOperand value;  // the argument, read in the caller's frame
        uint8_t param_kind = 0;  // the callee's local that receives it
        uint16_t param_index = 0;
        // A 16-bit entry passed to one of the callee's integer locals: copied
        // in (and back, for a variable) as it is, inside the checked frame.
        bool direct = false;
    };
    uint16_t entry = 0;            // the procedure header
    uint16_t args_offset = 0;      // the first argument's block
    uint16_t continue_offset = 0;  // after the last argument: where the caller goes on
    uint16_t body = 0;             // after the parameter list
    uint8_t count = 0;
    bool all_direct = false;  // every argument direct: the call and return copy entries only
    // Direct, and no string or array locals: the return has nothing to release.
    bool plain_return = false;
    LocalCounts locals;
    Argument args[kMaxArgs];
    // The direct call's copies, worked out once: each argument's entry into
    // its local, in order; at the return each variable among the arguments
    // gets its local back, in order (a variable passed twice keeps the last).
    // Both lists end at the end of their arrays, so that a switch on the
    // count can run them in order without a loop.
    struct Copy {
        int16_t* entry;
        uint16_t local;
    };
    uint8_t copy_backs = 0;
    // The highest table bases the callee's locals fit above, from the table
    // sizes of the code's load (a new load makes new plans); the direct
    // call is not taken when a table is smaller than its locals.
    bool direct_entry = false;
    uint32_t int_limit = 0, long_limit = 0, real_limit = 0, string_limit = 0, array_limit = 0;
    Copy copy_in[kMaxArgs];
    Copy copy_back[kMaxArgs];
    const Copy* copies_in() const { return copy_in + kMaxArgs - count; }
    const Copy* copies_back() const { return copy_back + kMaxArgs - copy_backs; }
};

using CallPlans = PlanTable<CallPlan>;

}  // namespace vex
