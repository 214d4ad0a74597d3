// The dialog engine: template lines become items in the control table, the
// box is drawn over a saved screen, and the modal loop moves the focus and
// acts on keys and clicks until a button ends it.
#include <algorithm>
#include <cstring>

#include "runtime/console/character_writer.h"
#include "runtime/console/colours.h"
#include "runtime/console/cursor_mouse.h"
#include "runtime/console/keyboard.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/windows/dialog_engine.h"
#include "runtime/windows/dialog_template.h"
#include "runtime/windows/text_cells.h"
#include "runtime/windows/ui_graphics.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {
namespace {

using platform::key_char;
using platform::key_scan;
using platform::TextScreen;

// Control ids are item ids plus this base, and the loop adds the same base to the scan code of a
// key without a character. A key with scan code 59 therefore acts on the item with id 59. The two
// arrow constants below are 1000 + 80 and 1000 + 72.
constexpr int16_t kControlIdBase = 1000;
constexpr uint16_t kClickKey = 10013;
constexpr int kKeyDown = 1080, kKeyUp = 1072;

uint16_t attribute(Runtime& rt, int16_t f, int16_t b) {
    return console::attribute_from_colours(rt.console.display.screen_mode, f, b);
}

// The kinds that can hold the focus. The loop steps through the items until this is true, so it
// first checks that at least one item qualifies.
bool focusable(int16_t kind) {
    return kind == kItemButton || kind == kItemRadio || kind == kItemCheck || kind == kItemEdit || kind == kItemList;
}

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

// Nothing came: the front end waits for host keys and mouse events.
void wait_for_host(Runtime& rt) {
    platform::Machine& m = rt.machine;
    // Flushed before the wait, so that what the dialog has drawn is passed on before the program
    // stops for input.
    m.mirror.flush();
    if (!m.front_end || !m.front_end->wait_for_input(m)) console::end_without_input(rt);
}

namespace lib = platform::graphics;

// At least 1, because the callers divide by the cell size.
int cell_w(const Runtime& rt) { return std::max<int>(rt.console.display.cell_width, 1); }
int cell_h(const Runtime& rt) { return std::max<int>(rt.console.display.cell_height, 1); }

// Where a field's text goes: the screen row in text mode, the cell row of
// the control's middle in the cell modes, the pixel y in pixel mode (an edit
// field's text half a cell lower).
int field_row(const Runtime& rt, const ControlRecord& c, bool edit) {
    // In the cell modes the result is rounded so that the row does not start above the control.
    // With cells 8 high, y = 20 and height 8, the first guess is row 2, which starts at 16, so row
    // 3 is used; height 30 gives row 3 directly.
    if (!graphics_mode(rt)) return c.height > 1 ? c.y + 1 : c.y;
    if (pixel_mode(rt)) return edit ? c.y + cell_h(rt) / 2 : c.y;
    const int ch = cell_h(rt);
    int row = c.y / ch + std::max(c.height / ch, 1) / 2;
    if (row * ch < c.y) ++row;
    return row;
}

// The cells a field shows: width - 2 (at least 1), counted in cells.
int field_cells(const Runtime& rt, const ControlRecord& c) {
    // A control 80 pixels wide with cells of 8 has 10 cells and shows 8 characters; a control 10
    // columns wide in text mode shows 8 as well.
    const int width = graphics_mode(rt) ? c.width / cell_w(rt) : c.width;
    return std::max(width - 2, 1);
}

// The field's cells one right of x cleared, then at most as many characters
// of the text from `first` on, in the control's colours.
void field_text(Runtime& rt, int row, const ControlRecord& c, std::string_view text, size_t first = 0) {
    // A start at or past the end of the text gives an empty view, so the field is then just
    // cleared.
    const int n = field_cells(rt, c);
    const std::string_view shown =
        first < text.size() ? text.substr(first, static_cast<size_t>(n)) : std::string_view();
    if (pixel_mode(rt)) {
        lib::GraphicsLibrary& g = rt.machine.graphics;
        const int cw = cell_w(rt), left = c.x + cw;
        solid_fill(rt, c.background);
        // The bar's right and bottom edges belong to it, hence the -1. It clears the full field
        // width, so a shorter text leaves nothing of a longer one behind.
        g.bar(left, row, left + n * cw - 1, row + cell_h(rt) - 1);
        write_pixel_text(rt, left, row, shown, c.foreground, c.background);
        return;
    }
    const int column = (graphics_mode(rt) ? cell_column(rt, c.x) : c.x) + 1;
    const uint16_t attr = attribute(rt, c.foreground, c.background);
    // Blanks go in first for the same reason as the bar in pixel mode: the text written afterwards
    // may be shorter than the one on the screen.
    for (int k = 0; k < n; ++k) write_cell(rt, row, column + k, ' ', attr);
    write_cells(rt, row, column, shown, attr);
}

// Graphics modes: the field editor's cursor, the character cell under it
// drawn inverted while a key is awaited and put back afterwards.
class CellCursor {
public:
    // Saves the cell's image, then draws it back inverted. If the image cannot be taken, the
    // buffer is emptied and neither the constructor nor the destructor draws anything.
    CellCursor(Runtime& rt, int x, int y) : g_(rt.machine.graphics), x_(x), y_(y) {
        const int right = x + cell_w(rt) - 1, bottom = y + cell_h(rt) - 1;
        image_.assign(g_.image_size(x, y, right, bottom), 0);
        if (g_.get_image(x, y, right, bottom, image_.data(), image_.size()) == 0) image_.clear();
        if (!image_.empty()) g_.put_image(x, y, image_.data(), image_.size(), lib::kNotPut);
    }
    ~CellCursor() {
        if (!image_.empty()) g_.put_image(x_, y_, image_.data(), image_.size(), lib::kCopyPut);
    }
    // A copy would put the saved cell back a second time, possibly over newer text.
    CellCursor(const CellCursor&) = delete;
    CellCursor& operator=(const CellCursor&) = delete;

private:
    lib::GraphicsLibrary& g_;
    int x_, y_;
    std::vector<uint8_t> image_;
};

// Works on the state in the runtime through references; the item count, the focus and the end flag
// are its own. One index i names the same item in the control slots, the item table and the texts,
// so the three must be filled together. The accessors do not check the index: callers keep it
// below count.
struct Dialog {
    Runtime& rt;
    DialogState& d;
    ControlsState& controls;
    int count = 0;  // items made
    int focus = kNoFocus;
    // Ends the modal loop. Buttons, Enter in an edit field and an accepted double click on the
    // file list set it; a refused accept_check can clear it again after Enter.
    bool done = false;

