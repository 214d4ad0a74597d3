// The chain statement: another program image replaces this one, keeping the shared variables.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/loader.h"
#include "runtime/core/operands.h"

namespace vex {

void stmt_chain(Runtime& rt) {
    StrBuf path;
    arg_string(rt, path);
    rt.file_path = std::string(path.view());
    load_program(rt, rt.file_path, LoadMode::Reload);
}

}  // namespace vex
