// The file-open and file-save dialogs: the file, directory and drive lists
// filled from the DOS layer, the selections taken over into the name field,
// and the accept check of the typed name.
#include <algorithm>

#include "platform/dos/dos.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/windows/dialog_engine.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {
namespace {

// Upper limits in characters for the four dialog arguments; file_dialog cuts each string to its
// limit before it goes into a template line or the title.
constexpr size_t kFilterMax = 63, kNameMax = 63, kDirectoryMax = 127, kTitleMax = 127;
constexpr uint8_t kAttrDirectory = 16;

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Removes one backslash at most, so "C:\DOS\" becomes "C:\DOS" and the root "C:\" becomes "C:".
// Callers put the separator back themselves: fill_lists after a final colon, accept_check when it
// builds the full name.
std::string without_final_backslash(std::string s) {
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

// Calls `found` for every name DOS finds for the pattern with the mask.
template <typename Found>
bool search(Runtime& rt, const std::string& pattern, uint8_t mask, Found&& found) {
    // The callback returns false to end the search early. The result is already true by then, so a
    // callback that returns false at once makes this a plain existence test, which is how
    // accept_check uses it.
    platform::Dos& dos = rt.machine.dos;
    platform::FindState state;
    platform::FoundEntry entry;
    bool any = false;
    for (platform::DosError e = dos.find_first(pattern, mask, state, entry); e == platform::DosError::kNone;
         e = dos.find_next(state, entry)) {
        any = true;
        if (!found(entry)) break;
    }
    return any;
}

std::string current_drive_letter(Runtime& rt) {
    return std::string(1, static_cast<char>('A' + rt.machine.dos.current_disk())) + ":";
}

ItemText* list_of(Runtime& rt, int16_t id, int& index) {
    // The index is -1 when the role is unassigned or no item has the id. An item without list
    // storage also gives a null result, so callers need to test only the pointer.
    index = id != 0 ? item_with_id(rt, id) : -1;
    if (index < 0) return nullptr;
    ItemText& t = rt.ui.dialog.texts[index];
    return t.list.empty() ? nullptr : &t;
}

// Fills the lists for directory d and pattern p; whether any file matched.
bool fill_lists(Runtime& rt, std::string d, const std::string& p) {
    DialogState& ds = rt.ui.dialog;
    platform::Dos& dos = rt.machine.dos;
    int file_index = -1;
    ItemText* files = list_of(rt, ds.roles.file_list, file_index);
    // Without a file list nothing happens at all: no drive or directory change, and the result is
    // the same false as for a pattern that matched nothing.
    if (!files) return false;
    clear_list(files->list);
    files->count = 0;

    if (d.size() >= 2 && d[1] == ':') {
        // The drive is selected as a number from zero, so "b:" in either case selects 1. Other
        // characters before the colon leave the current drive as it is.
        const char letter = upper(d[0]);
        if (letter >= 'A' && letter <= 'Z') dos.select_disk(letter - 'A');
    } else if (!d.empty()) {
        // A directory without a drive is taken from the drive's root.
        d = current_drive_letter(rt) + "\\" + d;
    }
    // In DOS a bare "C:" means the current directory of that drive; the added backslash makes it
    // the root.
    if (!d.empty() && d.back() == ':') d += '\\';
    // This moves the DOS current directory, and the steps below depend on it: the directory list
    // is built from it, and both "*.*" and the file pattern are searched without a path. An empty
    // d stays where DOS already is.
    if (!d.empty()) dos.change_directory(d);
    if (ds.roles.file_path != 0) write_item_text(rt, ds.roles.file_path, d);

    int dir_index = -1;
    if (ItemText* dirs = list_of(rt, ds.roles.directory_list, dir_index)) {
        clear_list(dirs->list);
        dirs->count = 0;
        dirs->selection = kNoSelection;
        dirs->top = 0;
        std::string cwd;
        dos.get_current_directory(0, cwd);
        // Row 0 is the drive, and each part of the current path follows, indented by its row
        // number. For DOS\UTIL on drive C the rows are "C:", " DOS" and "  UTIL".
        // take_over_selection reads the indent back as the number of parent rows, so the two must
        // change together.
        add_list_entry(dirs->list, dirs->count, current_drive_letter(rt));
        size_t start = 0;
        while (start < cwd.size()) {
            size_t end = cwd.find('\\', start);
            if (end == std::string::npos) end = cwd.size();
            if (end > start) {
                add_list_entry(dirs->list, dirs->count, std::string(dirs->count, ' ') + cwd.substr(start, end - start));
            }
            start = end + 1;
        }
        // Taken once, after the path rows, so that the subdirectories all share one depth. In the
        // example above they get three spaces, matching the three parent rows.
        const std::string indent(dirs->count, ' ');
        search(rt, "*.*", kAttrDirectory, [&](const platform::FoundEntry& e) {
            // A DOS search with the directory bit also returns ordinary files, hence the test on
            // the attribute. Names starting with a dot are dropped, which removes the "." and ".."
            // entries.
            if (e.attr == kAttrDirectory && !e.name.empty() && e.name[0] != '.') {
                return add_list_entry(dirs->list, dirs->count, indent + e.name);
            }
            return true;
        });
        draw_list_rows(rt, dir_index);
    }

    int drive_index = -1;
    if (ItemText* drives = list_of(rt, ds.roles.drive_list, drive_index)) {
        clear_list(drives->list);
        drives->count = 0;
        // Selecting the drive that is already current changes nothing but yields the drive count.
        // The cap of 26 keeps the letters from running past Z.
        const int n = std::min(dos.select_disk(dos.current_disk()), 26);
        for (int k = 0; k < n; ++k) {
            add_list_entry(drives->list, drives->count, std::string(1, static_cast<char>('A' + k)) + ":");
        }
        drives->selection = kNoSelection;
        drives->top = 0;
        files->selection = kNoSelection;
        files->top = 0;
        files->count = 0;
        draw_list_rows(rt, drive_index);
    }

    files->selection = kNoSelection;
    files->top = 0;
    // Runs after the directory change, since p carries no path of its own when it comes from a
    // split name.
    const bool any = search(rt, p, static_cast<uint8_t>(ds.list_attribute), [&](const platform::FoundEntry& e) {
        // A full list leaves the rest of the names out.
        return add_list_entry(files->list, files->count, e.name);
    });
    draw_list_rows(rt, file_index);
    return any;
}

void set_default_button_state(Runtime& rt) {
    DialogState& d = rt.ui.dialog;
    for (int i = 0; i < d.item_count; ++i) {
        if (d.items[i].id == d.roles.default_button) d.items[i].state = 1;
    }
}

void set_name_field(Runtime& rt, const std::string& text) {
    if (rt.ui.dialog.roles.file_name != 0) write_item_text(rt, rt.ui.dialog.roles.file_name, text);
}

}  // namespace

void file_dialog_start(Runtime& rt) {
    DialogState& d = rt.ui.dialog;
    // fill_lists works on its own copy of the directory, so an empty d.directory is still empty
    // afterwards and is replaced below by the directory DOS is in.
    if (d.roles.file_list != 0) fill_lists(rt, d.directory, d.pattern);
    if (d.roles.file_path == 0) return;
    if (d.directory.empty()) {
        std::string cwd;
        rt.machine.dos.get_current_directory(0, cwd);
        d.directory = cut(cwd, kFileBufferMax);
    }
    write_item_text(rt, d.roles.file_path, d.directory);
}

bool accept_check(Runtime& rt) {
    DialogState& d = rt.ui.dialog;
    // A dialog without a name field has nothing to check and is accepted at once.
    if (d.roles.file_name == 0 || item_with_id(rt, d.roles.file_name) < 0) {
        set_default_button_state(rt);
        return true;
    }
    std::string name = read_item_text(rt, d.roles.file_name);
    // A name that ends as a directory or drive gets the current pattern: with "*.TXT", typing
    // "C:\DOS\" gives "C:\DOS\*.TXT", which then refreshes the lists instead of being accepted.
    if (!name.empty() && (name.back() == '\\' || name.back() == ':')) name += d.pattern;
    d.file_name = cut(name, kFileBufferMax);
    // A colon counts as a separator too, so "A:X.TXT" splits into "A:" and "X.TXT".
    const size_t sep = name.find_last_of("\\:");

    if (has_wildcard(name)) {
        // "C:\DOS\*.TXT" sets the pattern to "*.TXT" and the directory to "C:\DOS". Without a
        // separator the directory becomes empty, and fill_lists then stays in the current one. A
        // wildcard name is never accepted, whether or not files matched.
        d.pattern = cut(sep == std::string::npos ? name : name.substr(sep + 1), kFileBufferMax);
        d.directory = cut(without_final_backslash(sep == std::string::npos ? std::string() : name.substr(0, sep + 1)),
                          kFileBufferMax);
        if (fill_lists(rt, d.directory, d.pattern)) {
            if (d.roles.file_path != 0) write_item_text(rt, d.roles.file_path, d.directory);
            d.file_name = d.pattern;
            set_name_field(rt, d.pattern);
            fill_lists(rt, d.directory, d.pattern);
        } else {
            set_name_field(rt, d.pattern);
        }
        return false;
    }

    std::string full = name, bare = name;
    if (sep != std::string::npos) {
        const std::string dir = without_final_backslash(name.substr(0, sep + 1));
        bare = name.substr(sep + 1);
        // The directory must yield at least one entry under the list attribute; otherwise the name
        // is refused before d.directory or the path field changes.
        if (!search(rt, dir + "\\*.*", static_cast<uint8_t>(d.list_attribute), [](const auto&) { return false; })) {
            return false;
        }
        d.directory = cut(dir, kFileBufferMax);
        if (d.roles.file_path != 0) write_item_text(rt, d.roles.file_path, d.directory);
        // Rebuilt with exactly one backslash, so "A:X.TXT" is looked up as "A:\X.TXT", in the root
        // of the drive.
        full = dir + "\\" + bare;
    }
    // Only opening requires the file to exist; a save may name a new one. The field is reduced to
    // the bare name, while d.file_name keeps the typed path.
    if (!d.roles.save) {
        const bool exists = search(rt, full, static_cast<uint8_t>(d.list_attribute), [](const auto&) { return false; });
        set_name_field(rt, bare);
        if (!exists) {
            fill_lists(rt, d.directory, bare);
            return false;
        }
    }
    set_default_button_state(rt);
    return true;
}

void take_over_selection(Runtime& rt, int list_item) {
    DialogState& d = rt.ui.dialog;
    ItemText& t = d.texts[list_item];
    // Covers the list with nothing selected as well as an index left over from a longer list.
    if (t.selection == kNoSelection || t.selection < 0 || t.selection >= t.count) return;
    const std::string entry(list_entry(t.list, t.selection));
    const int16_t id = d.items[list_item].id;
    if (id == d.roles.file_list) {
        // A chosen file only fills in the name; unlike a directory or drive, it does not run the
        // accept check.
        d.file_name = cut(entry, kFileBufferMax);
        set_name_field(rt, entry);
        return;
    }
    if (id != d.roles.directory_list && id != d.roles.drive_list) return;
    // For an entry made only of spaces the search gives npos, and the minimum turns that into an
    // empty result instead of an out-of-range substr.
    const auto trimmed = [](std::string_view e) { return e.substr(std::min(e.find_first_not_of(' '), e.size())); };
    const size_t depth =
        entry.find_first_not_of(' ') == std::string::npos ? entry.size() : entry.find_first_not_of(' ');
    std::string name;
    // The parents are the first rows of the list, one for each leading space. With "*.TXT" as
    // pattern, choosing "  UTIL" under "C:" and " DOS" has depth 2 and builds "C:\DOS\UTIL\*.TXT".
    // A drive entry has no indent, so "B:" gives "B:\*.TXT".
    for (size_t k = 0; k < depth && static_cast<int>(k) < t.count; ++k) {
        name += std::string(trimmed(list_entry(t.list, static_cast<int>(k)))) + "\\";
    }
    name += std::string(trimmed(entry)) + "\\" + d.pattern;
    set_name_field(rt, name);
    // Cleared before the check, which can return without refilling the lists. The name is then
    // processed as if it had been typed.
    t.selection = kNoSelection;
    t.top = 0;
    accept_check(rt);
}

namespace {

// The built-in templates: the same eight items laid out for the text screen
// and for the three cell heights of the graphics modes.
struct FileTemplate {
    int x, y, width, height;
    const char* lines[8];
};

constexpr FileTemplate kTextTemplate{
    1,
    1,
    50,
    19,
    {"ltext,2,1,20,1,140,filename", "filenameR,2,2,30,3,100,", "filepath,19,8,26,1,101,", "filelist,2,6,15,12,152,",
     "OK,34,1,8,3,102,OK", "pushbutton,34,5,12,3,103,&Cancel", "dirlist,20,9,18,9,155,", "disklist,40,9,8,7,156,"}};
constexpr FileTemplate kCells8Template{
    8,
    8,
    415,
    160,
    {"ltext,16,8,160,8,140,filename", "filenameR,16,18,240,24,100,", "filepath,152,64,208,8,101,",
     "filelist,16,50,128,96,152,", "OK,272,1,64,24,102,OK", "pushbutton,272,32,96,24,103,&Cancel",
     "dirlist,160,74,144,72,155,", "disklist,320,74,64,56,156,"}};
constexpr FileTemplate kCells14Template{
    8,
    16,
    415,
    280,
    {"ltext,16,14,160,14,140,filename", "filenameR,16,30,240,42,100,", "filepath,152,105,208,14,101,",
     "filelist,16,86,128,168,152,", "OK,272,2,64,42,102,OK", "pushbutton,272,56,96,42,103,&Cancel",
     "dirlist,160,128,144,126,155,", "disklist,320,128,64,98,156,"}};
constexpr FileTemplate kCells16Template{
    8,
    16,
    415,
    320,
    {"ltext,16,16,160,16,140,filename", "filenameR,16,34,240,48,100,", "filepath,152,128,208,16,101,",
     "filelist,16,98,128,192,152,", "OK,272,2,64,48,102,OK", "pushbutton,272,64,96,48,103,&Cancel",
     "dirlist,160,146,144,144,155,", "disklist,320,146,64,112,156,"}};

// By screen mode; pixel mode by the class of its adapter.
const FileTemplate& file_template(const Runtime& rt) {
    const console::DisplayState& d = rt.console.display;
    // Pixel mode has no case of its own below, so its class stands in for the mode number.
    const int mode = d.screen_mode >= console::kPixelMode ? d.mode_class : d.screen_mode;
    switch (mode) {
    case console::kTextMode: return kTextTemplate;
    case 9: return kCells14Template;
    case 12: return kCells16Template;
    default: return kCells8Template;
    }
}

// The template of the screen mode, with the arguments appended.
void file_dialog(Runtime& rt, bool save) {
    StrBuf filter, name, directory, title;
    // Each call takes the next argument, so the order filter, name, directory, title is fixed.
    arg_string(rt, filter);
    arg_string(rt, name);
    arg_string(rt, directory);
    arg_string(rt, title);
    const std::string f = cut(filter.view(), kFilterMax);
    // The pattern follows the description's NUL; a filter without one is
    // taken as the pattern itself.
    const size_t nul = f.find('\0');
    // "Text", NUL, "*.TXT" gives "*.TXT". The cut comes first, so description and pattern share
    // the 63 characters.
    const std::string pattern = nul == std::string::npos ? f : f.substr(nul + 1);
    const FileTemplate& t = file_template(rt);
    // A copy for this call; the shared templates stay unchanged.
    std::vector<std::string> lines(t.lines, t.lines + 8);
    // The file-save dialog's name field: its ninth letter W sets the save flag.
    if (save) lines[1][8] = 'W';
    lines[1] += cut(name.view(), kNameMax);
    lines[2] += cut(directory.view(), kDirectoryMax);
    lines[3] += pattern;
    run_dialog(rt, lines, t.x, t.y, t.width, t.height, cut(title.view(), kTitleMax));
}

}  // namespace

void stmt_file_open(Runtime& rt) { file_dialog(rt, false); }
void stmt_file_save(Runtime& rt) { file_dialog(rt, true); }

}  // namespace vex::windows
