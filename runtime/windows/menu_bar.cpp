// The menu bar: up to six drop-down menus on the top row, their items, the
// menu-bar key, and the menu loop that the key reads run when the key comes
// or a title is clicked.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/console/keyboard.h"
#include "runtime/core/dispatcher.h"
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

// Key words hold the scan code in the high byte and the character in the low one: Esc is scan 0x01
// with character 0x1B, Enter scan 0x1C with 0x0D.
constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyEnter = 0x1C0D;
// Bare scan codes. run_menu compares them only once it knows that the key has no character, so a
// keypad digit with the same scan code does not move the highlight.
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;

// Stores `text` without its & characters, up to 19 characters; returns the length stored.
int16_t store_without_ampersands(std::string_view text, char (&out)[20]) {
    // At most 19 of the 20 bytes are filled, so the zeroing also leaves a terminating NUL. "&File"
    // is stored as "File" and gives 4; a dropped & does not count towards the 19.
    std::memset(out, 0, sizeof out);
    int16_t n = 0;
    for (const char c : text) {
        if (c == '\0' || n == 19) break;
        if (c != '&') out[n++] = c;
    }
    return n;
}

// The view points into `item` itself (or at the literal), so it must not outlive the item. strnlen
// keeps the read inside the array.
std::string_view item_text(const MenuItem& item) {
    // A separator's text is empty; its three dashes follow the NUL.
    if (item.separator) return "---";
    return {item.text, strnlen(item.text, sizeof item.text)};
}

uint16_t menu_attribute(Runtime& rt, int16_t f, int16_t b) {
    return console::attribute_from_colours(rt.console.display.screen_mode, f, b);
}

namespace lib = platform::graphics;

constexpr uint16_t kErrMenuMemory = 527;

// For text mode, where `shift` is counted in cells. In the graphics modes it is counted in pixels
// and pixel_box_left applies. Both are right only after the drop-down has been opened, which sets
// the shift.
int box_left(const Menu& m) { return m.title_column - m.shift; }

// Graphics modes: the cell size the drop-down is laid out with, and the
// width of a title column on the bar (pixel mode: the default font's).
int cell_w(const Runtime& rt) { return std::max<int>(rt.console.display.cell_width, 1); }
int cell_h(const Runtime& rt) { return std::max<int>(rt.console.display.cell_height, 1); }
// Titles keep the width of font 0 in pixel mode because run_menu selects the caption font there,
// which changes the cell width while the bar is already drawn.
int title_w(const Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    return pixel_mode(rt) ? std::max<int>(d.fonts[0].width, 1) : cell_w(rt);
}
// Pixel left of the drop-down of menu m, the shift applied.
int pixel_box_left(const Runtime& rt, const Menu& m) { return m.title_column * cell_w(rt) - m.shift; }
// Where an item's text goes: centred on its row. (A quarter cell higher, the
// first item's glyphs would reach above the drop-down onto the bar, outside
// the saved image, and stay there when the menu closes.)
int item_text_y(const Runtime& rt, int k) { return (k + 1) * cell_h(rt) + cell_h(rt) / 2; }

// Emptying the image marks the drop-down as closed: close_dropdown tests for that, so a second
// close puts nothing back.
void close_graphics_dropdown(Runtime& rt) {
    MenuBarState& mb = rt.ui.menu;
    console::hide_pointer(rt);
    rt.machine.graphics.put_image(mb.save_left, mb.save_top, mb.image.data(), mb.image.size(), lib::kCopyPut);
    mb.image = {};
    console::show_pointer(rt);
}

