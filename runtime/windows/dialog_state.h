// The state dialogs keep for the whole run: the item table the program reads
// results from, the item texts with their lists, the dialog colours, the
// roles the template's kind names give, and the file dialog's buffers.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vex::windows {

constexpr int kDialogItems = 51;
constexpr size_t kItemTextMax = 80;    // characters an item text holds
constexpr size_t kFileBufferMax = 95;  // characters of a 96-byte file-dialog buffer
constexpr int16_t kNoSelection = 32001;

enum DialogItemKind : int16_t {
    kItemButton = 0,
    kItemList = 3,
    kItemRadio = 4,
    kItemGroup = 7,
    kItemCheck = 8,
    kItemEdit = 128,
    kItemStatic = 129,  // static text and the icon
    kItemNone = -1,     // an unknown kind name: takes part in nothing
};

struct DialogItem {
    int16_t id = 0;
    int16_t group_last = 0, group_first = 0;  // radio buttons: the run of consecutive ids
    int16_t state = 0;
    int16_t kind = kItemButton;
};

struct ItemText {
    std::string text;  // up to kItemTextMax characters
    // A list: entries one after another, each ended by NUL, the last by a
    // second NUL; the capacity is the list's buffer size. Empty: no list.
    std::vector<uint8_t> list;
    int16_t top = 0;
    int16_t selection = kNoSelection;
    int16_t count = 0;
    int16_t rows = 0;       // visible rows, set when the list is drawn
    int16_t first_row = 0;  // screen position of the first row, set likewise
};

struct DialogColours {
    int16_t background = 1, text = 7, focus = 4, control_foreground = 7, mark_background = 1, control_background = 0;
};

// Ids of the items that play a part; 0 is none.
struct DialogRoles {
    int16_t default_button = 0, file_path = 0, file_list = 0, directory_list = 0, drive_list = 0, file_name = 0;
    bool save = false;
};

struct DialogState {
    std::array<DialogItem, kDialogItems> items{};
    int16_t item_count = 0;  // items the last dialog made
    std::array<ItemText, kDialogItems> texts{};
    DialogColours colours;
    DialogRoles roles;
    int16_t list_attribute = 0;
    std::string file_name, directory, pattern;  // the file dialog's buffers
    bool running = false;
};

}  // namespace vex::windows
