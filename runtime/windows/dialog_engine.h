// The dialog engine that the dialog statement, the message box and the file
// dialogs share: items built from template lines into the control table, the
// box on the screen, the modal loop, and the look-ups the file dialog needs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex {
struct Runtime;
}

namespace vex::windows {

// Runs a dialog of `lines` in the rectangle (x, y, width, height) as the
// program gives it. Everything of the screen and the control table is put
// back when it ends; the item table keeps the results.
void run_dialog(Runtime& rt, const std::vector<std::string>& lines, int x, int y, int width, int height,
                std::string_view title);

// The last item of the dialog with this id, or -1.
int item_with_id(Runtime& rt, int16_t id);
// An item's text, and a new text written into it and redrawn without focus;
// nothing happens when no item has the id.
std::string read_item_text(Runtime& rt, int16_t id);
void write_item_text(Runtime& rt, int16_t id, std::string_view text);
// Redraws a list's rows.
void draw_list_rows(Runtime& rt, int item);

// Entry k of a list (without its NUL), and the list emptied or grown by one
// entry; an entry that does not fit the list's buffer is left out.
std::string_view list_entry(const std::vector<uint8_t>& list, int k);
void clear_list(std::vector<uint8_t>& list);
bool add_list_entry(std::vector<uint8_t>& list, int16_t& count, std::string_view entry);

// The file dialog's part, called by the engine.
void file_dialog_start(Runtime& rt);
bool accept_check(Runtime& rt);
void take_over_selection(Runtime& rt, int list_item);

}  // namespace vex::windows
