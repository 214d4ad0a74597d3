#include <gtest/gtest.h>

#include "runtime/functions/random.h"

namespace vex::functions {
namespace {

TEST(RandomGenerator, FirstOutputsFromTheStartState) {
    uint32_t state = 1;
    const uint16_t expected[] = {346, 130, 10982, 1090, 11656};
    for (uint16_t e : expected) EXPECT_EQ(next_random(state), e);
}

TEST(RandomGenerator, FractionCoversZeroToOneInclusive) {
    uint32_t state = 1;
    EXPECT_EQ(random_fraction(state), 346.0f / 32767.0f);
    // States whose next output is 0 and 32767.
    uint32_t low = 0;
    while ((low * 22695477u + 1u) >> 16 & 0x7FFF) ++low;
    EXPECT_EQ(random_fraction(low), 0.0f);
    uint32_t high = 0;
    while (((high * 22695477u + 1u) >> 16 & 0x7FFF) != 0x7FFF) ++high;
    EXPECT_EQ(random_fraction(high), 1.0f);
}

TEST(RandomInteger, BoundsAndSpans) {
    uint32_t state = 1;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random_integer(state, 5, 5), 5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random_integer(state, 10, 1), 10);

    // 1 + (6 r) / 32768 for the generator output r.
    uint32_t a = 12345, b = 12345;
    for (int i = 0; i < 1000; ++i) {
        const int r = next_random(b);
        ASSERT_EQ(random_integer(a, 1, 6), 1 + (6 * r) / 32768);
    }
    int seen[7] = {};
    for (int i = 0; i < 6000; ++i) {
        const int v = random_integer(state, 1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++seen[v];
    }
    for (int v = 1; v <= 6; ++v) EXPECT_GT(seen[v], 700) << v;
}

TEST(RandomInteger, WideSpansWrapInSixteenBits) {
    // The full range: hi - lo wraps to -1, so the span is 1 and lo comes back.
    uint32_t state = 99;
    for (int i = 0; i < 200; ++i) ASSERT_EQ(random_integer(state, -32768, 32767), -32768);
    // 0..32767: the span 32768 wraps to -32768, giving minus the output.
    uint32_t a = 5, b = 5;
    for (int i = 0; i < 200; ++i) {
        const int r = next_random(b);
        ASSERT_EQ(random_integer(a, 0, 32767), -r);
    }
}

TEST(Randomize, SeedsFromTheLowSixteenBitsOfTheClock) {
    EXPECT_EQ(seed_from_clock(0x12345678), 0x5678u);
    EXPECT_EQ(seed_from_clock(65536), 0u);
}

}  // namespace
}  // namespace vex::functions
