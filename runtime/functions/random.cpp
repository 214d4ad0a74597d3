/*
 * Scales the generator's 15-bit outputs to fractions and ranged integers. Both kinds of draw
 * advance the same rt.random_state, so each one changes what the next returns.
 */
#include "runtime/functions/random.h"

#include "runtime/core/runtime.h"
#include "runtime/functions/clock.h"
#include "runtime/functions/function_args.h"

namespace vex::functions {

float random_fraction(uint32_t& state) {
    return static_cast<float>(next_random(state)) / 32767.0f;
}

int16_t random_integer(uint32_t& state, int16_t lo, int16_t hi) {
    int16_t span = static_cast<int16_t>(hi - lo);
    if (span < 0) span = 0;
    span = static_cast<int16_t>(span + 1);  // a span of 32767 or more wraps negative
    const int32_t r = next_random(state);
    // For 1..6 the span is 6, and the largest r, 32767, gives 1 + 196602 / 32768 = 6.
    return static_cast<int16_t>(lo + (int32_t{span} * r) / 32768);
}

double fn_random_fraction(Runtime& rt, StrBuf*) { return random_fraction(rt.random_state); }

double fn_random_integer(Runtime& rt, StrBuf*) {
    const int16_t lo = to_int16(next_real(rt));
    const int16_t hi = to_int16(next_real(rt));
    return random_integer(rt.random_state, lo, hi);
}

void randomize_statement(Runtime& rt) {
    // Reading it still moves past the operand in the code.
    arg_real(rt);  // the argument never seeds the generator
    rt.random_state = seed_from_clock(read_clock(rt.machine).calendar_seconds);
}

}  // namespace vex::functions