// Saves the pixels under the drop-down, then draws it over them. Position and size come from the
// title column that the bar drawing stored and from the cell size in force now, so in pixel mode
// the caption font must already be selected.
void open_graphics_dropdown(Runtime& rt, int index) {
    MenuBarState& mb = rt.ui.menu;
    Menu& m = mb.menus[index];
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const int cw = cell_w(rt), ch = cell_h(rt);
    const int screen_width = rt.console.display.screen_width;
    const int full_right = (m.title_column + m.item_width) * cw + 2 * cw;
    // Moves a box that would run past the right edge back onto the screen. With title column 60,
    // item width 20, cells 8 wide and a screen of 640, full_right is 656, the shift 656 - 639 =
    // 17, and the box spans 463 to 639.
    m.shift = static_cast<int16_t>(full_right > screen_width ? full_right - (screen_width - 1) : 0);
    const int left = pixel_box_left(rt, m), right = full_right - m.shift;
    // Rows 1 to item count + 1 as in text mode, each a cell high: the last
    // row under the items holds the bottom edge.
    const int top = ch, bottom = (m.item_count + 2) * ch - 1;

    // Hidden before the pixels are read, so that the pointer is not saved as background and put
    // back later at an old place.
    console::hide_pointer(rt);
    mb.image = {};
    const size_t size = g.image_size(left, top, right, bottom);
    // One image cannot hold the area. The pointer is shown again before the error is raised, and
    // the image is still empty, so a later close has nothing to restore.
    if (size > 0xFFFE) {
        console::show_pointer(rt);
        runtime_error(rt, kErrMenuMemory);
    }
    mb.image.assign(size, 0);
    g.get_image(left, top, right, bottom, mb.image.data(), mb.image.size());
    mb.save_left = left;
    mb.save_top = top;

    const int kept = g.color();
    solid_fill(rt, mb.background);
    g.bar(left, top, right, bottom);
    g.set_color(mb.text);
    // Left, bottom and right edges, one pixel inside the box. There is no top edge because the
    // drop-down hangs directly from the bar.
    g.line(left + 1, top, left + 1, bottom - 1);
    g.line(left + 1, bottom - 1, right - 1, bottom - 1);
    g.line(right - 1, bottom - 1, right - 1, top);
    for (int k = 0; k < m.item_count; ++k) {
        const MenuItem& item = m.items[k];
        g.set_color(item.disabled ? mb.disabled_text : mb.text);
        g.out_text_xy(left + cw, item_text_y(rt, k), item_text(item));
    }
    g.set_color(kept);
    console::show_pointer(rt);
}

// Which of the two stores is filled decides what is restored, not the current mode, so calling
// this with nothing open is harmless. The cells come back in the order open_dropdown pushed them,
// row by row; both loops must stay alike.
void close_dropdown(Runtime& rt) {
    MenuBarState& mb = rt.ui.menu;
    if (!mb.image.empty()) close_graphics_dropdown(rt);
    if (mb.save.empty()) return;
    console::hide_pointer(rt);
    const platform::Cell* in = mb.save.data();
    for (int r = mb.save_top; r <= mb.save_bottom; ++r) {
        for (int c = mb.save_left; c <= mb.save_right; ++c) rt.machine.screen.set_cell(r, c, *in++);
    }
    mb.save = {};
    console::show_pointer(rt);
}

