// Plans made once per statement, found by the number of the statement's code
// offset; all dropped when the code is replaced (a chain), since they point
// into tables.
#pragma once
#include <cstdint>
#include <deque>

#include "runtime/core/code_slots.h"

namespace vex {

template <typename Plan>
struct PlanTable {
    // nullptr: not planned yet; kNone: the statement takes the general way.
    static inline const Plan* const kNone = reinterpret_cast<const Plan*>(uintptr_t{1});

    SlotEntries<const Plan*> by_slot;
    std::deque<Plan> plans;   // a deque: plans never move once made
    uint32_t generation = 0;  // the code generation the plans belong to

    // The plan of the statement numbered `slot`, after dropping the plans of
    // older code. A statement without a number is never planned.
    const Plan* find(uint16_t slot, uint32_t code_generation) {
        if (generation != code_generation) {
            by_slot.clear();
            plans.clear();
            generation = code_generation;
        }
        return slot == CodeSlots::kNone ? kNone : by_slot.find(slot);
    }

    // Keeps `plan` (a copy, or kNone for nullptr) as the plan of the statement
    // numbered `slot`, and gives what find will give from now on.
    const Plan* keep(uint16_t slot, const Plan* plan) {
        const Plan* kept = plan ? &plans.emplace_back(*plan) : kNone;
        by_slot.keep(slot, kept);
        return kept;
    }
};

}  // namespace vex
