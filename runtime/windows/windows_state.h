// The state of the user interface inside one run: the ten window records and
// the current window, the 51-slot control table with its click state, and
// the menu bar with its six menus.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video/text_screen.h"
#include "runtime/console/console_state.h"
#include "runtime/windows/dialog_state.h"

namespace vex::windows {

constexpr int kWindowRecords = 10;  // record 0 is the whole screen
constexpr int kControlSlots = 51;
constexpr int kMenus = 6;
constexpr int kMenuItems = 10;
constexpr int16_t kNoFocus = 999;
constexpr int16_t kOmitted = 32001;

struct WindowRecord {
    // The saved rectangle spans left .. left + width and top .. top + height.
    int16_t saved_left = 0, saved_top = 0, saved_width = 0, saved_height = 0;
    int16_t column_origin = 0, row_origin = 0;  // cells
    int16_t x_origin = 0, y_origin = 0;         // pixels, graphics modes
    // Saved screen: text mode, the cells of the rectangle (2 bytes a cell,
    // character then attribute, row by row) in buffer 1; graphics modes, the
    // images of the left and right halves. Empty buffer 1: the window is closed.
    std::vector<uint8_t> saved1, saved2;
    // Text area relative to the window's origin.
    int16_t area_top = 0, area_bottom = 0, area_left = 0, area_right = 0;
    // Text cursor and screen bounds kept while the window is not current.
    int16_t cursor_column = 0, cursor_row = 0;
    int16_t bounds_bottom = 0, bounds_right = 0;

    bool open() const { return !saved1.empty(); }
};

enum ControlKind : int16_t {
    kFree = 0,
    kPushButton = 1,
    kRadioButton = 2,
    kHidden = 3,
    kCheckBox = 4,
    kEditField = 5,
    kListBox = 7,
    kGroupBox = 8,
    kIcon = 9,
};

enum ControlAction : uint8_t { kActionRemove = 12, kActionSetMark = 13, kActionClearMark = 14 };

struct ControlRecord {
    int16_t id = 0;
    int16_t x = 0, y = 0;  // text mode: screen column and row from 0; graphics: pixels
    int16_t width = 0, height = 0;
    int16_t kind = kFree;
    int16_t mark = 0;
    int16_t foreground = 0, background = 0;
    char caption[82] = {};
    // The window that was current when the button statement made it (0 the
    // whole screen): closing that window removes the control.
    int16_t window = 0;
};

struct ClickState {
    bool press_reported = false;   // the press now held down was answered
    bool released = true;          // the button went up since the last press
    bool pressed_before = false;
    uint32_t last_press_tick = 0;
    bool double_click = false;
};

struct ControlsState {
    std::array<ControlRecord, kControlSlots> slots{};
    int16_t in_use = 0;
    ClickState click;
};

struct MenuItem {
    // A separator holds an empty text followed by three dashes.
    char text[20] = {};
    int16_t id = 0;
    uint8_t disabled = 0;
    int16_t separator = 0;
};

struct Menu {
    int16_t item_count = 0;
    int16_t item_width = 0;
    int16_t title_column = 0;
    int16_t shift = 0;  // how far the drop-down moved left to stay on the screen
    char title[20] = {};
    int16_t title_length = 0;
    std::array<MenuItem, kMenuItems> items{};
};

struct MenuBarState {
    bool allocated = false;  // the first menu-bar statement makes the table
    std::array<Menu, kMenus> menus{};
    bool active = false;
    int16_t menu_count = 0;
    int16_t background = 7, text = 4, disabled_text = 1;
    int16_t key_code = 1068;  // 1000 + the scan code of F10
    // The screen under the open drop-down and where it came from (inclusive, 0-based).
    std::vector<platform::Cell> save;
    int save_top = 0, save_left = 0, save_bottom = -1, save_right = -1;
    // Graphics modes: the image under the open drop-down, at (save_left, save_top).
    std::vector<uint8_t> image;
    bool press_reported = false;  // the hit test's own press
};

struct WindowsState {
    std::array<WindowRecord, kWindowRecords> windows{};
    int16_t current = 0;
    ControlsState controls;
    MenuBarState menu;
    DialogState dialog;
};

// Joins the control click check and the menu bar to the console's key reads.
void join_input_hooks(console::InputHooks& hooks);

}  // namespace vex::windows