void open_dropdown(Runtime& rt, int index) {
    if (graphics_mode(rt)) {
        open_graphics_dropdown(rt, index);
        return;
    }
    MenuBarState& mb = rt.ui.menu;
    Menu& m = mb.menus[index];
    const int x = m.title_column, width = m.item_width;
    const int right_column = rt.console.area_right;
    // With the title at column 70, item width 12 and the area ending at 80, 84 > 80 gives a shift
    // of 85 - 80 = 5, so the box covers the 0-based columns 65 to 78.
    m.shift = static_cast<int16_t>(x + width + 2 > right_column ? x + width + 3 - right_column : 0);
    const int left = box_left(m), right = left + width + 1, top = 1, bottom = m.item_count + 1;

    console::hide_pointer(rt);
    // The save covers the part of the box on the screen, however large the box.
    mb.save = {};
    mb.save_top = std::max(top, 0);
    mb.save_bottom = std::min(bottom, TextScreen::kRows - 1);
    mb.save_left = std::max(left, 0);
    mb.save_right = std::min(right, TextScreen::kColumns - 1);
    if (mb.save_top <= mb.save_bottom && mb.save_left <= mb.save_right) {
        for (int r = mb.save_top; r <= mb.save_bottom; ++r) {
            for (int c = mb.save_left; c <= mb.save_right; ++c) mb.save.push_back(rt.machine.screen.cell(r, c));
        }
    }

    // The frame takes the display's text attribute, which run_menu sets to the menu colours before
    // it opens a drop-down. The items get their own attribute below.
    const uint16_t attr = rt.console.display.text_attribute;
    for (int r = mb.save_top; r <= mb.save_bottom; ++r) {
        for (int c = mb.save_left; c <= mb.save_right; ++c) {
            uint8_t ch = ' ';
            // Code page 437 line characters: two lower corners, the bottom edge and the sides. The
            // tests use the unclipped edges, so a box cut off by the screen shows no edge at the
            // cut.
            if (r == bottom) ch = c == left ? 192 : c == right ? 217 : 196;
            else if (c == left || c == right) ch = 179;
            write_cell(rt, r, c, ch, attr);
        }
    }
    for (int k = 0; k < m.item_count; ++k) {
        const MenuItem& item = m.items[k];
        const uint16_t item_attr = menu_attribute(rt, item.disabled ? mb.disabled_text : mb.text, mb.background);
        write_cells(rt, k + 1, left + 1, item_text(item), item_attr);
    }
    console::show_pointer(rt);
}

// Redraws item `n` of the open menu with text and background colours swapped, or back to normal.
// An index outside the menu or a disabled item is ignored, so run_menu may start at item 0 even
// when the menu is empty.
void highlight(Runtime& rt, int index, int n, bool on) {
    const MenuBarState& mb = rt.ui.menu;
    const Menu& m = mb.menus[index];
    if (n < 0 || n >= m.item_count || m.items[n].disabled) return;
    const uint16_t attr =
        on ? menu_attribute(rt, mb.background, mb.text) : menu_attribute(rt, mb.text, mb.background);
    console::hide_pointer(rt);
    if (graphics_mode(rt)) {
        lib::GraphicsLibrary& g = rt.machine.graphics;
        const int cw = cell_w(rt), ch = cell_h(rt);
        const int fg = on ? mb.background : mb.text, bg = on ? mb.text : mb.background;
        const int left = pixel_box_left(rt, m);
        const int kept = g.color();
        solid_fill(rt, bg);
        g.bar(left + cw, (n + 1) * ch, (m.title_column + m.item_width) * cw - m.shift, (n + 2) * ch);
        g.set_color(fg);
        // The same position as in open_graphics_dropdown, so the new glyphs fall exactly on the
        // old ones.
        g.out_text_xy(left + cw, item_text_y(rt, n), item_text(m.items[n]));
        g.set_color(kept);
        console::show_pointer(rt);
        return;
    }
    // Uses the stored text, not item_text: a separator's text starts with NUL, so nothing is
    // written and its dashes keep their normal colours.
    write_cells(rt, n + 1, box_left(m) + 1, {m.items[n].text, strnlen(m.items[n].text, 20)}, attr);
    console::show_pointer(rt);
}

// `menu` and `item` have a meaning only when `result` is 1. A press on a title gives item 0.
struct Hit {
    int result = 0;  // 1 a title or an item, -1 a press elsewhere, 0 nothing new
    int menu = 0;
    int item = 0;
};

