// Statement handlers and built-in functions of the graphics modes: the
// screen-mode statement, fonts, the drawing statements and the functions
// that read the screen back.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::graphics {

void stmt_screen(Runtime&);       // 20
void stmt_line(Runtime&);         // 21
void stmt_circle(Runtime&);       // 23
void stmt_paint(Runtime&);        // 24
void stmt_pset(Runtime&);         // 25
void stmt_preset(Runtime&);       // 26
void stmt_image_get(Runtime&);    // 27
void stmt_image_put(Runtime&);    // 28
void stmt_font_define(Runtime&);  // 30
void stmt_font_select(Runtime&);  // 34
void stmt_image_load(Runtime&);   // 35
void stmt_image_save(Runtime&);   // 36

double fn_point(Runtime&, StrBuf*);          // 32
double fn_graphics_position(Runtime&, StrBuf*);  // 33
double fn_font_metric(Runtime&, StrBuf*);    // 34
double fn_text_width(Runtime&, StrBuf*);     // 36

// What the screen-mode statement does once its operands are read.
void enter_screen_mode(Runtime&, int16_t mode);

// The colour and palette statements act as in this fixed mode: the screen
// mode, or in pixel mode the class of its adapter.
int16_t colour_class(const Runtime&);

}  // namespace vex::graphics
