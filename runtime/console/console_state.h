// The console's state inside one run: the text output state (print position,
// text area, wrap state, printer, formatted-print format, selected channel),
// the cursor and mouse flags, and the display settings that text output reads.
#pragma once
#include <array>
#include <cstdint>

namespace vex {
struct Runtime;
}

namespace vex::console {

// Screen modes: 0 text; 2, 8, 9, 12 cell modes; 1000 pixel mode.
enum ScreenMode : int16_t { kTextMode = 0, kPixelMode = 1000 };

// Wrap state results of the character writer.
enum WrapState : uint16_t { kWrapNone = 0, kWrapScrollPending = 1, kWrapWrapped = 2 };

// One pixel-mode font: height 0 marks an entry never defined.
struct FontEntry {
    int16_t height = 0, width = 0, zero = 0, style = 0;
    char name[20] = {};  // up to 19 characters and a NUL
};

struct DisplayState {
    int16_t screen_mode = kTextMode;
    int16_t mode_class = 0;  // mode 1000: 8, 9 or 12 by the adapter
    int32_t max_colour = 15;
    int32_t max_palette = 31;
    float default_aspect = 0;  // of circles; set by the first graphics mode
    int16_t screen_width = 640, screen_height = 200;
    int16_t cell_width = 8, cell_height = 8;
    // The character grid of windows, dialogs and controls in graphics.
    int16_t control_cell_width = 8, control_cell_height = 8;
    int32_t foreground = 7, background = 0;
    uint16_t text_attribute = 0x07;
    std::array<FontEntry, 11> fonts{};
    int16_t max_font = 10;
    int16_t current_font = 0;
};

// Offsets that windows and the menu bar set; positions a program sees are
// relative to them.
struct Origins {
    int16_t window_column = 0, window_row = 0;  // text and cell modes, in cells
    int16_t window_x = 0, window_y = 0;         // pixel mode
    int16_t menu_lines = 0;                     // rows the menu bar takes
    int16_t menu_height = 0;                    // pixels the menu bar takes
};

// Where the controls, the menu bar and background sound join the key reads.
// Each is optional; the subsystem that owns it sets it when the program starts.
struct InputHooks {
    // Control click check: a new left-button press on a control in use gives
    // that control's id as a key value, else 0; `reset` forgets the press.
    uint16_t (*control_click)(Runtime&, bool reset) = nullptr;
    // Whether a control in use has this id.
    bool (*control_with_id)(Runtime&, uint16_t id) = nullptr;
    // Menu bar: whether key value k is the menu-bar key of an active bar.
    bool (*is_menu_key)(Runtime&, uint16_t k) = nullptr;
    // Menu hit test: the menu whose title the mouse clicked, or -1.
    int (*menu_hit_test)(Runtime&) = nullptr;
    // The menu-bar key code (1000 and up: an extended key's scan code + 1000).
    uint16_t (*menu_bar_key)(Runtime&) = nullptr;
    // Runs the menu from menu `first`; the key value chosen, 0 for none.
    uint16_t (*run_menu)(Runtime&, int first) = nullptr;
    // Services background sound once.
    void (*service_sound)(Runtime&) = nullptr;
};

struct ConsoleState {
    // Print position as the print statements keep count (1-based); the
    // hardware cursor is the real one in text and cell modes.
    int16_t cursor_column = 1, cursor_row = 1;
    // Text area, inclusive, 1-based cells (pixels in pixel mode).
    int16_t area_left = 1, area_top = 1, area_right = 80, area_bottom = 25;
    uint16_t wrap = kWrapNone;

    uint16_t printer_on = 0;
    int16_t printer_column = 1;

    // Formatted print: up to 255 format bytes, the newline byte, a NUL.
    std::array<uint8_t, 257> format{10, 0};
    uint16_t format_pos = 0;

    int16_t selected_channel = 0;

    uint16_t cursor_visible = 0;
    uint16_t mouse_present = 0;
    uint16_t mouse_buttons = 0;

    DisplayState display;
    Origins origins;
    InputHooks hooks;
    uint16_t pending_menu_result = 0;

    // Input exhaustion seen by the key function: when it started (machine
    // milliseconds), how many empty polls since, and the screen then.
    bool idle_polling = false;
    uint64_t idle_since_ms = 0;
    uint32_t idle_polls = 0;
    uint64_t idle_screen_generation = 0;
};

}  // namespace vex::console