    explicit Dialog(Runtime& r) : rt(r), d(r.ui.dialog), controls(r.ui.controls) {}

    ControlRecord& control(int i) { return controls.slots[i]; }
    DialogItem& item(int i) { return d.items[i]; }

    void build_item(int p, const TemplateLine& line, int x0, int y0);
    int dialog_width = 0;  // the rectangle's width as the program gave it
    void regroup_radios();
    void draw_item(int i, int& f);
    void redraw(int i) {
        int f = focus;
        draw_item(i, f);
    }
    void activate(int16_t id);
    void press_item(int p);
    void list_key(int i, int k);
    void list_mouse(int i);
    void list_mouse_pixels(int i, int column, int row);
    void repeat_held_press();
    void run_editor(int i, uint16_t& ended);
    void loop();
};

// Fills the three records of item p from one template line: first the kind, role and colours, then
// the rectangle, then the caption or text. p must be below kDialogItems, and x0, y0 is the screen
// origin the line's coordinates count from. Colours are copied at this moment, so a later colours
// line does not change an item already built.
void Dialog::build_item(int p, const TemplateLine& line, int x0, int y0) {
    DialogItem& it = item(p);
    ControlRecord& c = control(p);
    ItemText& t = d.texts[p];
    const DialogColours& col = d.colours;
    c = ControlRecord{};
    c.foreground = col.control_foreground;
    c.background = col.control_background;
    t = ItemText{};
    const int16_t id = line.numbers[4];
    // Id, both group ends, state and kind, in the order of the struct. An unknown kind name keeps
    // kItemNone from here, and a radio button starts as a group of one.
    it = DialogItem{id, id, id, 0, kItemNone};

    // The size given here is the list's fixed capacity: add_list_entry refuses what does not fit
    // and does not grow the buffer. All zeros is an empty list.
    auto list = [&](size_t bytes) {
        it.kind = kItemList;
        c.kind = kListBox;
        c.background = col.background;
        t.list.assign(bytes, 0);
    };
    switch (line.kind) {
    case TemplateKind::Colours: return;
    case TemplateKind::PushButton:
        it.kind = kItemButton;
        c.kind = kPushButton;
        break;
    case TemplateKind::DefaultButton:
        it.kind = kItemButton;
        c.kind = kPushButton;
        // The last line of a kind that carries a role holds it. An id of 0 means no role, so such
        // an item needs another id to play its part.
        d.roles.default_button = id;
        break;
    case TemplateKind::StaticText:
        it.kind = kItemStatic;
        if (pixel_mode(rt)) c.background = col.background;
        break;
    case TemplateKind::Icon:
        it.kind = kItemStatic;
        c.kind = kIcon;
        c.foreground = static_cast<int16_t>(c.foreground + 16);
        if (pixel_mode(rt)) c.background = col.background;
        break;
    case TemplateKind::FilePath:
        it.kind = kItemStatic;
        d.roles.file_path = id;
        break;
    case TemplateKind::FileList:
        list(8192);
        d.roles.file_list = id;
        break;
    case TemplateKind::DirectoryList:
        list(4096);
        d.roles.directory_list = id;
        break;
    case TemplateKind::DriveList:
        list(256);
        d.roles.drive_list = id;
        break;
    case TemplateKind::EditField:
        it.kind = kItemEdit;
        c.kind = kEditField;
        c.background = col.background;
        break;
    case TemplateKind::FileName:
        it.kind = kItemEdit;
        c.kind = kEditField;
        c.background = col.background;
        d.roles.file_name = id;
        d.roles.save = line.save;
        break;
    case TemplateKind::RadioButton:
        it.kind = kItemRadio;
        c.kind = kRadioButton;
        c.background = col.mark_background;
        break;
    case TemplateKind::GroupBox:
        it.kind = kItemGroup;
        c.kind = kGroupBox;
        c.background = col.mark_background;
        break;
    case TemplateKind::CheckBox:
        it.kind = kItemCheck;
        c.kind = kCheckBox;
        c.background = col.mark_background;
        break;
    case TemplateKind::Unknown: break;
    }

    int x = line.numbers[0], y = line.numbers[1];
    int w = line.numbers[2], h = line.numbers[3];
    if (rt.console.display.screen_mode == console::kTextMode) {
        // Kept on the screen: nothing starts past the bounds, nothing reaches past them.
        const int right = rt.header.screen_right, bottom = rt.header.screen_bottom;
        // The start is corrected before the size, so a cut size comes out at 0 or more. With the
        // right bound at 80 and x0 = 10, an item at x = 60 with width 20 would reach 90 and is cut
        // to width 10.
        if (x + x0 > right) x = right - x0;
        if (y + y0 > bottom) y = bottom - y0;
        if (x + x0 + w > right) w = right - (x + x0);
        if (y + y0 + h > bottom) h = bottom - (y + y0);
    } else if (x + x0 + w > x0 + dialog_width) {
        // Graphics modes cut the width only: nothing reaches past the box.
        w = x0 + dialog_width - (x + x0);
    }
    // The sums are made in int and narrowed only here, so the comparisons above work on unwrapped
    // values.
    c.x = static_cast<int16_t>(x + x0);
    c.y = static_cast<int16_t>(y + y0);
    c.width = static_cast<int16_t>(w);
    c.height = static_cast<int16_t>(h);
    c.id = static_cast<int16_t>(id + kControlIdBase);

    std::string caption;
    switch (line.kind) {
    case TemplateKind::FileName:
        // The name is kept twice with different limits: the item shows up to 80 characters, while
        // the file dialog's buffer takes up to 95 of the same template text.
        t.text = cut(line.text, kItemTextMax);
        d.file_name = cut(line.text, kFileBufferMax);
        break;
    case TemplateKind::FilePath:
        t.text = cut(line.text, kItemTextMax);
        d.directory = cut(line.text, kFileBufferMax);
        break;
    case TemplateKind::FileList: {
        std::string pattern;
        // The attribute goes straight into the dialog state; the pattern takes a detour through a
        // local to be cut to its buffer.
        template_pattern(line.text, pattern, d.list_attribute);
        d.pattern = cut(pattern, kFileBufferMax);
        break;
    }
    case TemplateKind::EditField: t.text = cut(line.text, kItemTextMax); break;
    case TemplateKind::RadioButton:
    case TemplateKind::CheckBox:
        caption = " " + template_caption(line.text);
        it.state = template_initial_state(line.text) ? 1 : 0;
        break;
    default: caption = template_caption(line.text); break;
    }
    // The last byte of the caption buffer is not written; longer captions are cut. draw_item still
    // bounds its reading with strnlen.
    const size_t n = std::min(caption.size(), sizeof c.caption - 1);
    std::memcpy(c.caption, caption.data(), n);
}

// Widens each radio button's range of ids one step at a time while another radio button has the
// neighbouring id. Ids 10, 11, 12 and 20 give the groups 10 to 12 and 20 alone, wherever the lines
// stand in the template. It covers all items again after each new one, because a new id can join
// two groups: 11 added to 10 and 12 makes one.
void Dialog::regroup_radios() {
    auto radio_with = [&](int id) {
        for (int i = 0; i < count; ++i) {
            if (item(i).kind == kItemRadio && item(i).id == id) return true;
        }
        return false;
    };
    for (int i = 0; i < count; ++i) {
        DialogItem& it = item(i);
        if (it.kind != kItemRadio) continue;
        // Kept in int with limits at both ends, so the step past an id cannot overflow and the
        // results fit 16 bits again.
        int first = it.id, last = it.id;
        while (first > -32768 && radio_with(first - 1)) --first;
        while (last < 32767 && radio_with(last + 1)) ++last;
        it.group_first = static_cast<int16_t>(first);
        it.group_last = static_cast<int16_t>(last);
    }
}

// f is the index of the item that holds the focus, passed in and out. While it is kNoFocus, the
// first button, radio button, check box or edit field drawn takes it. Lists do not claim it here;
// in a dialog that has nothing else, the loop finds the list by itself. Callers that want an item
// plain pass another index.
void Dialog::draw_item(int i, int& f) {
    ControlRecord& c = control(i);
    const DialogItem& it = item(i);
    switch (it.kind) {
    case kItemButton:
    case kItemRadio:
    case kItemCheck:
        if (f == kNoFocus) f = i;
        draw_control(rt, i, f);
        // The mark is applied after the control is drawn, so a redraw for a change of focus keeps
        // it.
        if (c.mark == 1) control_action(rt, i, kActionSetMark);
        break;
    case kItemEdit:
        if (f == kNoFocus) f = i;
        draw_control(rt, i, f);
        // Drawn from its first character, whatever part of the text the editor had scrolled to.
        field_text(rt, field_row(rt, c, true), c, d.texts[i].text);
        break;
    case kItemList:
        draw_control(rt, i, f);
        draw_list_rows(rt, i);
        break;
    case kItemGroup: {
        draw_control(rt, i, f);
        // The length is bounded by the buffer, so a caption without a NUL does not run into the
        // fields after it.
        const std::string_view caption(c.caption, strnlen(c.caption, sizeof c.caption));
        const int length = static_cast<int>(caption.size());
        if (pixel_mode(rt)) {
            // The title is centred in whole cells: with x = 100, width 80, cells of 8 and 5
            // letters this gives 100 + 40 - 16 + 1 = 125.
            const int cw = cell_w(rt);
            write_pixel_text(rt, c.x + (c.width / cw / 2) * cw - (length / 2) * cw + 1, c.y + 2, caption, c.foreground,
                             c.background);
        } else if (graphics_mode(rt)) {
            const int column = cell_column(rt, c.x) + c.width / cell_w(rt) / 2 - length / 2 + 1;
            write_cells(rt, cell_row_up(rt, c.y), column, caption, attribute(rt, c.foreground, c.background));
        } else {
            // With x = 10, width 20 and 6 letters the title starts at 10 + 10 - 3 + 1 = 18.
            const int column = c.x + c.width / 2 - length / 2 + 1;
            write_cells(rt, c.y, column, caption, attribute(rt, c.foreground, c.background));
        }
        break;
    }
    case kItemStatic: {
        // The file path is shown from the item text, which write_item_text can change while the
        // dialog runs; other static items show the caption fixed at build time.
        const bool path = d.roles.file_path != 0 && it.id == d.roles.file_path;
        const std::string_view text = path ? std::string_view(d.texts[i].text)
                                           : std::string_view(c.caption, strnlen(c.caption, sizeof c.caption));
        const int row = field_row(rt, c, false);
        field_text(rt, row, c, text);
        if (c.kind == kIcon && graphics_mode(rt)) {
            const console::DisplayState& ds = rt.console.display;
            // field_row gives a pixel row in pixel mode but a cell row in the cell modes, while
            // the ellipse needs pixels in both.
            const int text_y = pixel_mode(rt) ? row : row * cell_h(rt);
            lib::GraphicsLibrary& g = rt.machine.graphics;
            const int kept = g.color();
            g.set_color(c.foreground);
            g.ellipse(c.x + ds.control_cell_width, text_y + ds.control_cell_height / 2, 0, 360, ds.control_cell_height,
                      ds.control_cell_height);
            g.set_color(kept);
        }
        break;
    }
    default: break;
    }
}

// The item with this id is activated: a radio button is set alone in its
// group, a check box toggles, anything else is pressed.
void Dialog::activate(int16_t id) {
    if (d.roles.default_button != 0 && id == d.roles.default_button) {
        // The default button is left to accept_check and does not reach the search below, so its
        // state is not set here.
        accept_check(rt);
        return;
    }
    for (int i = 0; i < count && i < kDialogItems - 1; ++i) {
        DialogItem& it = item(i);
        // An item with id 0 ends the search, so items meant to be activated have to stand before
        // it. After a match the search goes on: items that share an id are all activated.
        if (it.id == 0) break;
        if (it.id != id) continue;
        if (it.kind == kItemRadio) {
            // The whole range is cleared first, the chosen button included, and that one is set
            // afterwards; the other order would wipe it. In a group of 10 to 12, activating 11
            // clears all three and then sets 11. A different item whose id falls in the range
            // loses its state too.
            for (int j = 0; j < count; ++j) {
                DialogItem& other = item(j);
                if (other.id >= it.group_first && other.id <= it.group_last) {
                    if (other.kind == kItemRadio || other.kind == kItemCheck) control_action(rt, j, kActionClearMark);
                    other.state = 0;
                }
            }
            control_action(rt, i, kActionSetMark);
            it.state = 1;
        } else if (it.kind == kItemCheck) {
            const bool set = it.state != 0;
            control_action(rt, i, set ? kActionClearMark : kActionSetMark);
            it.state = set ? 0 : 1;
        } else {
            // An edit field or a plain button records here that it was used; the dialog-item
            // function reports it for the button as 1.
            it.state = 1;
        }
    }
}

// Moves the selection by one entry and scrolls just enough to keep it visible. The loop passes
// only the Down and Up codes, and anything but Down is treated as Up. An empty list has nothing to
// select and is left alone.
void Dialog::list_key(int i, int k) {
    ItemText& t = d.texts[i];
    if (t.count <= 0) return;
    if (k == kKeyDown) {
        // kNoSelection is a large number, not a negative one, so it is tested before any
        // arithmetic. Down then starts at the top visible entry, and otherwise stops at the last
        // one.
        t.selection =
            t.selection == kNoSelection ? t.top : static_cast<int16_t>(std::min<int>(t.selection + 1, t.count - 1));
        // With 5 rows, top 0 and entry 4 selected, Down selects 5 and top becomes 1.
        if (t.rows > 0 && t.selection >= t.top + t.rows) ++t.top;
    } else {
        t.selection = t.selection == kNoSelection ? 0 : static_cast<int16_t>(std::max(t.selection - 1, 0));
        if (t.selection < t.top) t.top = t.selection;
    }
    draw_list_rows(rt, i);
}

// A press held on a list's arrow is reported again, so the list goes on
// scrolling until it is released. Not while keys wait: the press is read
// before them, and the host, which would bring the release, is polled only
// once they are read.
void Dialog::repeat_held_press() {
    if (!rt.machine.keyboard.waiting()) control_click_check(rt, true);
}

// A click on a focused list: its arrows scroll it, a row selects its entry.
void Dialog::list_mouse(int i) {
    ItemText& t = d.texts[i];
    const ControlRecord& c = control(i);
    const console::DisplayState& ds = rt.console.display;
    // The position is read now, so it is where the mouse stands when the list is handled.
    const platform::MouseDriver::State st = rt.machine.mouse.state();
    if (graphics_mode(rt)) {
        list_mouse_pixels(i, st.x, st.y);
        return;
    }
    // Cells counted from 1, as the mouse-position functions give them.
    const int row = st.y / std::max<int>(ds.cell_height, 1) + 1;
    const int column = st.x / std::max<int>(ds.cell_width, 1) + 1;
    const int f0 = t.first_row, rows = t.rows;
    const bool arrow_column = column >= c.x + c.width - 2;
    if (t.selection == kNoSelection) t.selection = 0;
    if (row <= f0 && arrow_column) {
        // Scrolling drops the selection before the list is drawn and handed to
        // take_over_selection.
        t.selection = kNoSelection;
        if (t.top > 0) --t.top;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        repeat_held_press();
    } else if (row > f0 + rows && arrow_column) {
        // The down arrow is drawn on the bottom edge, below the last row.
        t.selection = kNoSelection;
        // Stops when the last entry stands on the last row: 12 entries in 5 rows scroll no further
        // than top = 7.
        if (t.top + rows < t.count) ++t.top;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        repeat_held_press();
    } else if (row > f0 && row <= f0 + rows) {
        // With first_row = 6, row 8 is the second visible row; with top = 3 that is 8 - 6 - 1 + 3
        // = entry 4.
        const int entry = row - f0 - 1 + t.top;
        // An entry past the last one selects nothing.
        if (entry < t.count) t.selection = static_cast<int16_t>(entry);
        else if (t.selection >= t.count) t.selection = kNoSelection;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        // A double click on the file list closes the dialog only if accept_check agrees; otherwise
        // the loop goes on.
        if (item(i).id == d.roles.file_list && controls.click.double_click && accept_check(rt)) done = true;
    }
}

// Graphics modes: the mouse in pixels; rows are a cell high, the arrows a
// cell wide at the right edge.
void Dialog::list_mouse_pixels(int i, int column, int row) {
    // Same steps as in cells, but first_row is now a pixel y and each row is r pixels high, as
    // draw_list_rows left them.
    ItemText& t = d.texts[i];
    const ControlRecord& c = control(i);
    const int r = cell_h(rt), cw = cell_w(rt);
    const int f0 = t.first_row, rows = t.rows;
    const bool arrow_column = column >= c.x + c.width - cw - 1;
    if (t.selection == kNoSelection) t.selection = 0;
    if (row <= f0 && arrow_column) {
        t.selection = kNoSelection;
        if (t.top > 0) --t.top;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        repeat_held_press();
    } else if (row >= f0 + (rows - 1) * r && arrow_column) {
        // In graphics modes the down arrow shares the height of the last row. With first_row = 40,
        // 5 rows and cells of 8 it starts at y = 72, and it is tested before the rows, so a press
        // there scrolls and does not select.
        t.selection = kNoSelection;
        if (t.top + rows < t.count) ++t.top;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        repeat_held_press();
    } else if (row > f0 && row < f0 + rows * r) {
        // With first_row = 40, cells of 8 and top = 3, a click at y = 60 gives 20 / 8 = 2, so
        // entry 5.
        const int entry = (row - f0) / r + t.top;
        if (entry < t.count) t.selection = static_cast<int16_t>(entry);
        else if (t.selection >= t.count) t.selection = kNoSelection;
        draw_list_rows(rt, i);
        take_over_selection(rt, i);
        if (item(i).id == d.roles.file_list && controls.click.double_click && accept_check(rt)) done = true;
    }
}

// The field editor over an edit field's text; returns how it ended:
// 13 Enter, 9 Tab or the click key.
void Dialog::run_editor(int i, uint16_t& ended) {
    // Edits the item's text in place, so each key takes effect at once and leaving by Tab or a
    // click keeps what was typed. index is the position in the text, first the leftmost character
    // shown and cell the cursor's place in the field. While the field has visible cells, index
    // equals first + cell, and each branch below must keep that.
    ControlRecord& c = control(i);
    std::string& text = d.texts[i].text;
    const bool graphics = graphics_mode(rt);
    const int n = graphics ? std::max(c.width / cell_w(rt) - 2, 0) : std::max(c.width - 2, 0);
    const int row = field_row(rt, c, true);
    size_t index = 0, first = 0;
    int cell = 0;
    TextScreen& screen = rt.machine.screen;
    for (;;) {
        uint16_t key = 0;
        if (!graphics) {
            // The cursor is moved only when the row is on the screen, and its column is held
            // within 0 to 79, because a field may reach past the edge.
            if (row >= 0 && row < screen.rows()) screen.set_cursor(row, std::clamp(c.x + 1 + cell, 0, 79));
            key = console::editor_key_wait(rt);
        } else {
            const int cw = cell_w(rt);
            // The cell modes round x down to its cell column first, so the cursor lands on the
            // cell that field_text writes.
            const int x = pixel_mode(rt) ? c.x + cw + cell * cw : (cell_column(rt, c.x) + 1 + cell) * cw;
            const int y = pixel_mode(rt) ? row : row * cell_h(rt);
            // Lives just for the key wait. It must be gone before field_text draws, or its
            // destructor would put the old cell over the new text.
            CellCursor cursor(rt, x, y);
            key = console::editor_key_wait(rt);
        }
        if (key == kClickKey) {
            // A double click counts as Enter, so it ends the dialog the same way.
            ended = controls.click.double_click ? 13 : kClickKey;
            return;
        }
        const uint8_t ch = key_char(key);
        if (ch == 13 || ch == 9) {
            ended = ch;
            return;
        }
        // Follows a step back of index: the cursor moves left, or at the left edge the text
        // scrolls right by one. Either way first + cell drops by 1.
        auto back = [&] {
            if (cell > 0) --cell;
            else if (first > 0) --first;
        };
        if (ch == 0) {
            switch (key_scan(key)) {
            case 75:  // left arrow
                if (index > 0) {
                    --index;
                    back();
                }
                break;
            case 77:  // right arrow: at the end a space is typed
                if (index < text.size()) {
                    ++index;
                    ++cell;
                } else if (text.size() < kItemTextMax) {
                    text.insert(index++, 1, ' ');
                    ++cell;
                }
                break;
            case 83:  // Delete
                if (index < text.size()) text.erase(index, 1);
                break;
            default: break;
            }
        } else if (ch == 8) {
            if (index > 0) {
                // Backspace takes the character before the cursor, so index steps back first and
                // then names the one to erase.
                --index;
                if (index < text.size()) {
                    text.erase(index, 1);
                    back();
                }
            }
        } else if (text.size() < kItemTextMax) {
            // Characters are inserted, not written over, and are dropped once the text is full.
            text.insert(index++, 1, static_cast<char>(ch));
            ++cell;
        }
        index = std::min(index, kItemTextMax);
        // With 8 visible cells, the eighth character typed brings cell to 8; first becomes 1 and
        // cell 7, which still adds up to index 8.
        if (n > 0 && cell >= n) {
            ++first;
            --cell;
        }
        if (n == 0) cell = 0;
        console::hide_pointer(rt);
        field_text(rt, row, c, text, first);
        console::show_pointer(rt);
    }
}

// A push button, static text or icon pressed.
void Dialog::press_item(int p) {
    // The press is recorded by activate in the item's state, where the program can find which
    // button closed the box. A default button goes through accept_check instead.
    control(p).mark = 1;
    activate(item(p).id);
    if (d.roles.default_button != 0 && item(p).id == d.roles.default_button) accept_check(rt);
    done = true;
}

// Each pass settles the focus, redraws the items it left and reached, reads one key from the field
// editor or the keyboard, and turns it into the id of the control to act on. f is the item wanted
// next and focus the one drawn with the focus; they differ after Tab until the next pass evens
// them out. count must be above 0, because f indexes an item and is taken modulo count; run_dialog
// sees to that.
void Dialog::loop() {
    const bool text_mode = rt.console.display.screen_mode == console::kTextMode;
    int f = focus == kNoFocus ? 0 : focus;
    bool any_focusable = false;
    // Without this test the search for the next focusable item below would not end in a dialog
    // made of static items.
    for (int i = 0; i < count; ++i) any_focusable = any_focusable || focusable(item(i).kind);
    while (!done) {
        // A held press on a list's arrow repeats without a wait: the host
        // must still be polled for the release to be seen. Keys that wait
        // come first, as in the key reads.
        if (!rt.machine.keyboard.waiting()) poll_machine(rt);
        if (any_focusable) {
            while (!focusable(item(f).kind)) f = (f + 1) % count;
            // Tab moves the index on by itself: the item drawn with the focus
            // is the one to draw plain again.
            if (f != focus) {
                // Both draws name f as the holder, so the old item comes out plain and the new one
                // with the focus.
                int holder = f;
                if (focus != kNoFocus) draw_item(focus, holder);
                draw_item(f, holder);
            }
        }
        focus = f;
        console::show_pointer(rt);
        uint16_t key = 0;
        if (any_focusable && item(f).kind == kItemEdit) {
            // The text cursor is visible just while a field is edited.
            if (text_mode) console::set_cursor_visibility(rt, 1);
            uint16_t ended = 0;
            run_editor(f, ended);
            // Enter ends the dialog for now; if there is a default button, accept_check has the
            // last word a few lines on and may keep the box open.
            if (ended == 13) done = true;
            activate(item(f).id);
            // The editor has already consumed the Tab, so a Tab key is made up here for the focus
            // step below. After Enter or a click the next key is fetched, and it may be 0.
            key = ended == 9 ? static_cast<uint16_t>(0x0F09) : console::next_key(rt);
            if (done && d.roles.default_button != 0 && !accept_check(rt)) done = false;
            if (text_mode) console::set_cursor_visibility(rt, 0);
        } else {
            key = console::next_key(rt);
            if (key == 0) {
                // No key yet: the wait comes before the next pass, so the loop does not spin while
                // idle.
                wait_for_host(rt);
                continue;
            }
        }
        console::hide_pointer(rt);
        if (key == 0) continue;
        const uint8_t ch = key_char(key);
        if (!any_focusable) {
            // Nothing can take the focus: Enter or Esc closes the box.
            if (ch == 13 || ch == 27) done = true;
        }
        const bool list_focused = any_focusable && item(f).kind == kItemList;
        if (list_focused && ch == 13) {
            // Enter on a list takes over the selected entry and leaves the dialog open.
            take_over_selection(rt, f);
            continue;
        }
        if (ch == 9) {
            // Only the index moves; the next pass skips items that cannot take the focus and
            // redraws. After the last item it wraps to the first.
            f = (f + 1) % count;
            continue;
        }
        // Keys without a character become 1000 plus their scan code and so share the range of the
        // control ids; characters keep their own value.
        int k = ch == 0 ? kControlIdBase + key_scan(key) : ch;
        if (list_focused && (k == kKeyDown || k == kKeyUp)) {
            list_key(f, k);
            // The arrow is used up; left as 1080 or 1072 it would also act on an item with id 80
            // or 72.
            k = 0;
        }
        // Space and Enter act on the focused item by standing in for its control id, so they take
        // the same path as any other way of reaching it.
        if ((k == 32 || k == 13) && any_focusable) k = control(f).id;
        // The search does not stop at a match, so controls that share an id are handled one after
        // another, in table order.
        for (int p = 0; p < count && k != 0; ++p) {
            if (control(p).id != k) continue;
            const int16_t kind = item(p).kind;
            if (kind == kItemRadio || kind == kItemCheck) {
                const int old = f;
                f = p;
                // The holder is already p when the old item is drawn, so that one loses the focus
                // on the screen. Setting focus at the end spares the next pass a second redraw.
                int holder = f;
                draw_item(old, holder);
                activate(item(p).id);
                draw_item(p, holder);
                focus = f;
            } else if (kind == kItemList) {
                const int old = f;
                f = p;
                int holder = f;
                draw_item(old, holder);
                focus = f;
                // The mouse position decides what happens in the list; focus is set before, since
                // the call may already end the dialog.
                list_mouse(p);
            } else if (kind == kItemEdit) {
                const int old = f;
                f = p;
                int holder = f;
                draw_item(old, holder);
                focus = f;
                // A single click just moves the focus, and the next pass starts the editor on this
                // field.
                if (controls.click.double_click) done = true;
            } else if (kind == kItemButton || kind == kItemStatic) {
                // Static items end the dialog as buttons do when their control id comes in.
                press_item(p);
            }
        }
    }
}

// What a dialog changes and puts back when it ends.
struct Kept {
    uint16_t attribute;
    int cursor_row, cursor_column;
    bool menu_active;
    uint16_t cursor_visible;
    // A full copy, because dialog items occupy the same slots, from 0 up, as the program's own
    // controls.
    std::array<ControlRecord, kControlSlots> slots;
    int16_t in_use;
};

}  // namespace