// Polls the left button and reports each press once, at the first call that sees it down. Titles
// are tested before items; pass -1 as `open_menu` when no drop-down is open and only titles can be
// hit.
Hit hit_test(Runtime& rt, int open_menu) {
    MenuBarState& mb = rt.ui.menu;
    if (rt.console.mouse_present != 1 || !mb.active) return {};
    const platform::MouseDriver::State st = rt.machine.mouse.state();
    if ((st.buttons & 1) == 0) {
        mb.press_reported = false;
        return {};
    }
    if (mb.press_reported) return {};
    // Stays set until a call finds the button up. Without it, the press that opened a menu from
    // its title would be read again in run_menu and choose the first item while the button is
    // still held.
    mb.press_reported = true;
    int x = st.x, y = st.y;
    // Text mode counts cells; graphics modes pixels, with titles and items
    // scaled by their column width and row height.
    const bool graphics = graphics_mode(rt);
    if (!graphics) {
        x /= std::max<int>(rt.console.display.cell_width, 1);
        y /= std::max<int>(rt.console.display.cell_height, 1);
    }
    // In text mode the factors are 1, so the same comparisons serve cells and pixels.
    const int tw = graphics ? title_w(rt) : 1, cw = graphics ? cell_w(rt) : 1, ch = graphics ? cell_h(rt) : 1;
    const bool on_bar = graphics ? y < ch : y == 0;
    for (int i = 0; i < mb.menu_count; ++i) {
        const Menu& m = mb.menus[i];
        // The right end is inclusive and takes in the gap after the title: a title of length 4 at
        // column 0 answers to columns 0 to 4, and the next one starts at 5.
        if (on_bar && m.title_column * tw <= x && x <= (m.title_column + m.title_length) * tw) return {1, i, 0};
    }
    if (open_menu >= 0) {
        const Menu& m = mb.menus[open_menu];
        const int left = graphics ? pixel_box_left(rt, m) : box_left(m);
        for (int k = 0; k < m.item_count; ++k) {
            // Item k lies on row k + 1, under the bar. The row test is half open, so a y belongs
            // to one item at most; the bottom edge row belongs to none and counts as a press
            // elsewhere.
            if (y >= (k + 1) * ch && y < (k + 2) * ch && x >= left && x <= left + m.item_width * cw) {
                return {1, open_menu, k};
            }
        }
    }
    return {-1, 0, 0};
}

// Says where the arrow keys may stop. Item 0 is highlighted on opening without this test, so a
// separator in first place can still be chosen and then delivers 0.
bool selectable(const MenuItem& item) { return !item.disabled && !(item.separator && item.text[0] == 0); }

// Nothing came: the front end waits for host keys and mouse events.
void wait_for_host(Runtime& rt) {
    platform::Machine& m = rt.machine;
    // Flushed before the wait, so that pending mirror output is not held back while nothing
    // happens.
    m.mirror.flush();
    if (!m.front_end || !m.front_end->wait_for_input(m)) console::end_without_input(rt);
}

}  // namespace

namespace {

// Besides drawing, this stores each title's column, on which hit_test and the drop-downs depend.
// It also moves the program's cursor and text area off the bar.
void draw_graphics_bar(Runtime& rt) {
    MenuBarState& mb = rt.ui.menu;
    console::ConsoleState& cs = rt.console;
    const console::DisplayState& d = cs.display;
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const int ch = cell_h(rt), width = d.screen_width;
    const int kept = g.color();
    g.set_color(mb.text);
    solid_fill(rt, mb.background);
    g.bar(0, 0, width, ch - 1);
    const uint16_t attr = menu_attribute(rt, mb.text, mb.background);
    // Read before the titles are drawn, since write_cells moves the hardware cursor and
    // write_pixel_text the graphics position.
    const int row = rt.machine.screen.cursor_row(), column = rt.machine.screen.cursor_column();
    const int x = g.get_x(), y = g.get_y();
    int at = 0;
    for (int i = 0; i < mb.menu_count; ++i) {
        Menu& m = mb.menus[i];
        m.title_column = static_cast<int16_t>(at);
        const std::string_view title(m.title, static_cast<size_t>(m.title_length));
        if (pixel_mode(rt)) write_pixel_text(rt, at * title_w(rt), 0, title, mb.text, mb.background);
        else write_cells(rt, 0, at, title, attr);
        // One empty column separates titles: "File" at 0 puts the next title at 5.
        at += m.title_length + 1;
    }
    // The program's colour goes back before the two border lines, so these are drawn in it and not
    // in the menu's text colour.
    g.set_color(kept);
    g.line(0, 0, width, 0);
    g.line(0, ch - 1, width, ch - 1);
    if (pixel_mode(rt)) {
        // The graphics position is pixel mode's cursor: below the bar.
        g.move_to(x, std::max(y, ch));
        if (cs.cursor_row < ch) cs.cursor_row = static_cast<int16_t>(ch);
        if (cs.area_top < ch) cs.area_top = static_cast<int16_t>(ch);
    } else {
        rt.machine.screen.set_cursor(row == 0 ? 1 : row, column);
        if (cs.area_top == 1) cs.area_top = 2;
    }
}

}  // namespace

