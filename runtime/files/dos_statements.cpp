// Statements that hand a name to DOS: command, drive, directory change,
// make and remove directory, delete.
#include <string>

#include "platform/dos/dos.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"

namespace vex::files {
namespace {

using platform::DosError;

// The 128-byte name buffer holds 127 characters and the terminating zero.
// A longer name is refused rather than cut: cut, it could name another file.
constexpr size_t kNameBuffer = 127;

// Reads the string operand; false when it does not fit the name buffer.
bool read_name(Runtime& rt, StrBuf& buf, std::string_view& name) {
    arg_string(rt, buf);
    name = name_text(buf.data(), buf.len);
    return name.size() <= kNameBuffer;
}

void name_statement(Runtime& rt, uint16_t error, DosError (platform::Dos::*service)(std::string_view)) {
    StrBuf buf;
    std::string_view name;
    if (!read_name(rt, buf, name)) runtime_error(rt, error, "a name longer than 127 characters");
    if ((rt.machine.dos.*service)(name) != DosError::kNone) runtime_error(rt, error);
}

}  // namespace

void stmt_shell(Runtime& rt) {
    StrBuf buf;
    std::string_view line;
    if (!read_name(rt, buf, line)) return;  // too long for the command tail: nothing runs
    rt.machine.stdio->flush();
    rt.machine.dos.run_command(
        line, [&](std::string_view text) { rt.machine.stdio->write(text); }, &rt.machine.break_signal);
    rt.machine.stdio->flush();
}

void stmt_drive(Runtime& rt) {
    StrBuf buf;
    arg_string(rt, buf);
    const int b = buf.len > 0 ? buf.data()[0] : 0;
    int d = b - 64;
    if (d > 32) d -= 32;
    auto& dos = rt.machine.dos;
    if (d >= 1 && d <= platform::DriveTable::kDrives) dos.select_disk(d - 1);
    if (dos.current_disk() != d - 1) runtime_error(rt, 1046);
}

void stmt_chdir(Runtime& rt) { name_statement(rt, 1045, &platform::Dos::change_directory); }
void stmt_mkdir(Runtime& rt) { name_statement(rt, 1015, &platform::Dos::make_directory); }
void stmt_rmdir(Runtime& rt) { name_statement(rt, 1014, &platform::Dos::remove_directory); }
void stmt_kill(Runtime& rt) { name_statement(rt, 1016, &platform::Dos::delete_file); }

}  // namespace vex::files
