// runvex --trace: each statement, as the listing shows it, on standard error
// before it runs.
#pragma once
#include "runtime/core/runtime.h"

namespace vex::host {

void install_trace(Runtime& rt);

}  // namespace vex::host
