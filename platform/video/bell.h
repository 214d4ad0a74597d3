// The bell that DOS character output of byte 7 sounds. Front ends watch the
// count and ring the host's bell (or not) as suits them.
#pragma once
#include <cstdint>

namespace vex::platform {

struct Bell {
    uint64_t rings = 0;
    void ring() { ++rings; }
};

}  // namespace vex::platform
