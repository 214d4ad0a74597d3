#include "runtime/sound/blaster_settings.h"

namespace vex::sound {

BlasterValue parse_blaster(std::string_view value) {
    BlasterValue b;
    const size_t a = value.find('A');
    const size_t i = value.find('I');
    if (a == std::string_view::npos || i == std::string_view::npos) return b;
    // Characters past the end of the text read as its terminating zero.
    auto at = [&](size_t k) { return k < value.size() ? static_cast<int>(static_cast<unsigned char>(value[k])) : 0; };
    b.usable = true;
    b.port = static_cast<uint16_t>((at(a + 1) - 48) * 256 + (at(a + 2) - 48) * 16 + (at(a + 3) - 48));
    b.irq = at(i + 1) - 48;
    return b;
}

}  // namespace vex::sound
