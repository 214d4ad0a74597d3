// The chain statement: another program image replaces this one, keeping the shared variables.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/loader.h"
#include "runtime/core/operands.h"

namespace vex {

void stmt_chain(Runtime& rt) {
    StrBuf path;
    arg_string(rt, path);
    load_program(rt, std::string(path.view()), LoadMode::Reload);
}

}  // namespace vex
