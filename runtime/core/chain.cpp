// The chain statement: another program image replaces this one, keeping the shared variables.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/loader.h"
#include "runtime/core/operands.h"

namespace vex {

void stmt_chain(Runtime& rt) {
    StrBuf path;
    arg_string(rt, path);
    // The program names a DOS path; it is found inside its drive's folder
    // like every file the program opens. Not found: the loader's error 235.
    platform::ResolvedPath resolved;
    const bool found = rt.machine.dos.drives.resolve(path.view(), resolved) == platform::DosError::kNone &&
                       resolved.exists && !resolved.is_directory;
    rt.file_path = found ? resolved.host_path : std::string();
    load_program(rt, rt.file_path, LoadMode::Reload);
}

}  // namespace vex
