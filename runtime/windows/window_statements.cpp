// Numbered windows: open over a saved screen area, select (origin, text area,
// cursor and screen bounds), close putting the saved area back, and the
// text-area statement.
#include <algorithm>

#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/windows/text_cells.h"
#include "runtime/windows/ui_graphics.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {
namespace {

constexpr uint16_t kErrWindowNumber = 1049;
constexpr uint16_t kErrWindowNotOpen = 1051;
// The whole 80x25 screen with a one-cell margin all round, 2 bytes a cell.
constexpr size_t kTextSaveBytes = 81 * 26 * 2;

constexpr uint16_t kErrWindowMemory = 1050;

// The smallest count of `cell` that reaches `pixels`.
int16_t cells_reaching(int pixels, int cell) {
    cell = std::max(cell, 1);
    int c = pixels / cell;
    while (c * cell < pixels) ++c;
    return static_cast<int16_t>(c);
}

void set_attribute(Runtime& rt, int16_t f, int16_t b) {
    console::DisplayState& d = rt.console.display;
    d.text_attribute = console::attribute_from_colours(d.screen_mode, f, b);
}

// The text attribute from the program's own colours.
void restore_program_attribute(Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    set_attribute(rt, static_cast<int16_t>(d.foreground), static_cast<int16_t>(d.background));
}

// Graphics modes: the window's position and size are pixels. Its origin is
// kept in pixels and in the cells that reach it. The text area is kept in
// the unit the character output of the mode counts in: cells relative to
// the cell origin in the cell modes, pixels relative to the pixel origin in
// pixel mode.
void open_graphics_window(Runtime& rt, WindowRecord& rec, int16_t fg, int16_t bg, int l, int t, int w, int h,
                          int outer_left, int outer_top, int outer_width, int outer_height) {
    const console::DisplayState& d = rt.console.display;
    rec.x_origin = static_cast<int16_t>(l);
    rec.y_origin = static_cast<int16_t>(t);
    rec.column_origin = cells_reaching(l, d.cell_width);
    rec.row_origin = cells_reaching(t, d.cell_height);
    if (pixel_mode(rt)) {
        rec.area_top = rec.area_left = 0;
        rec.area_bottom = static_cast<int16_t>(h);
        rec.area_right = static_cast<int16_t>(w);
    } else {
        rec.area_top = rec.area_left = 1;
        rec.area_bottom = static_cast<int16_t>(std::max(h / std::max<int>(d.cell_height, 1), 1));
        rec.area_right = static_cast<int16_t>(std::max(w / std::max<int>(d.cell_width, 1), 1));
        rec.bounds_bottom = rec.area_bottom;
        rec.bounds_right = rec.area_right;
    }

    std::vector<uint8_t> first, second;
    if (!save_halves(rt, outer_left, outer_top, outer_width, outer_height, first, second)) {
        // An earlier save of this number is dropped all the same: the window is closed.
        rec.saved1 = {};
        rec.saved2 = {};
        runtime_error(rt, kErrWindowMemory);
    }
    console::hide_pointer(rt);
    rec.saved1 = std::move(first);
    rec.saved2 = std::move(second);
    platform::graphics::GraphicsLibrary& g = rt.machine.graphics;
    g.set_color(fg);
    solid_fill(rt, bg);
    bar3d(rt, outer_left, outer_top, outer_left + outer_width, outer_top + outer_height);
    console::show_pointer(rt);
}

}  // namespace

void stmt_window_open(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    arg_integer(rt);
    const int16_t fg = arg_integer(rt), bg = arg_integer(rt);
    const int l = arg_integer(rt), t = arg_integer(rt), w = arg_integer(rt), h = arg_integer(rt);
    if (n < 1 || n > 9) runtime_error(rt, kErrWindowNumber);

    WindowRecord& rec = rt.ui.windows[n];
    console::ConsoleState& cs = rt.console;
    rec.cursor_column = cs.cursor_column;
    rec.cursor_row = cs.cursor_row;
    rec.bounds_bottom = static_cast<int16_t>(h);
    rec.bounds_right = static_cast<int16_t>(w);

    // At column or row 1 there is no room for the frame's first edge: the box
    // starts there and is one cell wider or taller on the far side.
    const int outer_left = l > 1 ? l - 1 : l, outer_width = l > 1 ? w + 2 : w + 3;
    const int outer_top = t > 1 ? t - 1 : t, outer_height = t > 1 ? h + 2 : h + 3;

    if (graphics_mode(rt)) {
        open_graphics_window(rt, rec, fg, bg, l, t, w, h, outer_left, outer_top, outer_width, outer_height);
    } else {
        rec.column_origin = static_cast<int16_t>(l - 1);
        rec.row_origin = static_cast<int16_t>(t - 1);
        rec.area_top = 1;
        rec.area_bottom = static_cast<int16_t>(h);
        rec.area_left = 1;
        rec.area_right = static_cast<int16_t>(w);

        std::vector<uint8_t> save(kTextSaveBytes, 0);
        console::hide_pointer(rt);
        read_cell_block(rt, outer_left, outer_top, outer_left + outer_width, outer_top + outer_height, save.data(),
                        save.size());
        rec.saved1 = std::move(save);
        rec.saved2.clear();

        set_attribute(rt, fg, bg);
        // The frame's last row is one above the saved rectangle's last row.
        draw_frame(rt, outer_top - 1, outer_left - 1, outer_top + outer_height - 2, outer_left + outer_width - 1,
                   rt.console.display.text_attribute);
        console::show_pointer(rt);
        restore_program_attribute(rt);
    }

    rec.saved_left = static_cast<int16_t>(outer_left);
    rec.saved_top = static_cast<int16_t>(outer_top);
    rec.saved_width = static_cast<int16_t>(outer_width);
    rec.saved_height = static_cast<int16_t>(outer_height);
}

