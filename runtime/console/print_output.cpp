/*
 * Sends finished bytes to one of two devices, chosen on each call by printer_on. Numbers are
 * formatted into a local buffer and then take the same path as strings. The two column counters
 * are kept differently: print_bytes advances printer_column itself, while on the screen the caller
 * must follow it with advance_text_cursor. A newline resets neither column, so callers set it to
 * 1.
 */
#include "runtime/console/print_output.h"

#include "runtime/console/character_writer.h"
#include "runtime/console/number_format.h"
#include "runtime/core/runtime.h"

namespace vex::console {

void printer_byte(Runtime& rt, uint8_t b) { rt.machine.printer.write(b); }

void print_newline(Runtime& rt) {
    if (rt.console.printer_on) {
        printer_byte(rt, 13);
        printer_byte(rt, 10);
        return;
    }
    hide_pointer(rt);
    put_char(rt, 13);
    show_pointer(rt);
}

void print_bytes(Runtime& rt, const uint8_t* bytes, uint32_t count) {
    ConsoleState& cs = rt.console;
    if (cs.printer_on) {
        for (uint32_t i = 0; i < count; ++i) printer_byte(rt, bytes[i]);
        cs.printer_column = static_cast<int16_t>(cs.printer_column + count);
        return;
    }
    hide_pointer(rt);
    for (uint32_t i = 0; i < count; ++i) put_char(rt, bytes[i]);
    show_pointer(rt);
}

namespace {

void print_number_text(Runtime& rt, const char* text, size_t n) {
    print_bytes(rt, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(n));
    // print_bytes has already counted the printer column, so only the screen needs this step.
    if (!rt.console.printer_on) advance_text_cursor(rt, static_cast<uint32_t>(n));
}

}  // namespace

void advance_text_cursor(Runtime& rt, uint32_t count) {
    ConsoleState& cs = rt.console;
    // Pixel mode keeps the x where the drawn text ended.
    if (cs.display.screen_mode >= kPixelMode) cs.cursor_column = static_cast<int16_t>(rt.machine.graphics.get_x());
    else cs.cursor_column = static_cast<int16_t>(cs.cursor_column + count);
}

void print_integer(Runtime& rt, int32_t value, bool long_flag) {
    char buf[kNumberBufferSize];
    print_number_text(rt, buf, format_integer_item(buf, value, long_flag));
}

void print_real(Runtime& rt, float value) {
    char buf[kNumberBufferSize];
    print_number_text(rt, buf, format_real_item(buf, value));
}

// A column already on a stop stays there: 15 gives 15, while 16 gives 29.
int16_t zone_stop(int16_t column) {
    for (int16_t stop : {15, 29, 43, 57, 71}) {
        if (stop >= column) return stop;
    }
    return column;
}

}  // namespace vex::console
