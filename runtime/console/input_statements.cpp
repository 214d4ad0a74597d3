// The input statements and the key function.
#include "runtime/console/character_writer.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/keyboard.h"
#include "runtime/core/decimal.h"
#include "runtime/core/operands.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex::console {
namespace {

bool is_string_target(uint8_t kind) {
    return kind == kStringVar || kind == kStringVarF || kind == kStringElem || kind == kStringElemF;
}

bool is_numeric_target(uint8_t kind) {
    switch (kind) {
    case kRealVar: case kRealVarF: case kRealElem: case kRealElemF:
    case kIntVar: case kIntVarF: case kIntElem: case kIntElemF:
    case kLongVar: case kLongVarF: case kLongElem: case kLongElemF:
        return true;
    default:
        return false;
    }
}

// The block runs before the operand is read, so the program counter stands on the target when
// read_operand is called. A target that is neither a string nor a number kind gets no line at all:
// the editor is not started.
void input_statement(Runtime& rt, bool newline) {
    eval_block(rt);
    const Operand target = read_operand(rt);
    LineBuffer line;
    if (is_string_target(target.kind)) {
        const uint16_t n = line_editor(rt, line, true);
        // The editor leaves the loop on Enter without echoing it, so the cursor moves to a new
        // line only here.
        if (newline) {
            hide_pointer(rt);
            put_char(rt, 13);
            show_pointer(rt);
        }
        string_assign(rt, target, line.data(), n);
    } else if (is_numeric_target(target.kind)) {
        const uint16_t n = line_editor(rt, line, false);
        if (newline) {
            hide_pointer(rt);
            put_char(rt, 13);
            show_pointer(rt);
        }
        // The value is narrowed to single precision for integer and long targets too: a typed
        // 16777217 is handed on as 16777216.
        const double value = decimal_to_real(reinterpret_cast<const char*>(line.data()), n);
        numeric_assign(rt, target, static_cast<float>(value));
    }
}

// Tracks key-function polls that find no key once no key can come. A
// program that does nothing else for a second of machine time (its screen
// unchanged) waits for a key that will never come, and the run ends.
void note_empty_poll(Runtime& rt) {
    platform::Machine& m = rt.machine;
    ConsoleState& cs = rt.console;
    // While the front end may still deliver input, an empty poll proves nothing, so the idle
    // stretch is dropped and must start afresh later.
    if (m.front_end && !m.front_end->input_exhausted()) {
        cs.idle_polling = false;
        return;
    }
    const uint64_t now = m.clock.elapsed_ms();
    // A changed screen generation means the program is still drawing, so the count and the clock
    // restart together.
    if (!cs.idle_polling || cs.idle_screen_generation != m.screen.generation()) {
        cs.idle_polling = true;
        cs.idle_since_ms = now;
        cs.idle_polls = 0;
        cs.idle_screen_generation = m.screen.generation();
    }
    // Both limits must be met. A program that polls 5000 times in 200 ms goes on, and so does one
    // that polls 10 times in 3 seconds.
    if (++cs.idle_polls >= 1000 && now - cs.idle_since_ms >= 1000) end_without_input(rt);
}

}  // namespace

void stmt_input_line(Runtime& rt) { input_statement(rt, true); }
void stmt_input(Runtime& rt) { input_statement(rt, false); }

// The sources are tried in a fixed order, and a later one is asked only while k is still 0. A
// pending menu result therefore survives a call that returns a control click.
uint16_t next_key(Runtime& rt) {
    ConsoleState& cs = rt.console;
    const InputHooks& h = cs.hooks;
    uint16_t k = 0;
    if (h.control_click) k = h.control_click(rt, false);
    // editor_key_wait leaves this result behind when a menu choice ends an input line; clearing it
    // hands the choice out once.
    if (k == 0 && cs.pending_menu_result != 0) {
        k = cs.pending_menu_result;
        cs.pending_menu_result = 0;
    }
    int hit = -1;
    if (k == 0 && h.menu_hit_test && h.menu_bar_key) {
        hit = h.menu_hit_test(rt);
        if (hit >= 0) {
            k = h.menu_bar_key(rt);
            // Codes from 1000 up carry a scan code, which moves to the high byte over a zero low
            // byte: 1059 becomes 59 * 256 = 15104.
            if (k >= 1000) k = static_cast<uint16_t>((k - 1000) * 256);
        }
    }
    if (k == 0) k = key_read(rt);
    if (k != 0 && h.is_menu_key && h.run_menu && h.is_menu_key(rt, k)) k = h.run_menu(rt, hit >= 0 ? hit : 0);
    return k;
}

double fn_inkey(Runtime& rt, StrBuf* out) {
    const uint16_t k = next_key(rt);
    if (k == 0) {
        rt.machine.mirror.flush();  // the program looks for input: show what it wrote
        note_empty_poll(rt);
    }
    else rt.console.idle_polling = false;
    // Without a result buffer the key has still been taken from its source.
    if (!out) return 0;
    out->clear();
    const uint8_t ch = platform::key_char(k), scan = platform::key_scan(k);
    // An extended key gives two bytes, zero and the scan code, so the left arrow gives 0, 75. A
    // character gives one byte, and no key leaves the string empty.
    if (ch == 0 && scan != 0) {
        const uint8_t two[2] = {0, scan};
        out->assign(two, 2);
    } else if (k != 0) {
        out->assign(&ch, 1);
    }
    return 0;
}

}  // namespace vex::console
