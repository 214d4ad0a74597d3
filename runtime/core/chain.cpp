// The chain statement: another program image replaces this one, keeping the shared variables.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/loader.h"
#include "runtime/core/operands.h"

namespace vex {

void stmt_chain(Runtime& rt) {
    StrBuf path;
    arg_string(rt, path);
    // The program names a DOS path; it is opened beneath its drive's folder
    // like every file the program opens. Not found: the loader's error 235.
    platform::UniqueFd file;
    rt.machine.dos.open_for_reading(path.view(), file);
    rt.file_path = std::string(path.view());  // as the program named it
    load_program_fd(rt, file.get(), LoadMode::Reload, rt.file_path);
}

}  // namespace vex
