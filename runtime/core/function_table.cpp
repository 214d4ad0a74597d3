/*
 * Maps function codes to their name, argument letters, result type and handler. The rows are
 * written as a sparse list and spread at compile time into an array indexed by code, so a lookup
 * by code is one bounds test and one array access. Gaps in the numbering stay empty entries with a
 * null name, which both lookups treat as no function. Lookup by name searches the same array, so
 * the two directions cannot disagree.
 */
#include "runtime/core/function_table.h"

#include <array>

#include "runtime/console/console_statements.h"
#include "runtime/files/file_statements.h"
#include "runtime/functions/function_handlers.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/windows/windows_statements.h"

namespace vex {
namespace {

// Exists only to carry the code beside its entry in the list; the finished table drops it, as the
// position there is the code.
struct Row {
    uint16_t code;
    FunctionInfo info;
};

// args: one letter per argument operand that follows the function operand.
// A row whose handler is nullptr is a function this build does not compute yet.
constexpr Row kRows[] = {
    {1, {"asc", "s", 'n', functions::fn_char_code, "functions"}},
    {3, {"floor", "n", 'n', functions::fn_floor, "functions"}},
    {5, {"len", "s", 'n', functions::fn_length, "functions"}},
    {11, {"val", "s", 'n', functions::fn_value, "functions"}},
    {12, {"csrlin", "", 'n', console::fn_cursor_row, "console"}},
    {13, {"pos", "n", 'n', console::fn_cursor_column, "console"}},
    {15, {"rnd", "", 'n', functions::fn_random_fraction, "functions"}},
    {18, {"eof", "n", 'n', files::fn_eof, "files"}},
    {19, {"fre", "", 'n', functions::fn_free_memory, "functions"}},
    {20, {"timer", "", 'n', functions::fn_timer, "functions"}},
    {21, {"one", "", 'n', functions::fn_constant_one, "functions"}},
    {22, {"instr3", "nss", 'n', functions::fn_search_from, "functions"}},
    {23, {"instr", "ss", 'n', functions::fn_search, "functions"}},
    {24, {"abs", "n", 'n', functions::fn_abs, "functions"}},
    {25, {"fix", "n", 'n', functions::fn_truncate, "functions"}},
    {26, {"loc", "n", 'n', files::fn_loc, "files"}},
    {27, {"comstat", "n", 'n', files::fn_comstat, "files"}},
    {28, {"mousereset", "", 'n', console::fn_mouse_reset, "console"}},
    {29, {"mousex", "", 'n', console::fn_mouse_x, "console"}},
    {30, {"mousey", "", 'n', console::fn_mouse_y, "console"}},
    {31, {"mousebutton", "", 'n', console::fn_mouse_button, "console"}},
    {32, {"point", "nn", 'n', graphics::fn_point, "graphics"}},
    {33, {"gpos", "n", 'n', graphics::fn_graphics_position, "graphics"}},
    {34, {"fontmetric", "n", 'n', graphics::fn_font_metric, "graphics"}},
    {35, {"sysinfo", "n", 'n', functions::fn_system_information, "functions"}},
    {36, {"textwidth", "s", 'n', graphics::fn_text_width, "graphics"}},
    {37, {"cos", "n", 'n', functions::fn_cos, "functions"}},
    {38, {"sin", "n", 'n', functions::fn_sin, "functions"}},
    {39, {"tan", "n", 'n', functions::fn_tan, "functions"}},
    {40, {"atn", "n", 'n', functions::fn_atn, "functions"}},
    {41, {"bmpheader", "sa", 'n', functions::fn_bitmap_header, "functions"}},
    {42, {"bmppalette", "sa", 'n', functions::fn_bitmap_palette, "functions"}},
    {43, {"zero", "n", 'n', functions::fn_zero, "functions"}},
    {44, {"rndint", "nn", 'n', functions::fn_random_integer, "functions"}},
    {45, {"soundstatus", "n", 'n', sound::fn_sound_status, "sound"}},
    {46, {"zero.46", "n", 'n', functions::fn_zero, "functions"}},
    {47, {"sqr", "n", 'n', functions::fn_sqr, "functions"}},
    {100, {"inkey", "", 's', console::fn_inkey, "console"}},
    {101, {"chr", "n", 's', functions::fn_character, "functions"}},
    {102, {"right", "sn", 's', functions::fn_right_part, "functions"}},
    {103, {"left", "sn", 's', functions::fn_left_part, "functions"}},
    {104, {"mid", "snn", 's', functions::fn_middle_part, "functions"}},
    {105, {"str", "n", 's', functions::fn_number_text, "functions"}},
    {106, {"string", "nx", 's', functions::fn_repeat, "functions"}},
    {107, {"space", "n", 's', functions::fn_spaces, "functions"}},
    {108, {"time", "", 's', functions::fn_time_text, "functions"}},
    {109, {"date", "", 's', functions::fn_date_text, "functions"}},
    {110, {"dirnext", "", 's', files::fn_dir_next, "files"}},
    {111, {"dir", "s", 's', files::fn_dir, "files"}},
    {112, {"dirkind", "sn", 's', files::fn_dir_kind, "files"}},
    {113, {"ucase", "s", 's', functions::fn_upper_case, "functions"}},
    {114, {"tab", "n", 's', console::fn_tab, "console"}},
    {115, {"cominput0", "n", 's', files::fn_cominput0, "files"}},
    {116, {"cominput", "nn", 's', files::fn_cominput, "files"}},
    {117, {"sysname", "x", 's', functions::fn_system_name, "functions"}},
    {118, {"command", "", 's', functions::fn_command_line, "functions"}},
    {119, {"dialogitem", "n", 's', windows::fn_dialog_item, "windows"}},
    {120, {"curdir", "", 's', functions::fn_current_directory, "functions"}},
    {121, {"drivedir", "s", 's', functions::fn_drive_directory, "functions"}},
};

// The size is the highest code plus one, 121 + 1 = 122. A row with a larger code needs a larger
// size here, in kTable's type too; otherwise the write falls outside the array, which stops the
// build because it happens in constant evaluation.
constexpr std::array<FunctionInfo, 122> build_table() {
    std::array<FunctionInfo, 122> table{};
    // Rows may stand in any order. Two rows with the same code would not be reported: the later
    // one replaces the earlier.
    for (const Row& row : kRows) table[row.code] = row.info;
    return table;
}

// Built at compile time, so it is ready before any run-time initialisation and is never written
// afterwards.
constexpr std::array<FunctionInfo, 122> kTable = build_table();

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it. An entry can be returned whose handler is null; callers have to test that
// before calling, as call_function does.
const FunctionInfo* builtin_function(uint16_t code) {
    // The range test must come first, since the code may be any 16-bit value. Code 2 is in range
    // but has no row, so its null name gives nullptr; user code 180 already fails the range test.
    if (code >= kTable.size() || kTable[code].name == nullptr) return nullptr;
    return &kTable[code];
}

// A linear search in code order, with an exact, case-sensitive match. If two rows shared a name,
// the lower code would win; that is why the two codes served by fn_zero carry different names,
// "zero" for 43 and "zero.46" for 46.
int function_by_name(std::string_view name) {
    for (size_t code = 0; code < kTable.size(); ++code) {
        // The null test guards the comparison, which would otherwise read a string through a null
        // pointer for each gap.
        if (kTable[code].name && name == kTable[code].name) return static_cast<int>(code);
    }
    return -1;
}

}  // namespace vex
