// The control table: the button statement, drawing each kind of control,
// marks, removal, and the click check that turns a press on a control into
// a keystroke.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"
#include "runtime/windows/text_cells.h"
#include "runtime/windows/ui_graphics.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {
namespace {

using platform::TextScreen;

constexpr uint16_t kErrNoFreeSlot = 1022;
// The button statement reads its caption into a buffer of 40 bytes.
constexpr size_t kButtonCaptionMax = 39;
// Two presses count as a double click when fewer ticks than this lie between them: 9 do, 10 do
// not. At about 18.2 BIOS ticks a second that is roughly half a second.
constexpr uint32_t kDoubleClickTicks = 10;

// These kinds get no frame, start their caption to the right of the mark, and are the only ones
// control_action sets or clears a mark on.
bool has_mark(int16_t kind) { return kind == kRadioButton || kind == kCheckBox; }

uint16_t attribute(Runtime& rt, int16_t f, int16_t b) {
    return console::attribute_from_colours(rt.console.display.screen_mode, f, b);
}

uint16_t program_attribute(Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    return attribute(rt, static_cast<int16_t>(d.foreground), static_cast<int16_t>(d.background));
}

// The hardware cursor, put back when a control has been drawn.
struct CursorKeeper {
    Runtime& rt;
    int row, column;
    explicit CursorKeeper(Runtime& r)
        : rt(r), row(r.machine.screen.cursor_row()), column(r.machine.screen.cursor_column()) {}
    // Runs at the end of the drawing block, so the cursor is back before the mouse pointer is
    // shown again.
    ~CursorKeeper() { rt.machine.screen.set_cursor(row, column); }
};

// The character of a cell of a control's box in text mode.
uint8_t box_character(const ControlRecord& c, bool frame, int r, int col) {
    if (!frame) return ' ';
    const bool top = r == c.y, bottom = r == c.y + c.height - 1;
    const bool left = col == c.x, right = col == c.x + c.width - 1;
    // A list box carries its arrows, 24 and 25, in the right-hand corners, where other kinds have
    // 191 and 217.
    const bool list = c.kind == kListBox;
    if (c.height == 1) return left ? '[' : right ? ']' : ' ';
    // Two rows leave no room for a bottom edge: the second row has only the side lines, and the
    // caption is written between them.
    if (c.height == 2) {
        if (top) return left ? 218 : right ? (list ? 24 : 191) : 196;
        return left || right ? 179 : ' ';
    }
    if (top) return left ? 218 : right ? (list ? 24 : 191) : 196;
    if (bottom) return left ? 192 : right ? (list ? 25 : 217) : 196;
    return left || right ? 179 : ' ';
}

void draw_text_control(Runtime& rt, const ControlRecord& c, const std::string& caption, uint16_t attr) {
    // The frame needs two columns beside the caption: a width of 10 frames a caption of 8
    // characters but not one of 9.
    const bool frame = c.width - static_cast<int>(caption.size()) >= 2 && !has_mark(c.kind);
    // Only the part of the box on the screen can be written.
    const int first_row = std::max<int>(c.y, 0), last_row = std::min(c.y + c.height - 1, TextScreen::kRows - 1);
    const int first_column = std::max<int>(c.x, 0);
    const int last_column = std::min(c.x + c.width - 1, TextScreen::kColumns - 1);
    for (int r = first_row; r <= last_row; ++r) {
        for (int col = first_column; col <= last_column; ++col) {
            const bool edge = r == c.y || r == c.y + c.height - 1 || col == c.x || col == c.x + c.width - 1;
            // The inside of a group box is left alone, so controls already drawn there stay
            // visible.
            if (c.kind == kGroupBox && !edge) continue;
            // box_character compares with the uncut bounds, so a box that starts at column -2
            // shows no left edge at column 0.
            write_cell(rt, r, col, box_character(c, frame, r, col), attr);
        }
    }
    if (c.kind == kEditField || c.kind == kListBox || c.kind == kGroupBox) return;
    const int row = c.y + c.height / 2;
    // A caption of 6 in a width of 12 at column 10 starts at 10 + 3 = 13. With a mark it starts at
    // c.x + 1, which leaves the cell at c.x to the mark.
    const int column = has_mark(c.kind) ? c.x + 1 : c.x + (c.width - static_cast<int>(caption.size())) / 2;
    write_cells(rt, row, column, caption, attr);
}

void erase_text_rect(Runtime& rt, const ControlRecord& c, uint16_t attr) {
    const int first_row = std::max<int>(c.y, 0), last_row = std::min(c.y + c.height - 1, TextScreen::kRows - 1);
    const int first_column = std::max<int>(c.x, 0);
    const int last_column = std::min(c.x + c.width - 1, TextScreen::kColumns - 1);
    for (int r = first_row; r <= last_row; ++r) {
        for (int col = first_column; col <= last_column; ++col) write_cell(rt, r, col, ' ', attr);
    }
}

// Character codes for text and cell modes: a radio button changes between 4 and the letter o, a
// check box between the letter x and the full block 219.
uint8_t mark_character(int16_t kind, bool set) {
    if (kind == kRadioButton) return set ? 4 : 111;
    return set ? 120 : 219;
}

namespace lib = platform::graphics;

// Graphics modes: the box of a control, its list arrows and its bevel.
void draw_graphics_box(Runtime& rt, const ControlRecord& c, bool frame, int16_t fg) {
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const console::DisplayState& d = rt.console.display;
    const int right = c.x + c.width - 1, bottom = c.y + c.height - 1;
    const int cw = d.cell_width, ch = d.cell_height;
    g.set_color(fg);
    solid_fill(rt, c.background);
    // A group box gets an outline only, since a filled bar would cover the controls inside it.
    if (c.kind == kGroupBox) g.rectangle(c.x, c.y, right, bottom);
    else g.bar(c.x, c.y, right, bottom);
    if (c.kind == kListBox) {
        // The upper arrow button is one cell high at the right edge; its two lines meet at the top
        // middle. The lower button below mirrors it.
        bar3d(rt, right - cw, c.y + 1, right, c.y + ch);
        g.line(right - cw / 2, c.y + 2, right - cw, c.y + ch);
        g.line(right - cw / 2, c.y + 2, right, c.y + ch);
        bar3d(rt, right - cw, bottom - ch, right, bottom);
        g.line(right - cw / 2, bottom - 2, right - cw, bottom - ch);
        g.line(right - cw / 2, bottom - 2, right, bottom - ch);
    }
    // The inner outline needs more than a cell of height within the border: with cells 16 high, a
    // control of 19 gets it and one of 18 does not.
    if (frame && c.height - 2 > ch) {
        g.line(c.x + 1, c.y + 1, c.x + 1, bottom);
        g.line(c.x + 1, bottom, c.x + c.width - 1, bottom);
        g.line(c.x + c.width - 1, bottom, c.x + c.width - 1, c.y + 1);
        g.line(c.x + c.width - 1, c.y + 1, c.x + 1, c.y + 1);
    }
    g.set_color(fg);
}

// Cell modes: the row of the middle of a control, in cells; one lower when
// that row starts above the control.
int middle_cell_row(const Runtime& rt, const ControlRecord& c) {
    const int ch = std::max<int>(rt.console.display.cell_height, 1);
    // With cells 16 high, y = 20 and height 48 give 1 + 3 / 2 = row 2. With height 16 the sum is
    // row 1, whose top at 16 lies above the control, so the row becomes 2.
    int row = c.y / ch + std::max(c.height / ch, 1) / 2;
    if (row * ch < c.y) ++row;
    return row;
}

void draw_graphics_caption(Runtime& rt, const ControlRecord& c, const std::string& caption, int16_t fg, uint16_t attr) {
    console::DisplayState& d = rt.console.display;
    if (pixel_mode(rt)) {
        select_caption_font(rt);
        // Read after the caption font is selected, so the centring goes by that font's cell size.
        const int cw = d.cell_width, ch = d.cell_height;
        // The extra cell moves the text half a cell left of the exact centre: width 100, text 60
        // and cell 8 give (100 - 68) / 2 = 16 instead of 20.
        const int caption_width = rt.machine.graphics.text_width(caption) + cw;
        const int row = c.y + c.height / 2 - ch / 2;
        const int column = has_mark(c.kind) ? c.x + cw : c.x + (c.width - caption_width) / 2;
        write_pixel_text(rt, column, row, caption, fg, c.background);
        // Needed before the return, or the program's own text would go on in the caption font.
        select_program_font(rt);
        return;
    }
    // The width goes from pixels to cells, at least one, because the caption is centred by its
    // count of characters.
    const int x = cell_column(rt, c.x), width = std::max(c.width / std::max<int>(d.cell_width, 1), 1);
    const int row = middle_cell_row(rt, c);
    const int column = has_mark(c.kind) ? x + 1 : x + (width - static_cast<int>(caption.size())) / 2;
    write_cells(rt, row, column, caption, attr);
}

}  // namespace

