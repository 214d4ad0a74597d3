// The state of one running program: every table the loader builds, the
// dispatcher's registers and the start-up settings. One object per run, no
// globals, so many programs can run in one process.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/console/console_state.h"
#include "runtime/core/assign_plan.h"
#include "runtime/core/call_plan.h"
#include "runtime/core/expression_cache.h"
#include "runtime/core/heap_texts.h"
#include "runtime/core/statement_layout.h"
#include "runtime/core/threaded_code.h"
#include "runtime/core/zeroed_bytes.h"
#include "runtime/files/files_state.h"
#include "runtime/sound/sound_state.h"
#include "runtime/windows/windows_state.h"

namespace vex {

struct RunOptions {
    uint64_t max_statements = 0;  // 0: no limit
    bool trace = false;
    bool general_path = false;  // run the image's code as it stands, without translating it
};

// How a run ended.
struct RunResult {
    int exit_status = 0;
    uint16_t error_code = 0;  // the untrapped runtime error or loader error, 0 after a normal end
    bool budget_exhausted = false;
};

struct ArrayDescriptor {
    uint16_t type = 0;  // declaring operand kind, 0 = not declared
    uint32_t start = 0;
    uint32_t end = 0;
    uint16_t dims = 0;
};

// Frame record of one procedure level. The counts of the level it calls are
// those of the next record, which the call fills.
struct FrameRecord {
    uint16_t args_offset = 0;
    uint16_t continue_offset = 0;
    uint16_t params_offset = 0;
    LocalCounts own;  // this level's local counts (the main program's in record 0)
    uint32_t arena_top = 0;
    const struct CallPlan* plan = nullptr;  // the planned call that made the level below, if any
};

struct LoopLevel {
    uint8_t var_kind = 0;
    uint16_t var_index = 0;
    uint16_t subscript_pc = 0;
    bool int_limit = false;
    int16_t limit_int = 0;
    float limit_real = 0;
    bool int_step = false;
    int16_t step_sign = 0;  // the integer step itself, or -1/+1 for a real step
    float step_real = 0;
    uint16_t exit_offset = 0;
    uint16_t body_offset = 0;
    // The counter of the plain integer loop (a global integer, integer limit
    // and step), for the fast step; nullptr for every other loop. Cleared
    // whenever a load resizes the tables.
    int16_t* int_counter = nullptr;
};

struct ImageHeader {
    uint16_t screen_left = 1, screen_top = 1, screen_right = 80, screen_bottom = 25;
    char program_name[31] = {};
    uint16_t shared_ints = 0, shared_longs = 0, shared_reals = 0, shared_arrays = 0, shared_strings = 0;
};

// Thrown to leave the run: normal end, untrapped error, break.
struct ProgramEnd {
    RunResult result;
};
// Thrown after a trapped runtime error: the statement ends, the next one runs.
struct StatementAbort {};

struct Runtime {
    explicit Runtime(platform::Machine& m, RunOptions opts = {}) : machine(m), options(opts) {
        windows::join_input_hooks(console.hooks);
    }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    platform::Machine& machine;
    RunOptions options;

    // Code: the image's code, two zero bytes, and a zero pad that covers every
    // 16-bit program counter plus the longest read a statement makes from it.
    static constexpr size_t kCodeBufferSize = 65536 + 1024;
    ZeroedBytes code{kCodeBufferSize};
    uint16_t code_size = 0;
    uint16_t pc = 0;
    uint16_t statement_pc = 0;  // offset of the opcode of the running statement
    bool stop = false;       // the program ends
    bool leave_run = false;  // opcode 53 ends the current (nested) dispatcher run

    ImageHeader header;
    std::string file_path;
    // The bytes of the file loaded last (the trace lists its statements).
    std::shared_ptr<const std::vector<uint8_t>> file_bytes;
    char command_line[137] = {};

    // Variable tables with their growth slack; counts of the main program in frames[0].
    std::vector<int16_t> ints;
    std::vector<int32_t> longs;
    std::vector<float> reals;
    std::vector<uint8_t> strings;  // descriptors at a 6-byte stride in 8-byte slots
    uint32_t string_capacity = 0;  // descriptors
    std::array<ArrayDescriptor, 100> arrays{};

    std::vector<int16_t> int_consts;
    std::vector<int32_t> long_consts;
    std::vector<float> real_consts;
    std::vector<uint8_t> string_pool;
    std::vector<uint8_t> string_consts;  // 6-byte entries

    std::array<UserFunctionEntry, 20> user_functions{};
    uint8_t user_function_count = 0;

    // Table bases of the current procedure level (entries from the table start).
    uint32_t int_base = 0, long_base = 0, real_base = 0, string_base = 0, array_base = 0;

    std::array<FrameRecord, 50> frames{};
    uint16_t depth = 0;
    std::array<uint32_t, 50> returns{};
    uint16_t return_depth = 0;
    std::array<LoopLevel, 51> loops{};
    uint16_t loop_depth = 0;
    uint32_t data_pointer = 0, data_start = 0;

    std::array<int16_t, 99> int_temps{};
    std::array<double, 99> real_temps{};
    std::vector<uint8_t> string_temps = std::vector<uint8_t>(200 * 8, 0);

    ZeroedBytes arena;  // array arena
    uint32_t arena_top = 0;
    ZeroedBytes heap;  // string heap of 8-byte blocks
    uint32_t heap_hint = 0;
    uint64_t heap_writes = 0;             // counts changes to the heap's blocks, so a layout learnt once can be trusted
    mutable HeapTexts heap_texts;         // copies of long strings' texts, beside the heap
    std::vector<uint8_t> palette_table;   // 256 x 4 bytes
    console::ConsoleState console;        // print position, text area, printer, cursor, mouse, display
    windows::WindowsState ui;             // windows, the control table, the menu bar
    files::FilesState files;              // file channels and the directory search
    sound::SoundState sound;              // tone queue and digitised sound state

    ExpressionCache expressions;
    StatementPlans assign_plans;
    CallPlans call_plans;
    ThreadedCode threaded;

    uint16_t trap_mode = 0;
    bool shut_down = false;
    uint16_t nesting = 0;  // nested dispatcher runs (user functions)
    uint32_t random_state = 1;

    // Called before each statement when set (--trace); the program counter is on the opcode.
    std::function<void(Runtime&)> trace;

    // Statements until the next look at the machine (break, front end, budget).
    uint32_t poll_countdown = 1;
    uint32_t poll_interval_used = 0;  // statements the current countdown started with
    uint64_t statements_run = 0;

    CodeView code_view() const {
        return CodeView{code.data(), code.size(), user_functions.data(), user_function_count};
    }
};

}  // namespace vex
