// The statement dispatcher: the interpreter's only loop.
#pragma once
#include <cstdint>

namespace vex {

struct Runtime;

// Runs statements until the stop flag is set or (nested run) opcode 53 ends it.
// `main_program` does the first-run set-up of the main program.
void run_dispatcher(Runtime& rt, bool main_program);

// Jump to target; `prune` discards the counted loops whose range the jump leaves.
void jump_to(Runtime& rt, uint16_t target, bool prune);

// Called every few thousand statements and at key waits: break requests,
// the statement budget, the front end.
void poll_machine(Runtime& rt);

}  // namespace vex