// The scan runs to the end so that the last match wins, whereas activate acts on each match. It
// relies on item_count, which run_dialog sets once the whole template is built.
int item_with_id(Runtime& rt, int16_t id) {
    const DialogState& d = rt.ui.dialog;
    int found = -1;
    for (int i = 0; i < std::min<int>(d.item_count, kDialogItems - 1); ++i) {
        if (d.items[i].id == id) found = i;
    }
    return found;
}

// An empty result can mean an empty text or an id that no item has.
std::string read_item_text(Runtime& rt, int16_t id) {
    const int i = item_with_id(rt, id);
    return i < 0 ? std::string() : rt.ui.dialog.texts[i].text;
}

void write_item_text(Runtime& rt, int16_t id, std::string_view text) {
    const int i = item_with_id(rt, id);
    if (i < 0) return;
    rt.ui.dialog.texts[i].text = cut(text, kItemTextMax);
    // A temporary Dialog is enough: it refers to the shared state, and draw_item takes the focus
    // holder as an argument, so the running dialog's focus is not disturbed.
    Dialog dialog(rt);
    dialog.count = rt.ui.dialog.item_count;
    int none = kNoFocus - 1;  // a holder no item is: drawn without focus
    console::hide_pointer(rt);
    dialog.draw_item(i, none);
    console::show_pointer(rt);
}

