#include "runtime/core/dispatcher.h"

#include <array>
#include <cstdio>
#include <string>

#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/opcode_table.h"
#include "runtime/core/runtime.h"
#include "runtime/sound/sound_statements.h"

namespace vex {
namespace {

constexpr uint32_t kPollInterval = 4096;

void stmt_not_a_statement(Runtime& rt) { runtime_error(rt, kErrUnknownOpcode); }

void stmt_not_built(Runtime& rt) {
    const uint8_t opcode = rt.code[rt.statement_pc];
    const OpcodeInfo& info = opcode_info(opcode);
    not_supported(rt, std::string("statement ") + info.mnemonic + " (opcode " + std::to_string(opcode) + ", " +
                          info.summary + ")");
}

// Dense handler table: one indexed call per statement.
std::array<StatementHandler, 256> build_handlers() {
    std::array<StatementHandler, 256> table{};
    for (int op = 0; op < 256; ++op) {
        const OpcodeInfo& info = opcode_info(static_cast<uint8_t>(op));
        if (!info.mnemonic) table[op] = stmt_not_a_statement;
        else if (!info.handler) table[op] = stmt_not_built;
        else table[op] = info.handler;
    }
    return table;
}

const std::array<StatementHandler, 256>& handlers() {
    static const std::array<StatementHandler, 256> table = build_handlers();
    return table;
}

// After a trapped error the failing statement is abandoned wherever its
// reading stopped; the next statement starts where its layout says it ends.
void resume_after_trapped_error(Runtime& rt) {
    const auto next = skip_statement(rt.code_view(), rt.statement_pc);
    if (!next) {
        runtime_error(rt, kErrCodeOutOfRange,
                      "cannot find the end of the statement at " + std::to_string(rt.statement_pc) +
                          " to resume after a trapped error");
    }
    rt.pc = static_cast<uint16_t>(*next);
}

void start_main_program(Runtime& rt) {
    rt.trap_mode = 7;
    rt.loop_depth = 0;
    rt.heap_hint = 0;
    rt.pc = 0;
}

}  // namespace

void poll_machine(Runtime& rt) {
    rt.machine.poll_host();
    // The tone queue is serviced where the machine's time moves on.
    if (rt.sound.tone.remaining > 0) sound::service_tone(rt);
    const int sig = rt.machine.break_signal.load(std::memory_order_relaxed);
    if (sig != 0) {
        shutdown(rt);
        throw ProgramEnd{RunResult{128 + sig, 0, false}};
    }
}

namespace {

// Every few thousand statements: the statement budget, then the machine.
void statement_poll(Runtime& rt) {
    rt.statements_run += rt.poll_interval_used;
    uint32_t next = kPollInterval;
    if (rt.options.max_statements != 0) {
        if (rt.statements_run >= rt.options.max_statements) {
            rt.machine.stdio->flush();
            std::fprintf(stderr, "runvex: stopped after %llu statements (--max-statements)\n",
                         static_cast<unsigned long long>(rt.statements_run));
            shutdown(rt);
            throw ProgramEnd{RunResult{124, 0, true}};
        }
        const uint64_t left = rt.options.max_statements - rt.statements_run;
        if (left < next) next = static_cast<uint32_t>(left);
    }
    rt.poll_countdown = next;
    rt.poll_interval_used = next;
    poll_machine(rt);
}

}  // namespace

namespace {

// Runs statements until the run ends; true when it ended at opcode 53. The
// traced form is a separate instance so the usual loop carries no test for it.
template <bool Traced>
bool run_statements(Runtime& rt, const std::array<StatementHandler, 256>& table) {
    while (!rt.stop) {
        if (--rt.poll_countdown == 0) [[unlikely]] statement_poll(rt);
        rt.statement_pc = rt.pc;
        if constexpr (Traced) rt.trace(rt);
        const uint8_t opcode = rt.code[rt.pc];
        rt.pc = static_cast<uint16_t>(rt.pc + 1);
        table[opcode](rt);
        if (rt.leave_run) [[unlikely]] {
            rt.leave_run = false;
            return true;
        }
    }
    return false;
}

}  // namespace

void run_dispatcher(Runtime& rt, bool main_program) {
    const auto& table = handlers();
    if (main_program) start_main_program(rt);
    rt.stop = false;
    for (;;) {
        try {
            if (rt.trace) run_statements<true>(rt, table);
            else run_statements<false>(rt, table);
            return;
        } catch (const StatementAbort&) {
            resume_after_trapped_error(rt);
        }
    }
}

}  // namespace vex
