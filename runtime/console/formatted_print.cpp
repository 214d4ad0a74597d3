// Formatted print: a format of literal text and fields of '#', '.' and ','.
#include "runtime/console/character_writer.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/number_format.h"
#include "runtime/console/print_output.h"
#include "runtime/core/operands.h"

namespace vex::console {
namespace {

// Prints items through a stored format. The format statement copies the text, ends it with byte 10
// and prints the literal part up to the first '#'; an item statement then fills the field at
// format_pos and prints the literal after it. Between statements format_pos therefore rests on a
// '#' or on the end.
constexpr uint8_t kFormatEnd = 10;
constexpr size_t kFormatMax = 255;

// Prints the literal bytes from the format position up to the next '#' or
// the end byte, and leaves the position there.
void print_literal(Runtime& rt) {
    ConsoleState& cs = rt.console;
    // For "x=##" this prints "x=" and leaves the position at 2. A byte 10 inside the format ends
    // it early.
    const uint16_t start = cs.format_pos;
    uint16_t end = start;
    while (end < cs.format.size() - 1 && cs.format[end] != '#' && cs.format[end] != kFormatEnd) ++end;
    print_bytes(rt, cs.format.data() + start, end - start);
    cs.format_pos = end;
}

void using_item(Runtime& rt, bool last) {
    ConsoleState& cs = rt.console;
    const uint8_t* field_chars = cs.format.data() + cs.format_pos;
    const Field field = scan_field(field_chars, cs.format.size() - 1 - cs.format_pos);

    eval_block(rt);
    const Operand op = read_operand(rt);
    if (!cs.printer_on) hide_pointer(rt);
    if (is_string_operand(op)) {
        StrBuf text;
        fetch_string(rt, op, text);
        // A string goes out at full length; the field's width is not applied to it.
        print_bytes(rt, text.data(), text.len);
    } else {
        const float v = static_cast<float>(fetch_real(rt, op));
        char out[kNumberBufferSize * 2];
        const size_t n = format_field(out, sizeof out, v, field, field_chars, static_cast<size_t>(field.chars));
        print_bytes(rt, reinterpret_cast<const uint8_t*>(out), static_cast<uint32_t>(n));
    }
    // The field is passed over for a string too. Nothing here goes back to the start of the
    // format.
    cs.format_pos = static_cast<uint16_t>(cs.format_pos + field.chars);
    print_literal(rt);
    if (last) {
        if (cs.printer_on) {
            print_newline(rt);
            cs.printer_column = 1;
        } else {
            put_char(rt, 10);
        }
    }
    if (!cs.printer_on) show_pointer(rt);
}

}  // namespace

void stmt_using_format(Runtime& rt) {
    ConsoleState& cs = rt.console;
    eval_block(rt);
    const Operand op = read_operand(rt);
    cs.format_pos = 0;
    if (!is_string_operand(op)) {
        // The value is fetched though unused, so the operand is still evaluated; the format then
        // becomes empty.
        fetch_real(rt, op);
        cs.format[0] = kFormatEnd;
        cs.format[1] = 0;
        return;
    }
    StrBuf text;
    fetch_string(rt, op, text);
    // A longer format is cut: the buffer holds 255 bytes before its end byte.
    const size_t n = text.len < kFormatMax ? text.len : kFormatMax;
    for (size_t i = 0; i < n; ++i) cs.format[i] = text.data()[i];
    // With 255 bytes the end byte lands at index 255 and the NUL at 256, the last of the 257.
    cs.format[n] = kFormatEnd;
    cs.format[n + 1] = 0;
    print_literal(rt);
}

void stmt_using_item(Runtime& rt) { using_item(rt, false); }
void stmt_using_last(Runtime& rt) { using_item(rt, true); }

}  // namespace vex::console
