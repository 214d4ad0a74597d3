// The numbering of code offsets that the caches beside the code share.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/core/code_slots.h"

namespace vex::test {
namespace {

// number() hands out the next free number at the first request for an offset and repeats it
// afterwards; find() only looks up, so asking for 40 first does not use up number 0.
TEST(CodeSlots, NumbersOffsetsInTheOrderFirstLookedUpAndKeepsThem) {
    CodeSlots slots;
    slots.reset(100);
    EXPECT_EQ(slots.find(40), CodeSlots::kNone);  // not numbered by a find
    EXPECT_EQ(slots.number(40), 0);
    EXPECT_EQ(slots.number(7), 1);
    EXPECT_EQ(slots.number(101), 2);  // the zero bytes behind the code have numbers too
    EXPECT_EQ(slots.number(40), 0);
    EXPECT_EQ(slots.find(7), 1);
    EXPECT_EQ(slots.find(0), CodeSlots::kNone);
    // For a code size of 100 the last offset with a number is 101, which makes 102 the first one
    // refused.
    for (uint16_t beyond : {uint16_t{102}, uint16_t{65535}}) {
        EXPECT_EQ(slots.number(beyond), CodeSlots::kNone) << beyond;
        EXPECT_EQ(slots.find(beyond), CodeSlots::kNone) << beyond;
    }
    // A reset forgets the old numbers and counts from 0 again: offset 7 had 1 before and now gets
    // 0.
    slots.reset(100);
    EXPECT_EQ(slots.find(40), CodeSlots::kNone);
    EXPECT_EQ(slots.number(7), 0);
}

// kNone is itself a 16-bit value, so it cannot be handed out as a number. The loop uses up all the
// numbers below it, which leaves none for offset 65535.
TEST(CodeSlots, OffsetsPastTheLastNumberGetNoneAndTheOthersKeepTheirs) {
    CodeSlots slots;
    slots.reset(65535);
    for (uint32_t offset = 0; offset < CodeSlots::kNone; ++offset)
        ASSERT_EQ(slots.number(static_cast<uint16_t>(offset)), offset);
    EXPECT_EQ(slots.number(65535), CodeSlots::kNone);
    EXPECT_EQ(slots.number(65535), CodeSlots::kNone);
    EXPECT_EQ(slots.find(65535), CodeSlots::kNone);
    EXPECT_EQ(slots.find(65534), 65534);
    EXPECT_EQ(slots.number(0), 0);
}

TEST(SlotEntries, ReadsNothingForNumbersWithoutAnEntryAndIgnoresNone) {
    SlotEntries<const int*> entries;
    const int a = 1, b = 2;
    EXPECT_EQ(entries.find(0), nullptr);
    entries.keep(5, &a);
    // Keeping under kNone must store nothing; otherwise offsets without a number would share one
    // entry.
    entries.keep(CodeSlots::kNone, &b);
    EXPECT_EQ(entries.find(5), &a);
    EXPECT_EQ(entries.find(4), nullptr);
    EXPECT_EQ(entries.find(CodeSlots::kNone), nullptr);
    entries.keep(2000, &b);
    EXPECT_EQ(entries.find(5), &a);  // kept across growth
    EXPECT_EQ(entries.find(2000), &b);
    entries.clear();
    EXPECT_EQ(entries.find(5), nullptr);
}

}  // namespace
}  // namespace vex::test
