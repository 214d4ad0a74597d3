// Plans made once per statement, found by the statement's code offset; all
// dropped when the code is replaced (a chain), since they point into tables.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace vex {

template <typename Plan>
struct PlanTable {
    // nullptr: not planned yet; kNone: the statement takes the general way.
    static inline const Plan* const kNone = reinterpret_cast<const Plan*>(uintptr_t{1});

    std::vector<const Plan*> by_offset;  // allocated when the first plan is looked up
    std::deque<Plan> plans;              // a deque: plans never move once made
    uint32_t generation = 0;             // the code generation the plans belong to
    const Plan* outside = kNone;         // the slot of a statement beyond the table

    // The slot of the statement at `offset` in code the size of `table_size`
    // offsets, after dropping the plans of older code. A statement beyond
    // the table is never planned.
    const Plan*& slot(uint16_t offset, uint32_t code_generation, size_t table_size) {
        if (by_offset.empty() || generation != code_generation) {
            by_offset.assign(table_size, nullptr);
            plans.clear();
            generation = code_generation;
        }
        if (offset >= by_offset.size()) [[unlikely]] {
            outside = kNone;
            return outside;
        }
        return by_offset[offset];
    }
};

}  // namespace vex
