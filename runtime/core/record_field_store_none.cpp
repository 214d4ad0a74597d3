// Until file channels bind record fields, no string is a record field.
#include "runtime/core/record_field_store.h"

namespace vex {

bool store_record_field(Runtime&, Operand, const uint8_t*, uint32_t) { return false; }

}  // namespace vex