// Walks over k NULs from the start. In "AB", NUL, "C", NUL, NUL entry 1 is "C", and entry 2 is
// empty because a second NUL follows the first. The view points into the buffer, so it holds only
// until the list changes.
std::string_view list_entry(const std::vector<uint8_t>& list, int k) {
    size_t at = 0;
    for (int e = 0; e < k; ++e) {
        while (at < list.size() && list[at] != 0) ++at;
        if (at + 1 >= list.size() || list[at + 1] == 0) return {};
        ++at;
    }
    size_t end = at;
    while (end < list.size() && list[end] != 0) ++end;
    return {reinterpret_cast<const char*>(list.data()) + at, end - at};
}

// Zeroes the bytes but keeps the size, which is the capacity. The entry count lives elsewhere and
// has to be reset with it.
void clear_list(std::vector<uint8_t>& list) { std::fill(list.begin(), list.end(), 0); }

// Finds the end by skipping count entries, so count must match the buffer. After "AB" the offset
// is 3, and adding "CD" needs 3 + 2 + 2 = 7 bytes. An empty entry is refused, because its NUL
// would read as the end of the list.
bool add_list_entry(std::vector<uint8_t>& list, int16_t& count, std::string_view entry) {
    size_t used = 0;
    for (int e = 0; e < count; ++e) {
        while (used < list.size() && list[used] != 0) ++used;
        ++used;
    }
    // The entry, its NUL and the list's closing NUL must fit.
    if (entry.empty() || used + entry.size() + 2 > list.size()) return false;
    std::memcpy(list.data() + used, entry.data(), entry.size());
    list[used + entry.size()] = 0;
    list[used + entry.size() + 1] = 0;
    ++count;
    return true;
}

