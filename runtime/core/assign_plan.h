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
    // The two expression blocks, nullptr when empty (FF FE).
    const DecodedBlock* source_block = nullptr;
    const DecodedBlock* dest_block = nullptr;
    // Table entry to table entry with nothing between the two reads: the
    // copy with its conversion, chosen when the plan is made; else nullptr.
    void (*copy)(const AssignPlan&) = nullptr;
};

struct StatementPlans {
    // By statement offset: the plan, nullptr when not planned yet, kNone for a
    // statement that takes the general way.
    static inline const AssignPlan* const kNone = reinterpret_cast<const AssignPlan*>(uintptr_t{1});
    std::vector<const AssignPlan*> by_offset = std::vector<const AssignPlan*>(65536, nullptr);
    std::deque<AssignPlan> plans;
    uint32_t generation = 0;  // the code generation the plans belong to

    void reset(uint32_t code_generation) {
        std::fill(by_offset.begin(), by_offset.end(), nullptr);
        plans.clear();
        generation = code_generation;
    }
};

}  // namespace vex
