// Statement handlers of the runtime core: control flow, assignment, DATA,
// arrays, procedures and the statements that are accepted and ignored.
#pragma once
#include <cstdint>

namespace vex {

struct Runtime;

void stmt_end(Runtime&);
void stmt_skip(Runtime&);          // no operation: steps over its layout
void stmt_ignored(Runtime&);       // evaluates the arguments of its layout, discards them
void stmt_chain(Runtime&);
void stmt_jump_leaving_loops(Runtime&);
void stmt_jump(Runtime&);
void stmt_jump_if(Runtime&);       // 47
void stmt_jump_unless(Runtime&);   // 48
void stmt_jump_if_value(Runtime&); // 202
void stmt_gosub(Runtime&);
void stmt_return(Runtime&);
void stmt_for(Runtime&);
void stmt_next(Runtime&);
void stmt_let(Runtime&);
void stmt_let_field(Runtime&);
void stmt_error_trap(Runtime&);
void stmt_data(Runtime&);
void stmt_restore(Runtime&);
void stmt_read(Runtime&);
void stmt_beep(Runtime&);
void stmt_dim(Runtime&);
void stmt_call(Runtime&);
struct CallPlan;
// The plan of the call statement at `statement` (made on the first look),
// nullptr when it takes the general way; a planned call entered as the
// call statement enters it.
const CallPlan* call_plan(Runtime& rt, uint16_t statement);
void enter_planned_call(Runtime& rt, const CallPlan& plan);
void stmt_procedure_return(Runtime&);
void stmt_end_function(Runtime&);

}  // namespace vex
