// Where the mixed sound goes: 16-bit mono samples at the output rate, in
// order, as the machine's clock reaches them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vex::platform {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const int16_t* samples, size_t count) = 0;
    // The run is over: everything written is to be heard or stored.
    virtual void finish() {}
};

}  // namespace vex::platform