// Draws the box and caption with the pointer hidden, then the cleared mark in a second pass
// through control_action. The slot must be a valid index; passing kNoFocus draws the control
// unfocused.
void draw_control(Runtime& rt, int slot, int focused_slot) {
    ControlRecord& c = rt.ui.controls.slots[slot];
    console::DisplayState& d = rt.console.display;
    console::hide_pointer(rt);
    {
        CursorKeeper cursor(rt);
        ColourKeeper colours(rt);
        // strnlen stops at the end of the array, so a caption that fills it needs no terminating
        // zero.
        std::string caption(c.caption, strnlen(c.caption, sizeof c.caption));
        int16_t fg = c.foreground;
        if (slot == focused_slot) {
            // Focus changes only the local colour and the local caption copy, so the next draw
            // without focus brings back the control's own look.
            fg = rt.ui.dialog.colours.focus;
            for (char& ch : caption) {
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
        const uint16_t attr = attribute(rt, fg, c.background);
        d.text_attribute = attr;
        d.background = c.background;
        if (c.kind == kHidden) {
            // Nothing drawn, nothing erased.
        } else if (!graphics_mode(rt)) {
            draw_text_control(rt, c, caption, attr);
        } else {
            const bool frame = c.width - static_cast<int>(caption.size()) >= 2 && !has_mark(c.kind);
            draw_graphics_box(rt, c, frame, fg);
            if (c.kind != kEditField && c.kind != kListBox && c.kind != kGroupBox) {
                draw_graphics_caption(rt, c, caption, fg, attr);
            }
        }
    }
    // Has to follow the block above: program_attribute reads d.background, which holds the
    // control's colour while the drawing runs.
    d.text_attribute = program_attribute(rt);
    rt.console.wrap = console::kWrapNone;
    console::show_pointer(rt);
    if (has_mark(c.kind)) {
        // A redraw always shows the cleared mark; the mark value is kept.
        const int16_t mark = c.mark;
        // This call writes 0 to c.mark, hence the copy taken before it and put back after.
        control_action(rt, slot, kActionClearMark);
        c.mark = mark;
    }
}

namespace {

// Pixel mode: the mark drawn in the control cell at the control's left,
// in the middle of its height.
void draw_pixel_mark(Runtime& rt, const ControlRecord& c, bool set) {
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const console::DisplayState& d = rt.console.display;
    const int w = d.control_cell_width, h = d.control_cell_height;
    // Centres the mark in the height: y = 100, height 20 and a mark cell of 8 give 100 + 10 - 4 =
    // 106.
    const int x = c.x, y = c.y + c.height / 2 - h / 2;
    const int cx = x + w / 2, cy = y + h / 2;
    // The mark may change the drawing colour, so the one found here is put back at the end.
    const int kept = g.color();
    if (c.kind == kRadioButton) {
        if (set) {
            g.ellipse(cx, cy, 0, 360, 2, 2);
            g.ellipse(cx, cy, 0, 360, 1, 1);
            g.put_pixel(cx, cy, c.foreground);
        } else {
            // Clearing paints the two inner rings in the background colour, then draws the outer
            // ring of radius 3 in the foreground.
            g.set_color(c.background);
            g.ellipse(cx, cy, 0, 360, 2, 2);
            g.ellipse(cx, cy, 0, 360, 1, 1);
            g.put_pixel(cx, cy, c.foreground);
            g.set_color(c.foreground);
            g.ellipse(cx, cy, 0, 360, 3, 3);
        }
    } else if (set) {
        g.rectangle(x, y, x + w, y + h);
        g.line(x, y, x + w, y + h);
        g.line(x, y + h, x + w, y);
    } else {
        g.set_color(c.background);
        // The vertical lines wipe the old cross up to column x + w - 1; the outline drawn next
        // covers the last column, x + w.
        for (int col = x; col < x + w; ++col) g.line(col, y, col, y + h);
        g.set_color(c.foreground);
        g.rectangle(x, y, x + w, y + h);
    }
    g.set_color(kept);
}

}  // namespace

// Removal works on a control of any kind, mark changes only on radio buttons and check boxes. Any
// action other than removing or setting clears the mark.
void control_action(Runtime& rt, int slot, uint8_t action) {
    ControlsState& cs = rt.ui.controls;
    ControlRecord& c = cs.slots[slot];
    // A free slot keeps the id it had: removing it again would erase whatever
    // the screen now shows there and count the control out twice.
    if (c.kind == kFree) return;
    if (action == kActionRemove) {
        // A hidden control was never drawn, so nothing is erased, but its slot is still freed and
        // counted out below.
        if (c.kind != kHidden) {
            console::hide_pointer(rt);
            {
                CursorKeeper cursor(rt);
                if (graphics_mode(rt)) {
                    lib::GraphicsLibrary& g = rt.machine.graphics;
                    const console::DisplayState& d = rt.console.display;
                    // Erasing uses the program's background, not the control's, so the place
                    // blends in with the program's screen.
                    solid_fill(rt, static_cast<int>(d.background));
                    g.bar(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1);
                    g.set_color(static_cast<int>(d.foreground));
                } else {
                    erase_text_rect(rt, c, program_attribute(rt));
                }
            }
            console::show_pointer(rt);
        }
        c.kind = kFree;
        // Balances the increment in stmt_button. The count must stay exact, because
        // control_click_check ends its search after that many used slots.
        --cs.in_use;
        return;
    }
    if (!has_mark(c.kind)) return;
    const bool set = action == kActionSetMark;
    console::hide_pointer(rt);
    {
        CursorKeeper cursor(rt);
        const uint8_t mark = mark_character(c.kind, set);
        const uint16_t attr = attribute(rt, c.foreground, c.background);
        if (pixel_mode(rt)) {
            draw_pixel_mark(rt, c, set);
        } else if (graphics_mode(rt)) {
            // The same row as the caption's in draw_graphics_caption, so mark and text stand side
            // by side.
            write_cell(rt, middle_cell_row(rt, c), cell_column(rt, c.x), mark, attr);
        } else {
            write_cell(rt, c.y, c.x, mark, attr);
        }
    }
    console::show_pointer(rt);
    c.mark = set ? 1 : 0;
}

void stmt_button(Runtime& rt) {
    ControlsState& cs = rt.ui.controls;
    int slot = -1;
    // Takes the lowest free slot; -1 is kept when the table is full and turned into an error after
    // the arguments are read.
    for (int s = 0; s < kControlSlots && slot < 0; ++s) {
        if (cs.slots[s].kind == kFree) slot = s;
    }
    StrBuf caption;
    arg_string(rt, caption);
    const int16_t id = arg_integer(rt);
    // Read and dropped: the value has to be taken so that the arguments after it are read in their
    // right places.
    arg_integer(rt);
    const int16_t kind = arg_integer(rt);
    arg_integer(rt);
    // Declarators are evaluated from left to right, so x is read before y. As arguments of one
    // function call the order would not be fixed.
    int x = arg_integer(rt), y = arg_integer(rt);
    const int16_t width = arg_integer(rt), height = arg_integer(rt);
    int16_t fg = arg_integer(rt), bg = arg_integer(rt);
    if (slot < 0) runtime_error(rt, kErrNoFreeSlot);

    ControlRecord& c = cs.slots[slot];
    const std::string_view text = caption.view();
    const size_t n =
        std::min(text.find('\0') == std::string_view::npos ? text.size() : text.find('\0'), kButtonCaptionMax);
    // Clears the rest of an earlier caption in this slot. The new one ends at its first zero byte
    // or after 39 characters, so 45 characters keep 39.
    std::memset(c.caption, 0, sizeof c.caption);
    std::memcpy(c.caption, text.data(), n);
    c.id = id;
    c.kind = kind;

    const console::ConsoleState& con = rt.console;
    const console::Origins& o = con.origins;
    const int16_t mode = con.display.screen_mode;
    const bool cell_mode = mode != console::kTextMode && mode < console::kPixelMode;
    // The program's position is relative to its window. Text mode adds columns and rows, the other
    // modes add pixels, and both then take off the screen's own start: 5 + 10 - 1 = 14 for a
    // window offset of 10 and a screen_left of 1.
    if (mode == console::kTextMode) {
        x += o.window_column;
        y += o.menu_lines + o.window_row;
    } else {
        x += o.window_x;
        y += o.menu_height + o.window_y;
    }
    x -= rt.header.screen_left;
    y -= rt.header.screen_top;
    if (cell_mode) {
        ++x;
        ++y;
    }
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
    c.width = width;
    c.height = height;
    // Equal colours would make the caption unreadable, so they select the reversed pair.
    if (fg == bg) {
        // The program's colours, reversed.
        fg = static_cast<int16_t>(con.display.background);
        bg = static_cast<int16_t>(con.display.foreground);
    }
    c.foreground = fg;
    c.background = bg;
    c.mark = 0;
    // Ties the control to the current window, by which remove_window_controls finds it.
    c.window = rt.ui.current;
    draw_control(rt, slot, kNoFocus);
    ++cs.in_use;
}

namespace {

// Acts on the first slot holding the id and then stops; an id that no slot holds changes nothing.
void control_statement(Runtime& rt, uint8_t action) {
    const int16_t id = arg_integer(rt);
    const auto& slots = rt.ui.controls.slots;
    for (int s = 0; s < kControlSlots; ++s) {
        if (slots[s].id == id) {
            control_action(rt, s, action);
            return;
        }
    }
}

}  // namespace

void stmt_control_remove(Runtime& rt) { control_statement(rt, kActionRemove); }
void stmt_control_mark(Runtime& rt) { control_statement(rt, kActionSetMark); }
void stmt_control_unmark(Runtime& rt) { control_statement(rt, kActionClearMark); }

void remove_window_controls(Runtime& rt, int16_t window) {
    for (int s = 0; s < kControlSlots; ++s) {
        const ControlRecord& c = rt.ui.controls.slots[s];
        // A freed slot keeps its old window number, so the number alone does not show that a
        // control is there.
        if (c.kind != kFree && c.window == window) control_action(rt, s, kActionRemove);
    }
}

void remove_all_controls(Runtime& rt) {
    if (rt.ui.controls.in_use <= 0) return;
    for (int s = 0; s < kControlSlots; ++s) {
        if (rt.ui.controls.slots[s].kind != kFree) control_action(rt, s, kActionRemove);
    }
}

// Returns the keystroke for a new press of the left button on a control, or 0. A press is reported
// once, however long the button is held; a reset lets a button still held count as a new press.
uint16_t control_click_check(Runtime& rt, bool reset) {
    ControlsState& cs = rt.ui.controls;
    ClickState& click = cs.click;
    if (reset) {
        click.press_reported = false;
        return 0;
    }
    click.double_click = false;
    if (rt.console.mouse_present != 1 || cs.in_use <= 0) return 0;
    const platform::MouseDriver::State st = rt.machine.mouse.state();
    if ((st.buttons & 1) == 0) {
        // A double click needs this release between its two presses.
        click.released = true;
        click.press_reported = false;
        return 0;
    }
    if (click.press_reported) return 0;
    click.press_reported = true;
    const uint32_t now = rt.machine.clock.ticks();
    // pressed_before keeps the first press of all from being measured against a tick that was
    // never recorded.
    if (click.released && click.pressed_before && now - click.last_press_tick < kDoubleClickTicks) {
        click.double_click = true;
    }
    // Recorded before the hit test, so a press beside the controls can also be the first half of a
    // double click.
    click.released = false;
    click.pressed_before = true;
    click.last_press_tick = now;

    int mx = st.x, my = st.y;
    if (rt.console.display.screen_mode == console::kTextMode) {
        // Text-mode controls are placed in cells, so the mouse position is converted: x = 83 with
        // cells 8 wide is column 10. The other modes compare pixels.
        mx /= std::max<int>(rt.console.display.cell_width, 1);
        my /= std::max<int>(rt.console.display.cell_height, 1);
    }
    const auto ux = static_cast<uint16_t>(mx), uy = static_cast<uint16_t>(my);
    int seen = 0;
    for (int s = 0; s < kControlSlots && seen < cs.in_use; ++s) {
        const ControlRecord& c = cs.slots[s];
        if (c.kind == kFree) continue;
        ++seen;
        // A group box is counted but never hit, so a press inside it reaches the controls it
        // surrounds.
        if (c.kind == kGroupBox) continue;
        const auto left = static_cast<uint16_t>(c.x), top = static_cast<uint16_t>(c.y);
        const auto right = static_cast<uint16_t>(c.x + c.width), bottom = static_cast<uint16_t>(c.y + c.height);
        // The far edges are outside: x = 10 and width 5 take columns 10 to 14. Where controls
        // overlap, the lowest slot wins.
        if (left <= ux && ux < right && top <= uy && uy < bottom) {
            if (c.id < 1000) return static_cast<uint16_t>(c.id);
            // Ids from 1000 up put their remainder in the high byte, with a zero low byte: 1059
            // gives 59 * 256 = 15104.
            return static_cast<uint16_t>((c.id - 1000) << 8);
        }
    }
    return 0;
}

bool control_has_id(Runtime& rt, uint16_t id) {
    for (const ControlRecord& c : rt.ui.controls.slots) {
        // Freed slots keep their ids, hence the test of the kind. The cast makes a negative id
        // comparable: -1 matches 65535.
        if (c.kind != kFree && static_cast<uint16_t>(c.id) == id) return true;
    }
    return false;
}

}  // namespace vex::windows
