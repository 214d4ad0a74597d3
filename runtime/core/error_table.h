// The one table of runtime error codes with what each one means.
#pragma once
#include <cstdint>

namespace vex {

// Codes this runtime adds where the original machine went on unchecked.
// They are below 1000, so no program can trap them.
enum : uint16_t {
    kErrWriteRefused = 979,
    kErrReturnStackFull = 980,
    kErrLoopStackFull = 981,
    kErrDataItemTooLong = 982,
    kErrTemporaryOutOfRange = 983,
    kErrSubscriptOutOfRange = 984,
    kErrVariableOutOfTable = 985,
    kErrLocalsBeyondSlack = 986,
    kErrCodeOutOfRange = 987,
    kErrNestingTooDeep = 988,
    kErrNotAFunction = 989,
    kErrNotSupported = 998,
    kErrUnknownOpcode = 999,
};

// What the code means, or nullptr for a code no part of the runtime raises.
const char* error_condition(uint16_t code);

}  // namespace vex
