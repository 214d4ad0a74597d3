// The card's settings from the BLASTER environment value ("A220 I5 D1"):
// the port after the first A, the interrupt after the first I.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vex::sound {

struct BlasterValue {
    bool usable = false;  // both an A and an I were there
    uint16_t port = 0;
    int irq = 0;  // the character after the I, less 48
};

BlasterValue parse_blaster(std::string_view value);

}  // namespace vex::sound
