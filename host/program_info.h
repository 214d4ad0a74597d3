// `runvex --info FILE`: what an application file holds, read without
// running it: the kind of launcher in front, the image's version tag, table
// sizes, code size and program name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vex::host {

// Lines of "what: value"; any bytes at all give a description.
std::string describe_program(const uint8_t* data, size_t size);

}  // namespace vex::host