void stmt_window_close(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    if (n < 1 || n > 9 || n == rt.ui.current) return;
    WindowRecord& rec = rt.ui.windows[n];
    if (!rec.open()) return;
    // The window's controls go first: what they covered comes back with the
    // rest of the saved screen.
    remove_window_controls(rt, n);
    console::hide_pointer(rt);
    if (graphics_mode(rt)) {
        restore_halves(rt, rec.saved_left, rec.saved_top, rec.saved_width, rec.saved1, rec.saved2);
    } else {
        write_cell_block(rt, rec.saved_left, rec.saved_top, rec.saved_left + rec.saved_width,
                         rec.saved_top + rec.saved_height, rec.saved1.data(), rec.saved1.size());
    }
    rec.saved1 = {};
    rec.saved2 = {};
    console::show_pointer(rt);
}

void stmt_window_select(Runtime& rt) {
    const int16_t n = arg_integer(rt);
    WindowsState& ui = rt.ui;
    if (n == ui.current) return;
    // Numbers outside the table are windows that are never open.
    if (n < 0 || n >= kWindowRecords || (n != 0 && !ui.windows[n].open())) runtime_error(rt, kErrWindowNotOpen);

    console::ConsoleState& cs = rt.console;
    console::Origins& o = cs.origins;
    // The text area counts pixels in pixel mode only; the cell modes write
    // text in cells, as text mode does.
    const bool graphics = pixel_mode(rt);
    WindowRecord& out = ui.windows[ui.current];
    out.cursor_column = cs.cursor_column;
    out.cursor_row = cs.cursor_row;
    out.bounds_bottom = static_cast<int16_t>(rt.header.screen_bottom);
    out.bounds_right = static_cast<int16_t>(rt.header.screen_right - (graphics ? o.window_x : o.window_column));
    const int16_t out_rows = graphics ? o.window_y : o.window_row;
    const int16_t out_columns = graphics ? o.window_x : o.window_column;
    out.area_top = static_cast<int16_t>(cs.area_top - out_rows);
    out.area_bottom = static_cast<int16_t>(cs.area_bottom - out_rows);
    out.area_left = static_cast<int16_t>(cs.area_left - out_columns);
    out.area_right = static_cast<int16_t>(cs.area_right - out_columns);

    ui.current = n;
    const WindowRecord& in = ui.windows[n];
    o.window_row = in.row_origin;
    o.window_column = in.column_origin;
    if (graphics_mode(rt)) {
        o.window_x = in.x_origin;
        o.window_y = in.y_origin;
    }
    const int16_t in_rows = graphics ? o.window_y : o.window_row;
    const int16_t in_columns = graphics ? o.window_x : o.window_column;
    cs.area_top = static_cast<int16_t>(in.area_top + in_rows);
    cs.area_bottom = static_cast<int16_t>(in.area_bottom + in_rows);
    cs.area_left = static_cast<int16_t>(in.area_left + in_columns);
    cs.area_right = static_cast<int16_t>(in.area_right + in_columns);

    cs.cursor_column = in.cursor_column;
    cs.cursor_row = in.cursor_row;
    rt.header.screen_bottom = static_cast<uint16_t>(in.bounds_bottom);
    rt.header.screen_right = static_cast<uint16_t>(in.bounds_right + (graphics ? o.window_x : o.window_column));
}

void stmt_text_area(Runtime& rt) {
    int left = arg_integer(rt), top = arg_integer(rt), right = arg_integer(rt), bottom = arg_integer(rt);
    console::ConsoleState& cs = rt.console;
    const console::Origins& o = cs.origins;
    if (cs.display.screen_mode < console::kPixelMode) {
        top += o.menu_lines + o.window_row;
        bottom += o.menu_lines + o.window_row;
        left += o.window_column;
        right += o.window_column;
    } else {
        // Pixel mode keeps the text area in pixels, the unit its character
        // output and the screen-mode statement use.
        top += o.menu_height + o.window_y;
        bottom += o.menu_height + o.window_y;
        left += o.window_x;
        right += o.window_x;
    }
    cs.area_left = static_cast<int16_t>(left);
    cs.area_top = static_cast<int16_t>(top);
    cs.area_right = static_cast<int16_t>(right);
    cs.area_bottom = static_cast<int16_t>(bottom);
}

}  // namespace vex::windows
