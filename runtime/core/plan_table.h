// Plans made once per statement, found by the number of the statement's code
// offset; all dropped when the code is replaced (a chain), since they point
// into tables.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>

#include "runtime/core/code_slots.h"

namespace vex {

template <typename Plan>
struct PlanTable {
    // nullptr: not planned yet; kNone: the statement takes the general way.
    static inline const Plan* const kNone = reinterpret_cast<const Plan*>(uintptr_t{1});

    SlotEntries<const Plan*> by_slot;
    std::deque<Plan> plans;   // a deque: plans never move once made
    uint32_t generation = 0;  // the code generation the plans belong to

    // The plan of the statement at `offset`, made by `make` (a
    // std::optional<Plan>, empty for a statement that takes the general way)
    // at its first look-up, after dropping the plans of older code. A
    // statement that gets no number is never planned.
    template <typename Make>
    const Plan* find_or_make(CodeSlots& slots, uint16_t offset, uint32_t code_generation, Make make) {
        if (generation != code_generation) {
            by_slot.clear();
            plans.clear();
            generation = code_generation;
        }
        if (const Plan* planned = by_slot.find(slots.find(offset))) [[likely]]
            return planned;
        const uint16_t slot = slots.number(offset);
        if (slot == CodeSlots::kNone) [[unlikely]]
            return kNone;
        auto made = make();
        const Plan* kept = made ? &plans.emplace_back(std::move(*made)) : kNone;
        by_slot.keep(slot, kept);
        return kept;
    }
};

}  // namespace vex