// Besides drawing, this sets rows and first_row, which the key and mouse handling depend on; a
// list must be drawn once before either is used. run_dialog does so before it enters the loop.
void draw_list_rows(Runtime& rt, int i) {
    ItemText& t = rt.ui.dialog.texts[i];
    const ControlRecord& c = rt.ui.controls.slots[i];
    const bool graphics = graphics_mode(rt), pixels = pixel_mode(rt);
    const int cw = cell_w(rt), ch = cell_h(rt);
    // Text mode counts rows; graphics modes keep the first row's pixel y.
    int first_cell_row = 0;
    if (!graphics) {
        // The top and bottom edges take a row each: a list 10 high shows 8 entries.
        t.rows = static_cast<int16_t>(c.height - 2);
        t.first_row = static_cast<int16_t>(c.y + 1);
    } else if (pixels) {
        t.rows = static_cast<int16_t>(c.height / ch - 1);
        t.first_row = static_cast<int16_t>(c.y + ch);
    } else {
        first_cell_row = cell_row_up(rt, c.y);
        t.rows = static_cast<int16_t>(c.height / ch - 1);
        // Stored in pixels although drawing uses the cell row, because list_mouse_pixels compares
        // it with the mouse's pixel position.
        t.first_row = static_cast<int16_t>(first_cell_row * ch);
    }
    const int width = graphics ? c.width / cw - 2 : c.width - 2;
    // Leaves after rows is stored; with rows at 0 or less list_key does not scroll down.
    if (width <= 0 || t.rows <= 0) return;
    // In cells only the rows on the screen are drawn (the others would
    // write nothing), so a list far taller than the screen costs what its
    // visible rows do.
    int first = 0, last = t.rows - 1;
    if (!pixels) {
        const int top_cell_row = graphics ? first_cell_row : t.first_row;
        // A list that starts two rows above the screen begins with its row 2; one that starts at
        // cell row 20 of a 25-row screen ends with its row 4.
        first = std::max(first, -top_cell_row);
        last = std::min(last, rt.machine.screen.rows() - 1 - top_cell_row);
    }
    console::hide_pointer(rt);
    for (int r = first; r <= last; ++r) {
        const int entry = t.top + r;
        std::string shown;
        if (entry < t.count) shown = cut(list_entry(t.list, entry), static_cast<size_t>(width));
        // Padding to the full width wipes what the row showed before; rows past the last entry
        // become blank.
        shown.resize(static_cast<size_t>(width), ' ');
        // kNoSelection matches no stored entry: the largest buffer, 8192 bytes, holds at most 4095
        // entries of one character and its NUL.
        const bool selected = entry == t.selection;
        const int16_t fg = selected ? c.background : c.foreground, bg = selected ? c.foreground : c.background;
        if (pixels) {
            const int y = t.first_row + r * ch;
            solid_fill(rt, bg);
            rt.machine.graphics.bar(c.x + cw, y, c.x + cw + width * cw - 1, y + ch - 1);
            write_pixel_text(rt, c.x + cw, y, shown, fg, bg);
        } else if (graphics) {
            write_cells(rt, first_cell_row + r, cell_column(rt, c.x) + 1, shown, attribute(rt, fg, bg));
        } else {
            write_cells(rt, t.first_row + r, c.x + 1, shown, attribute(rt, fg, bg));
        }
    }
    console::show_pointer(rt);
}

