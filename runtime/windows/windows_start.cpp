/*
 * Puts a run's window, control and menu state back to its defaults, and fills the console's input
 * hooks.
 */
#include "runtime/core/runtime.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {

void windows_fresh_start(Runtime& rt) { rt.ui = WindowsState{}; }

void join_input_hooks(console::InputHooks& h) {
    h.control_click = control_click_check;
    h.control_with_id = control_has_id;
    h.is_menu_key = is_menu_key;
    h.menu_hit_test = menu_title_hit;
    // Looked up at each call, so a changed key code applies at once.
    h.menu_bar_key = [](Runtime& r) { return static_cast<uint16_t>(r.ui.menu.key_code); };
    h.run_menu = run_menu;
}

}  // namespace vex::windows