void draw_menu_bar(Runtime& rt) {
    MenuBarState& mb = rt.ui.menu;
    if (!mb.active) return;
    if (graphics_mode(rt)) {
        MirrorPause pause(rt);
        console::hide_pointer(rt);
        draw_graphics_bar(rt);
        console::show_pointer(rt);
        return;
    }
    console::DisplayState& d = rt.console.display;
    TextScreen& screen = rt.machine.screen;
    console::hide_pointer(rt);
    const uint16_t kept_attribute = d.text_attribute;
    const int row = screen.cursor_row(), column = screen.cursor_column();
    const uint16_t attr = menu_attribute(rt, mb.text, mb.background);
    for (int c = 0; c < TextScreen::kColumns; ++c) write_cell(rt, 0, c, ' ', attr);
    int at = 0;
    for (int i = 0; i < mb.menu_count; ++i) {
        Menu& m = mb.menus[i];
        m.title_column = static_cast<int16_t>(at);
        write_cells(rt, 0, at, {m.title, static_cast<size_t>(m.title_length)}, attr);
        at += m.title_length + 1;
    }
    d.text_attribute = kept_attribute;
    // A cursor on the bar's row goes to the row below, so that the program's next output does not
    // overwrite the titles. The text area likewise starts at its second row at the earliest.
    screen.set_cursor(row == 0 ? 1 : row, column);
    if (rt.console.area_top == 1) rt.console.area_top = 2;
    console::show_pointer(rt);
}

// Resets all menus to defaults, then reads the arguments in their fixed order: one title per menu,
// four settings, one string that is not used. All are read even when every title is empty, which
// leaves the bar switched off.
void stmt_menu_bar(Runtime& rt) {
    MenuBarState& mb = rt.ui.menu;
    console::Origins& o = rt.console.origins;
    mb.allocated = true;
    mb.background = 7;
    mb.text = 4;
    mb.disabled_text = 1;
    // In the form is_menu_key builds: 1000 plus the scan code for a key without a character, here
    // scan 68, F10.
    mb.key_code = 1068;
    mb.active = false;
    o.menu_lines = 0;
    o.menu_height = 0;
    for (Menu& m : mb.menus) {
        m.item_count = m.item_width = m.title_column = 0;
        // stmt_menu_item does not write this flag, so one left set here would disable whatever
        // item next takes the slot.
        for (MenuItem& item : m.items) item.disabled = 0;
    }
    mb.menu_count = 0;
    bool any = false;
    for (Menu& m : mb.menus) {
        StrBuf title;
        arg_string(rt, title);
        m.title_length = store_without_ampersands(title.view(), m.title);
        if (title.len != 0) {
            any = true;
            ++mb.menu_count;
        }
    }
    int16_t* settings[] = {&mb.background, &mb.text, &mb.disabled_text, &mb.key_code};
    for (int16_t* s : settings) {
        const int16_t v = arg_integer(rt);
        if (v != kOmitted) *s = v;
    }
    StrBuf unused;
    arg_string(rt, unused);
    if (!any) return;
    mb.active = true;
    o.menu_lines = 1;
    o.menu_height = rt.console.display.cell_height;
    draw_menu_bar(rt);
}