namespace {

constexpr uint16_t kErrDialogMemory = 1044;

// The box of a dialog: its screen save and its frame with the title.
struct DialogBox {
    // Text mode: the cells saved (1-based, inclusive).
    int save_left = 0, save_top = 0, save_right = 0, save_bottom = 0;
    // Stays empty when the area does not lie wholly on the screen; run_dialog then writes nothing
    // back.
    std::vector<uint8_t> save;
    // Graphics modes: the box's corner and size, and its two image halves.
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> first, second;
};

void draw_text_box(Runtime& rt, DialogBox& box, int x0, int y0, int w, int h, std::string_view title, uint16_t attr) {
    // The screen under the box: the frame with one more column to its left
    // and one more row above and below (1-based, inclusive).
    box.save_left = x0 - 1;
    box.save_top = y0 - 1;
    box.save_right = x0 + w;
    box.save_bottom = y0 + h;
    if (box.save_left >= 1 && box.save_top >= 1 && box.save_right <= TextScreen::kColumns &&
        box.save_bottom <= TextScreen::kRows && box.save_left <= box.save_right && box.save_top <= box.save_bottom) {
        // Two bytes per cell. A box with w = 34 and h = 14 saves 36 columns by 16 rows, 1152
        // bytes.
        box.save.resize(static_cast<size_t>(box.save_right - box.save_left + 1) * (box.save_bottom - box.save_top + 1) *
                        2);
        read_cell_block(rt, box.save_left, box.save_top, box.save_right, box.save_bottom, box.save.data(),
                        box.save.size());
    }
    draw_frame(rt, y0 - 1, x0 - 1, y0 + h - 2, x0 - 1 + w, attr);
    // Cut to the box before centring, so the offset cannot turn negative: 4 letters in a width of
    // 34 start 15 columns in.
    const std::string shown_title = cut(title, static_cast<size_t>(std::max(w, 0)));
    write_cells(rt, y0 - 1, x0 - 1 + (w - static_cast<int>(shown_title.size())) / 2, shown_title, attr);
}

// False when the screen under the box cannot be saved.
bool draw_graphics_box(Runtime& rt, DialogBox& box, int x0, int y0, int w, int h, std::string_view title,
                       uint16_t attr) {
    const DialogColours& col = rt.ui.dialog.colours;
    const int cw = cell_w(rt), ch = cell_h(rt);
    box.left = x0 - cw;
    box.top = y0 - ch;
    box.width = w;
    box.height = h;
    // The save has to come before any drawing. When it fails nothing has been drawn yet, and
    // run_dialog skips the loop and reports the error.
    if (!save_halves(rt, box.left, box.top, w, h, box.first, box.second)) return false;
    lib::GraphicsLibrary& g = rt.machine.graphics;
    g.set_color(col.text);
    solid_fill(rt, col.background);
    bar3d(rt, box.left, box.top, box.left + w, box.top + h);
    const int cells = w / cw;
    const std::string shown_title = cut(title, static_cast<size_t>(std::max(cells, 0)));
    // Centred in whole cells: a box 266 wide has 33 cells of 8, so 5 letters start 14 cells, or
    // 112 pixels, from its left edge.
    const int x = box.left + (cells - static_cast<int>(shown_title.size())) / 2 * cw;
    // Pixel mode: a quarter cell down keeps the glyphs inside the saved box.
    if (pixel_mode(rt)) write_pixel_text(rt, x, box.top + ch / 4, shown_title, col.text, col.background);
    else write_cells(rt, cell_row(rt, box.top), cell_column(rt, x), shown_title, attr);
    return true;
}

}  // namespace

