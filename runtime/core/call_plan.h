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
    LocalCounts locals;
    Argument args[kMaxArgs];
};

using CallPlans = PlanTable<CallPlan>;

}  // namespace vex
