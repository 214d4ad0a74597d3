/*
 * Decides whether an error is trapped or ends the run, and carries out either. A trapped code goes
 * into real variable 0, after which the statement is abandoned by StatementAbort or the caller
 * simply goes on. An untrapped one is reported, the machine is shut down, and ProgramEnd carries
 * the result up to entry.cpp.
 */
#include "runtime/core/errors.h"

#include <cstdio>
#include <string>

#include "runtime/core/error_table.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

// Both conditions are needed: code 999 ends the run even with the trap armed, while 1005 ends it
// only when trap_mode is not 5.
bool trapped(const Runtime& rt, uint16_t code) { return code >= 1000 && rt.trap_mode == 5; }

void store_trapped_code(Runtime& rt, uint16_t code) { numeric_assign(rt, Operand{kRealVar, 0}, code); }

const char* math_kind_name(int kind) {
    static const char* const kNames[] = {"DOMAIN", "SING", "OVERFLOW", "UNDERFLOW", "TLOSS", "PLOSS"};
    return (kind >= 1 && kind <= 6) ? kNames[kind - 1] : "UNKNOWN";
}

}  // namespace

void runtime_error(Runtime& rt, uint16_t code, std::string_view detail) {
    if (trapped(rt, code)) {
        store_trapped_code(rt, code);
        throw StatementAbort{};
    }
    char line[64];
    std::snprintf(line, sizeof line, " runtime error %u at %u \n", code, rt.pc);
    rt.machine.stdio->write(line);
    rt.machine.stdio->flush();
    const char* condition = error_condition(code);
    // Codes 980 to 999 are explained even without a detail; others, 979 included, need one.
    if (!detail.empty() || (code >= 980 && code < 1000)) {
        std::fprintf(stderr, "runvex: runtime error %u: %s%s%.*s\n", code, condition ? condition : "",
                     detail.empty() ? "" : ": ", static_cast<int>(detail.size()), detail.data());
    }
    wait_for_input(rt);
    shutdown(rt);
    // The status keeps only the low byte, so error 1005 gives status 237, while the second field
    // holds the full code.
    throw ProgramEnd{RunResult{code & 0xFF, code, false}};
}

bool runtime_error_trapped(Runtime& rt, uint16_t code) {
    if (trapped(rt, code)) {
        store_trapped_code(rt, code);
        return true;
    }
    // Does not return: the code is known to be untrapped here, so this throws ProgramEnd.
    runtime_error(rt, code);
}

void math_error(Runtime& rt, int kind, const char* function_name) {
    // Accepts both forms of the kind: 3 and 2003 each give code 2003.
    const uint16_t code = static_cast<uint16_t>(kind >= 2000 ? kind : 2000 + kind);
    if (!trapped(rt, code)) runtime_error(rt, code);
    store_trapped_code(rt, code);
    rt.machine.stdio->flush();
    std::fprintf(stderr, "%s: %s error\n", function_name, math_kind_name(kind >= 2000 ? kind - 2000 : kind));
}

void wait_for_input(Runtime& rt) {
    rt.machine.stdio->write("\n Waiting for input... ");
    rt.machine.stdio->flush();
    rt.machine.stdio->read_char();
}

void end_program(Runtime& rt, int status) {
    shutdown(rt);
    throw ProgramEnd{RunResult{status, 0, false}};
}

void not_supported(Runtime& rt, std::string_view what) {
    runtime_error(rt, kErrNotSupported, std::string(what) + " is not supported by this build of runvex yet");
}

}  // namespace vex
