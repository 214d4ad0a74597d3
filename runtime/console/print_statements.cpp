// The print statements, the newline statement, the printer switch, the
// channel select statement and the tab function.
#include "runtime/console/character_writer.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/print_output.h"
#include "runtime/core/operands.h"
#include "runtime/functions/function_args.h"

namespace vex::console {
namespace {

enum class ItemKind { String, Integer, Long, Real };

// Kinds not named in the switch, such as kIntConst and kIntElemF, are printed through the real
// formatter.
ItemKind item_kind(Operand op) {
    if (is_string_operand(op)) return ItemKind::String;
    switch (op.kind) {
    case kIntVar: case kIntElem: case kIntVarF: return ItemKind::Integer;
    case kLongVar: case kLongElem: case kLongVarF: return ItemKind::Long;
    default: return ItemKind::Real;
    }
}

// Reads the item (block, then operand) and writes it to the printer or the screen.
void write_item(Runtime& rt) {
    // The block comes first in the code, and evaluating it brings the program counter to the
    // operand.
    eval_block(rt);
    const Operand op = read_operand(rt);
    ConsoleState& cs = rt.console;
    switch (item_kind(op)) {
    case ItemKind::String: {
        StrBuf text;
        fetch_string(rt, op, text);
        print_bytes(rt, text.data(), text.len);
        // print_bytes does not move the screen's text cursor column, so strings do it here;
        // print_integer and print_real do it themselves.
        if (!cs.printer_on) advance_text_cursor(rt, text.len);
        break;
    }
    // The number formatter keeps the low 16 bits for this kind, and all 32 for Long.
    case ItemKind::Integer: print_integer(rt, real_to_int32(fetch_real(rt, op)), false); break;
    case ItemKind::Long: print_integer(rt, real_to_int32(fetch_real(rt, op)), true); break;
    case ItemKind::Real: print_real(rt, static_cast<float>(fetch_real(rt, op))); break;
    }
}

void printer_zone_tab(Runtime& rt) {
    ConsoleState& cs = rt.console;
    const int16_t stop = zone_stop(cs.printer_column);
    // From column 20 this writes 9 spaces and ends at 29. On a stop, or past 71, the loop writes
    // nothing.
    while (cs.printer_column < stop) {
        printer_byte(rt, ' ');
        ++cs.printer_column;
    }
}

void screen_zone_tab(Runtime& rt) {
    if (rt.console.display.screen_mode >= kPixelMode) return;
    // The column comes from the screen, which counts from 0, and not from cursor_column; the zone
    // stops count from 1.
    int16_t column = static_cast<int16_t>(rt.machine.screen.cursor_column() + 1);
    const int16_t stop = zone_stop(column);
    for (; column < stop; ++column) put_char(rt, ' ');
}

enum class After { Newline, Nothing, Zone };

void print_statement(Runtime& rt, After after) {
    ConsoleState& cs = rt.console;
    if (cs.printer_on) {
        write_item(rt);
        if (after == After::Newline) {
            print_newline(rt);
            cs.printer_column = 1;
        } else if (after == After::Zone) {
            printer_zone_tab(rt);
        }
        return;
    }
    // The pointer stays hidden from the item through its newline or zone spaces; the hide and show
    // pairs inside print_bytes and print_newline nest within this one. screen_zone_tab relies on
    // it, as it calls put_char without hiding the pointer itself.
    hide_pointer(rt);
    write_item(rt);
    if (after == After::Newline) {
        print_newline(rt);
        cs.cursor_column = 1;
    } else if (after == After::Zone) {
        screen_zone_tab(rt);
    }
    show_pointer(rt);
}

}  // namespace

void stmt_print_line(Runtime& rt) { print_statement(rt, After::Newline); }
void stmt_print_semicolon(Runtime& rt) { print_statement(rt, After::Nothing); }
void stmt_print_comma(Runtime& rt) { print_statement(rt, After::Zone); }

// print_newline leaves both columns alone, so the one belonging to the active device is set back
// to 1 here.
void stmt_newline(Runtime& rt) {
    print_newline(rt);
    if (rt.console.printer_on) rt.console.printer_column = 1;
    else rt.console.cursor_column = 1;
}

void stmt_channel_select(Runtime& rt) { rt.console.selected_channel = arg_integer(rt); }
void stmt_printer_on(Runtime& rt) { rt.console.printer_on = 1; }
void stmt_printer_off(Runtime& rt) { rt.console.printer_on = 0; }

// The spaces go straight to the device and the string result stays empty. The argument is taken
// before any early return, so it is consumed even when the tab does nothing.
double fn_tab(Runtime& rt, StrBuf* out) {
    const double n = functions::next_real(rt);
    if (out) out->clear();
    if (n < 1) return 0;
    const int16_t m = real_to_int16(n);
    ConsoleState& cs = rt.console;
    if (cs.printer_on) {
        int spaces;
        // A target left of the current column is reached on a new line: from column 20, a tab to
        // 10 writes a newline and 9 spaces, which leaves the column at 1 + 9 = 10.
        if (cs.printer_column > m) {
            print_newline(rt);
            cs.printer_column = 1;
            spaces = m - 1;
        } else {
            spaces = m - cs.printer_column;
        }
        for (int i = 0; i < spaces; ++i) printer_byte(rt, ' ');
        cs.printer_column = static_cast<int16_t>(cs.printer_column + (spaces > 0 ? spaces : 0));
        return 0;
    }
    // Pixel mode has no character columns to count, so the tab writes nothing there.
    if (cs.display.screen_mode >= kPixelMode) return 0;
    const int column = rt.machine.screen.cursor_column() + 1;
    int spaces;
    if (column > m) {
        print_newline(rt);
        spaces = m - 1;
    } else {
        spaces = m - column;
    }
    for (int i = 0; i < spaces; ++i) put_char(rt, ' ');
    return 0;
}

}  // namespace vex::console
