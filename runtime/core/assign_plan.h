// Assignments between table entries planned once per statement: the source
// entry and the destination entry resolved, the blocks still evaluated.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/core/expression_cache.h"

namespace vex {

struct AssignPlan {
    FastOperand source;
    bool integer_source = false;  // kinds the assignment reads as 16-bit integers
    FastOperand dest;             // a table entry, a frame variable (Fetch) or an element
    uint16_t source_end = 0;      // offset after the source operand and its subscripts
    uint16_t dest_end = 0;        // offset after the destination: the next statement
};

struct StatementPlans {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::vector<uint32_t> by_offset = std::vector<uint32_t>(65536, 0);  // plan number + 1
    std::deque<AssignPlan> plans;
    uint32_t generation = 0;  // the code generation the plans belong to

    void reset(uint32_t code_generation) {
        std::fill(by_offset.begin(), by_offset.end(), 0);
        plans.clear();
        generation = code_generation;
    }
};

}  // namespace vex
