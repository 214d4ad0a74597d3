// The program's code translated into our own instruction stream: each
// statement, the first time it runs, becomes a short run of typed internal
// instructions with its operands resolved to table entries, run by a
// threaded loop that goes from statement to statement without returning to
// the dispatcher. A statement the translator does not know becomes one
// instruction that calls its handler, so every statement runs here exactly
// as the dispatcher would run it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "runtime/core/expression_cache.h"
#include "runtime/core/string_append.h"

namespace vex {

struct Runtime;
using StatementHandler = void (*)(Runtime&);

struct ThreadedInsn {
    const void* label = nullptr;  // where the threaded loop runs it (computed goto)
    uint16_t op = 0;              // the same, as a number (switch form, and for tests)
    uint16_t statement = 0;       // offset of the opcode of the statement it came from
    uint16_t pc = 0;              // where the program counter stands when it can fail
    uint16_t target = 0;          // the next statement, or a jump target
    uint16_t next = 0;            // a conditional jump's fall-through statement
    int16_t imm = 0;              // the test value of a conditional jump
    uint8_t flag = 0;             // a jump that leaves loops; a record's operator
    uint8_t kinds[2] = {0, 0};    // the operand kinds of a general real record
    uint8_t result = 0;           // a general record's result temporary
    union {
        void* out = nullptr;       // the temporary a record writes; a call's or a string build's plan
        StatementHandler handler;  // the statement's handler (Handler and Return only)
    };
    FastOperand a, b, dst;
    // The statement this one went on to last time, once it is known: the
    // step to it then costs no look-up by offset. Wider than an offset, so
    // that no offset matches it before the first step is known.
    mutable const ThreadedInsn* link = nullptr;
    mutable uint32_t link_pc = 0x10000;
    uint16_t source = 0;  // the string variable a part function reads; the highest local of a locals-only one
};

// Kept small: translating a whole segment writes every page its instructions take.
static_assert(sizeof(ThreadedInsn) <= 96, "an instruction grew");
static_assert(std::is_trivially_copyable_v<ThreadedInsn> && std::is_trivially_destructible_v<ThreadedInsn>,
              "the arena copies instructions as bytes and never destroys them");

// Where the translated statements' instructions live: each statement's run
// packed after the last one's in chunks that never move, instead of a heap
// block of its own. Translating a whole code segment touched a third more
// memory with a block per statement, and on a fresh process every page is a
// fault. Chunks grow from small, so a short program stays small.
class InsnArena {
public:
    // A copy of `code` that stays where it is until clear().
    std::span<ThreadedInsn> place(std::span<const ThreadedInsn> code);
    void clear() {
        chunks_.clear();
        used_ = capacity_ = 0;
    }

private:
    struct Free {
        void operator()(ThreadedInsn* p) const { ::operator delete(p); }
    };
    std::vector<std::unique_ptr<ThreadedInsn, Free>> chunks_;
    size_t used_ = 0, capacity_ = 0;
};

struct ThreadedCode {
    // By the number of the statement's offset: its first instruction, nullptr
    // when not translated yet.
    SlotEntries<const ThreadedInsn*> by_slot;
    InsnArena arena;
    std::vector<ThreadedInsn> scratch;               // the statement being translated, before the arena keeps it
    std::deque<std::span<ThreadedInsn>> statements;  // in the arena, never move once made
    std::deque<double> function_values;              // where function instructions leave their values
    std::deque<StringAppend> appends;                // the string building statements' plans
    ThreadedInsn outside;                            // a statement without a number, made again at each visit
    uint32_t generation = 0;                         // the code generation (expressions.generation) they belong to
    uint64_t translated = 0;                         // statements translated, for tests and measurements
};

// Runs the statement at the program counter and the ones after it while
// they can run here: returns with the program counter on the next statement
// when the machine is due to be looked at, the run stops or ends (opcode 53),
// or the code was replaced. The statement's poll countdown has been taken.
void run_threaded(Runtime& rt);

// The first instruction of the statement at `offset`, translated now if need be.
const ThreadedInsn* threaded_statement(Runtime& rt, uint16_t offset);

// The handler the dispatcher calls for an opcode.
StatementHandler statement_handler(uint8_t opcode);

}  // namespace vex