void stmt_menu_item(Runtime& rt) {
    const int16_t number = arg_integer(rt);
    StrBuf text;
    arg_string(rt, text);
    const int16_t id = arg_integer(rt);
    MenuBarState& mb = rt.ui.menu;
    // Before the first menu-bar statement there are no menus to add to.
    if (!mb.allocated || number < 1 || number > kMenus) return;
    Menu& m = mb.menus[number - 1];
    if (m.item_count >= kMenuItems) return;
    MenuItem& item = m.items[m.item_count++];
    if (text.len == 0) {
        std::memset(item.text, 0, sizeof item.text);
        // The leading NUL makes the text empty for selectable and for the text-mode highlight.
        std::memcpy(item.text + 1, "---", 3);
        item.separator = 1;
        item.id = 0;  // chosen, a separator delivers nothing
        return;
    }
    // The width counts the whole argument, & characters and anything beyond the 19 stored
    // included: "&Open" counts 5 though 4 characters are kept. The cap keeps the value within
    // int16_t.
    m.item_width = std::max<int16_t>(m.item_width, static_cast<int16_t>(std::min<uint32_t>(text.len, 32767)));
    store_without_ampersands(text.view(), item.text);
    item.separator = 0;
    item.id = id;
}

namespace {

void set_item_state(Runtime& rt, uint8_t disabled) {
    const int16_t id = arg_integer(rt);
    MenuBarState& mb = rt.ui.menu;
    if (!mb.active) return;
    for (int i = 0; i < mb.menu_count; ++i) {
        Menu& m = mb.menus[i];
        for (int k = 0; k < m.item_count; ++k) {
            // The search does not stop at the first match: all items that share the id change
            // together. The new state shows when the drop-down is next opened.
            if (m.items[k].id == id) m.items[k].disabled = disabled;
        }
    }
}

}  // namespace

void stmt_menu_disable(Runtime& rt) { set_item_state(rt, 1); }
void stmt_menu_enable(Runtime& rt) { set_item_state(rt, 0); }

// Key 0x4400 has character 0 and scan 68, giving 1068, the default. A key that has a character is
// compared by its bare scan code.
bool is_menu_key(Runtime& rt, uint16_t k) {
    const MenuBarState& mb = rt.ui.menu;
    if (!mb.active || k == 0) return false;
    const uint8_t ch = platform::key_char(k), scan = platform::key_scan(k);
    const int code = ch == 0 ? scan + 1000 : scan;
    return code == mb.key_code;
}

// A press off the titles also gives -1, and it is used up: later calls do not report it again
// until the button has been released.
int menu_title_hit(Runtime& rt) {
    const Hit hit = hit_test(rt, -1);
    return hit.result == 1 ? hit.menu : -1;
}

