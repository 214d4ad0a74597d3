/*
 * Spreads a sparse list of opcode rows over a full 256-slot table at compile time, so that a
 * lookup by opcode byte is a plain array index. Slots without a row keep a filler entry with no
 * mnemonic: the lookup by byte hands it out, the lookup by name skips it. Nothing here changes at
 * run time, so no set-up call is needed and the lookups may come in any order. The handlers named
 * in the rows are only stored here, not called.
 */
#include "runtime/core/opcode_table.h"

#include <array>
#include <cstring>

#include "runtime/console/console_statements.h"
#include "runtime/core/core_statements.h"
#include "runtime/files/file_statements.h"
#include "runtime/functions/random.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/windows/windows_statements.h"

namespace vex {
namespace {

// One listed statement. Keeping the byte in the row, rather than relying on position, lets the
// list leave gaps, such as 9 or 63 to 199, and lets rows stand in any order.
struct Row {
    // The slot index. Brace initialisation refuses a constant that does not fit eight bits, so a
    // row numbered 256 does not compile instead of wrapping to slot 0.
    uint8_t opcode;
    // Filled by position, and four of the five members are plain character pointers, so two
    // strings in the wrong order still compile. Several rows may share a handler, as 0 and 214
    // share stmt_end, so a handler does not identify an opcode.
    OpcodeInfo info;
};

// Layout tokens are explained in statement_layout.h. A row whose handler is
// nullptr is a statement of a subsystem this build does not run yet.
constexpr Row kRows[] = {
    {0, {"end", "", stmt_end, "core", "end of program"}},
    {1, {"nop", "bbb", stmt_skip, "core", "no operation"}},
    {2, {"chain", "e", stmt_chain, "core", "load another program image and run it"}},
    {3, {"field", "ee", files::stmt_field_first, "files", "record field definition"}},
    {4, {"field.next", "ee", files::stmt_field_next, "files", "record field definition"}},
    {5, {"put", "ee", files::stmt_put, "files", "write record"}},
    {6, {"put.data", "eee", files::stmt_put_data, "files", "write record"}},
    {7, {"get", "ee", files::stmt_get, "files", "read record"}},
    {8, {"get.into", "eee", files::stmt_get_into, "files", "read record"}},
    {10, {"comset", "ee", files::stmt_comset, "files", "serial channel settings"}},
    {11, {"button", "eeeeeeeeeee", windows::stmt_button, "windows", "define button control"}},
    {12, {"ctlremove", "e", windows::stmt_control_remove, "windows", "control statement"}},
    {13, {"ctlmark", "e", windows::stmt_control_mark, "windows", "control statement"}},
    {14, {"ctlunmark", "e", windows::stmt_control_unmark, "windows", "control statement"}},
    {15, {"textarea", "eeee", windows::stmt_text_area, "windows", "set text area"}},
    {16, {"menubar", "eeeeeeeeeee", windows::stmt_menu_bar, "windows", "menu bar"}},
    {17, {"menuitem", "eee", windows::stmt_menu_item, "windows", "menu item"}},
    {18, {"menudisable", "e", windows::stmt_menu_disable, "windows", "disable menu item"}},
    {19, {"menuenable", "e", windows::stmt_menu_enable, "windows", "enable menu item"}},
    {20, {"screen", "eeee", graphics::stmt_screen, "graphics", "screen mode"}},
    {21, {"line", "beebeeebe", graphics::stmt_line, "graphics", "line and box drawing"}},
    {22, {"color", "e", console::stmt_color, "graphics", "colour: foreground"}},
    {23, {"circle", "beeeeeee", graphics::stmt_circle, "graphics", "circle and ellipse"}},
    {24, {"paint", "beeoeo", graphics::stmt_paint, "graphics", "area fill"}},
    {25, {"pset", "beee", graphics::stmt_pset, "graphics", "set pixel"}},
    {26, {"preset", "beee", graphics::stmt_preset, "graphics", "reset pixel"}},
    {27, {"gget", "beebeeo", graphics::stmt_image_get, "graphics", "capture screen area"}},
    {28, {"gput", "beeob", graphics::stmt_image_put, "graphics", "display captured area"}},
    {29, {"ignore.29", "eeeee", stmt_ignored, "core", "accepted and ignored"}},
    {30, {"fontdef", "eeeeeeeeeeeeeee", graphics::stmt_font_define, "graphics", "font definition"}},
    {31, {"nop.31", "ww", stmt_skip, "core", "no operation"}},
    {32, {"palette", "ee", console::stmt_palette, "graphics", "palette"}},
    {33, {"randomize", "e", functions::randomize_statement, "functions", "randomize"}},
    {34, {"font", "e", graphics::stmt_font_select, "graphics", "font selection"}},
    {35, {"loadimage", "eeeeeeeeeee", graphics::stmt_image_load, "graphics", "load screen image file"}},
    {36, {"saveimage", "eeeeeeee", graphics::stmt_image_save, "graphics", "save screen image file"}},
    {37, {"shell", "e", files::stmt_shell, "files", "run DOS command"}},
    {38, {"tone", "ee", sound::stmt_tone, "sound", "tone"}},
    {39, {"ignore.39", "eeee", stmt_ignored, "core", "accepted and ignored"}},
    {40, {"ignore.40", "e", stmt_ignored, "core", "accepted and ignored"}},
    {41, {"ignore.41", "eeeeeeeee", stmt_ignored, "core", "accepted and ignored"}},
    {42, {"dialog", "eeeeeee", windows::stmt_dialog, "windows", "dialog"}},
    {43, {"drive", "e", files::stmt_drive, "files", "change drive"}},
    {44, {"chdir", "e", files::stmt_chdir, "files", "change directory"}},
    {45, {"fileopen", "eeee", windows::stmt_file_open, "windows", "file-open dialog"}},
    {46, {"filesave", "eeee", windows::stmt_file_save, "windows", "file-save dialog"}},
    {47, {"jif", "*j47", stmt_jump_if, "core", "conditional jump, test first"}},
    {48, {"jnot", "*j48", stmt_jump_unless, "core", "jump or conditional jump, inverted test"}},
    {49, {"jmpx", "wt", stmt_jump_leaving_loops, "core", "jump, leaving loops"}},
    {50, {"jmp", "wt", stmt_jump, "core", "jump"}},
    {51, {"call", "wtN", stmt_call, "core", "procedure call"}},
    {52, {"endproc", "", stmt_procedure_return, "core", "procedure return"}},
    {53, {"endfn", "", stmt_end_function, "core", "end of function body"}},
    {54, {"msgbox", "eee", windows::stmt_message_box, "windows", "message box"}},
    {55, {"ignore.55", "eeeeeee", stmt_ignored, "core", "accepted and ignored"}},
    {56, {"wopen", "eeeeeeee", windows::stmt_window_open, "windows", "open window"}},
    {57, {"wclose", "e", windows::stmt_window_close, "windows", "close window"}},
    {58, {"wselect", "e", windows::stmt_window_select, "windows", "select window"}},
    {59, {"ignore.59", "eeeeeeeee", stmt_ignored, "core", "accepted and ignored"}},
    {60, {"play", "ee", sound::stmt_play, "sound", "play digitised sound"}},
    {61, {"let", "ee", stmt_let, "core", "assignment"}},
    {62, {"lock", "beee", files::stmt_lock, "files", "lock or unlock file region"}},
    {200, {"print", "e", console::stmt_print_line, "console", "print an item, then a newline"}},
    {201, {"jmpx.201", "wt", stmt_jump_leaving_loops, "core", "jump, leaving loops"}},
    {202, {"jifv", "ewt", stmt_jump_if_value, "core", "conditional jump, value after"}},
    {206, {"print.semi", "e", console::stmt_print_semicolon, "console", "print an item"}},
    {207, {"dim", "ON", stmt_dim, "core", "array declaration"}},
    {209, {"print.comma", "e", console::stmt_print_comma, "console", "print an item, then go to the next zone"}},
    {210, {"input", "e", console::stmt_input_line, "console", "input into a variable, then a new line"}},
    {211, {"newline", "", console::stmt_newline, "console", "print a line end"}},
    {212, {"gosub", "wt", stmt_gosub, "core", "subroutine call"}},
    {213, {"return", "", stmt_return, "core", "subroutine return"}},
    {214, {"stop", "", stmt_end, "core", "stop"}},
    {215, {"locate", "eee", console::stmt_locate, "console", "place cursor"}},
    {221, {"cls", "", console::stmt_cls, "graphics", "clear screen"}},
    {222, {"beep", "", stmt_beep, "core", "beep"}},
    {223, {"data", "*data", stmt_data, "core", "DATA"}},
    {224, {"restore", "wt", stmt_restore, "core", "RESTORE"}},
    {225, {"read", "e", stmt_read, "core", "READ"}},
    {226, {"using", "e", console::stmt_using_format, "console", "formatted print: set format"}},
    {227, {"using.item", "e", console::stmt_using_item, "console", "formatted print: item"}},
    {228, {"color2", "ee", console::stmt_color2, "graphics", "colour: foreground and background"}},
    {229, {"open", "eeebbb", files::stmt_open, "files", "open file channel"}},
    {230, {"using.last", "e", console::stmt_using_last, "console", "formatted print: last item"}},
    {231, {"close", "e", files::stmt_close, "files", "close file channel"}},
    {232, {"fprint", "e", console::stmt_channel_print_line, "console", "print to file channel, then a newline"}},
    {234, {"fprint.semi", "e", console::stmt_channel_print_semicolon, "console", "print to file channel"}},
    {235,
     {"fprint.comma", "e", console::stmt_channel_print_comma, "console",
      "print to file channel, then pad to the zone"}},
    {236, {"channel", "e", console::stmt_channel_select, "console", "select file channel"}},
    {237, {"input.semi", "e", console::stmt_input, "console", "input into a variable"}},
    {238, {"finput", "e", files::stmt_item_input, "files", "input from file channel"}},
    {239, {"for", "eeeowt", stmt_for, "core", "counted loop start"}},
    {240, {"next", "", stmt_next, "core", "counted loop step"}},
    {241, {"lprint.on", "", console::stmt_printer_on, "console", "printer output on"}},
    {242, {"trap", "e", stmt_error_trap, "core", "error-trap switch"}},
    {243, {"flineinput", "e", files::stmt_line_input, "files", "line input from file channel"}},
    {244, {"get.here", "e", files::stmt_get_current, "files", "read record"}},
    {245, {"put.here", "e", files::stmt_put_current, "files", "write record"}},
    {246, {"mkdir", "e", files::stmt_mkdir, "files", "make directory"}},
    {247, {"rmdir", "e", files::stmt_rmdir, "files", "remove directory"}},
    {248, {"kill", "e", files::stmt_kill, "files", "delete file"}},
    {249, {"lprint.off", "", console::stmt_printer_off, "console", "printer output off"}},
    {250, {"fwrite", "e", console::stmt_channel_write_line, "console", "write to file channel, then a newline"}},
    {251, {"fwrite.comma", "e", console::stmt_channel_write_comma, "console", "write to file channel, then a comma"}},
    {252, {"letfield", "ee", stmt_let_field, "core", "record field assignment"}},
};

// Filler for bytes that have no row, for example 9, 233 or 255. The null mnemonic marks a
// non-statement, and the null handler must not be called, so a caller has to test the entry before
// running it. The summary is real text, which lets a listing describe such a byte without a
// special case.
constexpr OpcodeInfo kNotAStatement = {nullptr, nullptr, nullptr, nullptr, "not a statement"};

// Works in two passes whose order matters: the filler pass writes all 256 slots and would wipe out
// any row placed earlier.
constexpr std::array<OpcodeInfo, 256> build_table() {
    std::array<OpcodeInfo, 256> table{};
    for (auto& entry : table) entry = kNotAStatement;
    // The row for jif lands in slot 47 whatever its place in the list. If two rows carry the same
    // opcode, the later one replaces the earlier, so a new row needs a number that no other row
    // uses.
    for (const Row& row : kRows) table[row.opcode] = row.info;
    return table;
}

// Being constexpr, the table is complete before the program starts, so even static initialisers
// can use the lookups. In return each row must stay a constant expression: literals and function
// addresses, nothing computed at start-up.
constexpr std::array<OpcodeInfo, 256> kTable = build_table();

}  // namespace

// A uint8_t cannot exceed 255, so no range check is needed, and an unlisted byte yields the filler
// entry. The reference points into static storage and stays valid for the whole run.
const OpcodeInfo& opcode_info(uint8_t opcode) { return kTable[opcode]; }

// Scans the slots in ascending order; the first exact, case-sensitive match wins. The mnemonics
// are distinct, with number suffixes where names would clash (nop and nop.31, jmpx and jmpx.201),
// so each leads back to one opcode. A new row must keep that up, or the higher of two equal names
// cannot be found. The result is an int so that -1 stays apart from the byte values 0 to 255.
int opcode_by_mnemonic(std::string_view mnemonic) {
    // The counter has to be wider than the opcode: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (int op = 0; op < 256; ++op) {
        // The null test must come first: filler slots have no mnemonic, and building a string_view
        // from a null pointer for the comparison is undefined.
        if (kTable[op].mnemonic && mnemonic == kTable[op].mnemonic) return op;
    }
    return -1;
}

}  // namespace vex