// Keeps the program's screen and control state, builds the items, draws the box and then the
// items, runs the loop, and undoes the changes in the last part. The steps depend on each other:
// items need the origin, the box needs the template's final colours, and the file dialog's start
// needs the finished item table. The call returns when the dialog is over.
void run_dialog(Runtime& rt, const std::vector<std::string>& lines, int x, int y, int width, int height,
                std::string_view title) {
    DialogState& d = rt.ui.dialog;
    console::DisplayState& ds = rt.console.display;
    TextScreen& screen = rt.machine.screen;
    lib::GraphicsLibrary& g = rt.machine.graphics;
    const bool graphics = graphics_mode(rt);
    MirrorPause pause(rt);

    // Roles of an earlier dialog would otherwise point at ids that mean something else in this
    // one.
    d.roles = DialogRoles{};
    Kept kept{ds.text_attribute,         screen.cursor_row(),  screen.cursor_column(), rt.ui.menu.active,
              rt.console.cursor_visible, rt.ui.controls.slots, rt.ui.controls.in_use};
    const int kept_colour = g.color(), kept_x = g.get_x(), kept_y = g.get_y();
    const int32_t kept_background = ds.background;
    rt.ui.menu.active = false;
    if (graphics) {
        if (pixel_mode(rt)) select_caption_font(rt);
        // In these modes text in the background colour would not show.
        const int16_t mode = ds.screen_mode;
        if (mode == 8 || mode == 9 || mode == console::kPixelMode) {
            // This comes before the template is read, so a colours line in it still has the final
            // say.
            if (d.colours.text == ds.background) ++d.colours.text;
            if (d.colours.control_foreground == ds.background) ++d.colours.control_foreground;
        }
    } else {
        console::set_cursor_visibility(rt, 0);
    }

    const console::Origins& o = rt.console.origins;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    if (!graphics) {
        // The origin lies one cell inside the box, whose size grows by two for the frame. Without
        // offsets, x = 18 and width 32 give x0 = 19 and w = 34.
        x0 = x + 1 + o.window_column;
        y0 = y + 1 + o.menu_lines + o.window_row;
        w = width + 2;
        h = height + 2;
    } else {
        const int cw = cell_w(rt), ch = cell_h(rt);
        // The corner on whole cells, then inside the box's one-cell margin.
        const int xs = x / cw * cw + o.window_x, ys = y / ch * ch + o.menu_height + o.window_y;
        // With x = 140, cells 8 wide and no offsets, xs is 136, x0 is 144 and a width of 250
        // becomes 266. draw_graphics_box goes back one cell to find the corner.
        x0 = xs + cw;
        y0 = ys + ch;
        w = width + 2 * cw;
        h = height + 2 * ch;
    }

    for (ControlRecord& c : rt.ui.controls.slots) {
        c = ControlRecord{};
        c.foreground = d.colours.control_foreground;
        c.background = d.colours.control_background;
    }
    d.items.fill(DialogItem{});
    for (ItemText& t : d.texts) t = ItemText{};
    d.running = true;

    Dialog dialog(rt);
    dialog.dialog_width = width;
    for (const std::string& text : lines) {
        const TemplateLine line = parse_template_line(text);
        if (line.kind == TemplateKind::Colours) {
            // Written into the lasting dialog state, so the colours also apply to later dialogs
            // until changed. Items built before this line keep the ones they copied.
            int16_t* colours[] = {&d.colours.background,      &d.colours.text,
                                  &d.colours.focus,           &d.colours.control_foreground,
                                  &d.colours.mark_background, &d.colours.control_background};
            for (size_t k = 0; k < line.colours.size(); ++k) {
                if (line.colours[k]) *colours[k] = *line.colours[k];
            }
            continue;
        }
        // Items past the table's 51 are dropped, but reading goes on, so a colours line after them
        // still counts.
        if (dialog.count >= kDialogItems) continue;
        dialog.build_item(dialog.count++, line, x0, y0);
        dialog.regroup_radios();
    }
    // Must be set before file_dialog_start, since the look-ups by id search this many items.
    d.item_count = static_cast<int16_t>(dialog.count);
    // The box in the colours its own template gives.
    const uint16_t dialog_attr = attribute(rt, d.colours.text, d.colours.background);
    ds.text_attribute = dialog_attr;

    DialogBox box;
    console::hide_pointer(rt);
    bool saved = true;
    if (graphics) saved = draw_graphics_box(rt, box, x0, y0, w, h, title, dialog_attr);
    else draw_text_box(rt, box, x0, y0, w, h, title, dialog_attr);

    // With no items the box is drawn and taken away again at once.
    if (saved && dialog.count > 0) {
        // Passed from item to item, so the first one that claims the focus keeps it and those
        // after it are drawn plain.
        int f = kNoFocus;
        for (int i = 0; i < dialog.count; ++i) dialog.draw_item(i, f);
        dialog.focus = f;
        rt.ui.controls.in_use = static_cast<int16_t>(dialog.count);
        file_dialog_start(rt);
        for (int i = 0; i < dialog.count; ++i) {
            const int16_t kind = d.items[i].kind;
            // The template has set just the state; the mark in the control follows here, once the
            // items are drawn.
            if ((kind == kItemRadio || kind == kItemCheck) && d.items[i].state) control_action(rt, i, kActionSetMark);
        }
        console::show_pointer(rt);
        dialog.loop();
    }

    console::hide_pointer(rt);
    if (graphics) {
        restore_halves(rt, box.left, box.top, box.width, box.first, box.second);
        // The dialog's drawing has moved the graphics position and changed the colour, and the
        // program's next statement may build on both.
        g.set_color(kept_colour);
        g.move_to(kept_x, kept_y);
        if (pixel_mode(rt)) select_program_font(rt);
    } else {
        if (!box.save.empty()) {
            write_cell_block(rt, box.save_left, box.save_top, box.save_right, box.save_bottom, box.save.data(),
                             box.save.size());
        }
        console::set_cursor_visibility(rt, static_cast<int16_t>(kept.cursor_visible));
    }
    // The slots go back to the program's controls, while the item table and the texts stay as they
    // are for the program to read.
    rt.ui.controls.slots = kept.slots;
    rt.ui.controls.in_use = kept.in_use;
    // Only the lists are emptied; text, selection and count remain.
    for (ItemText& t : d.texts) t.list = {};
    d.running = false;
    ds.text_attribute = kept.attribute;
    ds.background = kept_background;
    rt.ui.menu.active = kept.menu_active;
    screen.set_cursor(kept.cursor_row, kept.cursor_column);
    console::show_pointer(rt);
    // Raised last, so the error meets the program's controls, colours and cursor already put back.
    if (!saved) runtime_error(rt, kErrDialogMemory);
}

}  // namespace vex::windows
