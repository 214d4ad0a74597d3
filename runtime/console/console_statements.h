// Statement handlers and built-in functions of the console: print, formatted
// print, printer, input, cursor, mouse, and the text-mode display statements.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::console {

void stmt_print_line(Runtime&);      // 200
void stmt_print_semicolon(Runtime&); // 206
void stmt_print_comma(Runtime&);     // 209
void stmt_newline(Runtime&);         // 211
void stmt_using_format(Runtime&);    // 226
void stmt_using_item(Runtime&);      // 227
void stmt_using_last(Runtime&);      // 230
void stmt_channel_select(Runtime&);  // 236
void stmt_channel_print_line(Runtime&);      // 232
void stmt_channel_print_semicolon(Runtime&); // 234
void stmt_channel_print_comma(Runtime&);     // 235
void stmt_channel_write_line(Runtime&);      // 250
void stmt_channel_write_comma(Runtime&);     // 251
void stmt_printer_on(Runtime&);      // 241
void stmt_printer_off(Runtime&);     // 249
void stmt_input_line(Runtime&);      // 210
void stmt_input(Runtime&);           // 237
void stmt_locate(Runtime&);          // 215
void stmt_color(Runtime&);           // 22
void stmt_color2(Runtime&);          // 228
void stmt_palette(Runtime&);         // 32
void stmt_cls(Runtime&);             // 221

double fn_cursor_row(Runtime&, StrBuf*);     // 12
double fn_cursor_column(Runtime&, StrBuf*);  // 13
double fn_mouse_reset(Runtime&, StrBuf*);    // 28
double fn_mouse_x(Runtime&, StrBuf*);        // 29
double fn_mouse_y(Runtime&, StrBuf*);        // 30
double fn_mouse_button(Runtime&, StrBuf*);   // 31
double fn_inkey(Runtime&, StrBuf*);          // 100
double fn_tab(Runtime&, StrBuf*);            // 114

// The console's part of the shutdown: mouse pointer hidden twice, normal
// cursor, printer and screen mirror written out.
void console_shutdown(Runtime&);
// What every load of a program image (a chain too) resets: the formatted-print
// format and the text colour 7.
void console_reset_for_load(Runtime&);

}  // namespace vex::console
