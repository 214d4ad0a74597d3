// Statement handlers of windows, controls and the menu bar, and the routines
// that the console, the display statements and dialogs call into.
#pragma once
#include <cstdint>

namespace vex {
struct Runtime;
struct StrBuf;
}

namespace vex::windows {

// A fresh load: every window closed, the control table empty, no menu bar,
// and the control and menu checks joined to the key reads.
void windows_fresh_start(Runtime& rt);

void stmt_button(Runtime&);         // 11
void stmt_control_remove(Runtime&); // 12
void stmt_control_mark(Runtime&);   // 13
void stmt_control_unmark(Runtime&); // 14
void stmt_text_area(Runtime&);      // 15
void stmt_menu_bar(Runtime&);       // 16
void stmt_menu_item(Runtime&);      // 17
void stmt_menu_disable(Runtime&);   // 18
void stmt_menu_enable(Runtime&);    // 19
void stmt_window_open(Runtime&);    // 56
void stmt_window_close(Runtime&);   // 57
void stmt_window_select(Runtime&);  // 58
void stmt_dialog(Runtime&);         // 42
void stmt_file_open(Runtime&);      // 45
void stmt_file_save(Runtime&);      // 46
void stmt_message_box(Runtime&);    // 54

// The dialog-item function: the text or state of the last dialog's item.
double fn_dialog_item(Runtime& rt, StrBuf* out);

// Controls.
void draw_control(Runtime& rt, int slot, int focused_slot);
void control_action(Runtime& rt, int slot, uint8_t action);
// A new left-button press on a control: its id as a key value, else 0.
uint16_t control_click_check(Runtime& rt, bool reset);
// Whether a control in use has this id (a key that belongs to a control).
bool control_has_id(Runtime& rt, uint16_t id);
// The clear-screen statement removes every control in use.
void remove_all_controls(Runtime& rt);
// Removes the controls made while `window` was current.
void remove_window_controls(Runtime& rt, int16_t window);

// The menu bar: drawn when active (after mode changes and graphics clears).
void draw_menu_bar(Runtime& rt);
// The menu loop from menu `first`: the chosen item's id as a key value, 0 for none.
uint16_t run_menu(Runtime& rt, int first);
// The menu whose title a new left-button press hit, or -1.
int menu_title_hit(Runtime& rt);
// Whether key value k is the menu-bar key of an active bar.
bool is_menu_key(Runtime& rt, uint16_t k);

}  // namespace vex::windows