// Runs the menu until an item is chosen or the menu is left, and returns the key word to deliver,
// 0 for none. Everything the drawing disturbs (cursor, graphics position, colours, font) is saved
// first and put back at the end.
uint16_t run_menu(Runtime& rt, int first) {
    MenuBarState& mb = rt.ui.menu;
    if (!mb.active || mb.menu_count <= 0) return 0;
    console::DisplayState& d = rt.console.display;
    TextScreen& screen = rt.machine.screen;
    MirrorPause pause(rt);
    const int cursor_row = screen.cursor_row(), cursor_column = screen.cursor_column();
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const int graphics_x = g.get_x(), graphics_y = g.get_y(), drawing_colour = g.color();
    // Must come before open_dropdown, because it sets the cell size the drop-down is laid out
    // with.
    if (pixel_mode(rt)) select_caption_font(rt);
    const int16_t text_column = rt.console.cursor_column, text_row = rt.console.cursor_row;
    const uint16_t kept_attribute = d.text_attribute;
    d.text_attribute = menu_attribute(rt, mb.text, mb.background);

    // An index out of range opens the nearest menu, so -1 opens the first.
    int b = std::clamp(first, 0, mb.menu_count - 1);
    int n = 0;
    open_dropdown(rt, b);
    uint16_t result = 0;
    for (;;) {
        highlight(rt, b, n, true);
        uint16_t key = 0;
        int chosen = n;
        bool switched = false;
        // Keys come before the mouse, and the host is waited for only when neither brought
        // anything.
        while (key == 0) {
            poll_machine(rt);
            key = console::key_read(rt);
            if (key != 0) break;
            const Hit hit = hit_test(rt, b);
            if (hit.result == 1 && hit.menu == b) {
                // A press on the open menu's own title counts as one on its first item.
                if (!mb.menus[b].items[hit.item].disabled) {
                    chosen = hit.item;
                    key = kKeyEnter;
                }
            } else if (hit.result == 1) {
                highlight(rt, b, n, false);
                close_dropdown(rt);
                d.text_attribute = menu_attribute(rt, mb.text, mb.background);
                b = hit.menu;
                n = 0;
                open_dropdown(rt, b);
                switched = true;
                break;
            } else if (hit.result == -1) {
                // A press outside the menu leaves it as Esc does, with result 0.
                key = kKeyEsc;
            } else {
                wait_for_host(rt);
            }
        }
        // The old drop-down is already closed and no key has come, so the key handling below is
        // skipped and the new menu's first item gets its highlight.
        if (switched) continue;
        highlight(rt, b, n, false);
        if (key == kKeyEsc) break;
        if (key == kKeyEnter) {
            // A disabled item cannot be chosen, not even as the first one highlighted.
            if (mb.menus[b].items[chosen].disabled) continue;
            const int16_t id = mb.menus[b].items[chosen].id;
            // Ids from 1000 up stand for keys without a character: 1059 gives 59 * 256 = 0x3B00.
            // An id below 1000 is delivered as it is, so 65 gives 65.
            result = id < 1000 ? static_cast<uint16_t>(id) : static_cast<uint16_t>((id - 1000) * 256);
            break;
        }
        if (platform::key_char(key) != 0) continue;
        const Menu& m = mb.menus[b];
        const uint8_t scan = platform::key_scan(key);
        if (scan == kScanDown) {
            // Skips disabled items and separators. When none is left in this direction the
            // highlight stays where it is; it does not wrap round, and neither do the menus at
            // either end of the bar.
            for (int k = n + 1; k < m.item_count; ++k) {
                if (selectable(m.items[k])) {
                    n = k;
                    break;
                }
            }
        } else if (scan == kScanUp) {
            for (int k = n - 1; k >= 0; --k) {
                if (selectable(m.items[k])) {
                    n = k;
                    break;
                }
            }
        } else if ((scan == kScanRight && b + 1 < mb.menu_count) || (scan == kScanLeft && b > 0)) {
            close_dropdown(rt);
            b += scan == kScanRight ? 1 : -1;
            n = 0;
            open_dropdown(rt, b);
        }
    }
    d.text_attribute = kept_attribute;
    close_dropdown(rt);
    if (pixel_mode(rt)) select_program_font(rt);
    if (graphics_mode(rt)) {
        g.set_color(drawing_colour);
        g.move_to(graphics_x, graphics_y);
    }
    // Each cell written moved the hardware cursor, so it goes back only after the last drawing.
    screen.set_cursor(cursor_row, cursor_column);
    rt.console.cursor_column = text_column;
    rt.console.cursor_row = text_row;
    return result;
}

}  // namespace vex::windows
