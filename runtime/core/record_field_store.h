// The record-field store of the file channels, used by the record-field
// assignment: stores text into a string that a field definition bound to a
// channel's record buffer, blank-padded to the field's length.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex {

// Returns false when the target is not bound to a record field; the caller
// then makes a plain string assignment.
bool store_record_field(Runtime& rt, Operand target, const uint8_t* text, uint32_t len);

}  // namespace vex
