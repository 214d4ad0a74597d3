// Assignments between table entries planned once per statement: the source
// entry and the destination entry resolved, the blocks still evaluated.
#pragma once
#include <cstdint>

#include "runtime/core/expression_cache.h"
#include "runtime/core/plan_table.h"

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

using StatementPlans = PlanTable<AssignPlan>;

}  // namespace vex
