// Statement handlers and the built-in function of sound, as the opcode and
// function tables call them, and what the dispatcher and the end of the
// program call.
#pragma once

namespace vex {

struct Runtime;
struct StrBuf;

namespace sound {

void stmt_tone(Runtime&);                   // 38
void stmt_play(Runtime&);                   // 60
double fn_sound_status(Runtime&, StrBuf*);  // 45

// Stops the tone when its time is up; called while a tone runs.
void service_tone(Runtime& rt);

// End of the program: lets the tone run out, then stops digitised sound and
// removes the driver.
void sound_shutdown(Runtime& rt);

}  // namespace sound
}  // namespace vex
