// The random generator: a 32-bit linear congruential state whose bits
// 16..30 are the output, so a run without the randomize statement repeats.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::functions {

// Advances the state and returns the next output, 0..32767.
inline uint16_t next_random(uint32_t& state) {
    state = state * 22695477u + 1u;
    return static_cast<uint16_t>((state >> 16) & 0x7FFF);
}

// Both 0 and 1 can occur.
float random_fraction(uint32_t& state);

// lo..hi inclusive while hi - lo < 32767; always lo when hi < lo.
int16_t random_integer(uint32_t& state, int16_t lo, int16_t hi);

// The state the randomize statement sets: the clock's low 16 bits only.
inline uint32_t seed_from_clock(int64_t calendar_seconds) {
    return static_cast<uint32_t>(calendar_seconds) & 0xFFFFu;
}

double fn_random_fraction(Runtime& rt, StrBuf* out);  // 15
double fn_random_integer(Runtime& rt, StrBuf* out);   // 44
void randomize_statement(Runtime& rt);                // opcode 33

}  // namespace vex::functions
