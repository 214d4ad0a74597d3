/*
 * Answers queries about memory, display, DOS version, command line and directories. Handlers
 * gather state from the runtime and pass it to small computations that work on plain values, such
 * as display_facts feeding system_information. Numbers are returned directly, while text goes into
 * out with a return value of 0.
 */
#include "runtime/functions/system.h"

#include <string>

#include "runtime/core/runtime.h"
#include "runtime/functions/dos_access.h"
#include "runtime/functions/function_args.h"

namespace vex::functions {

namespace {

constexpr int16_t kPixelMode = console::kPixelMode;

// The display state as the system information items read it. The graphics
// library's getmaxx() and getmaxy() are the screen size less one in every
// graphics mode; in text mode the library is closed and the screen keeps the
// size of the text mode's display state.
DisplayFacts display_facts(const Runtime& rt) {
    const console::DisplayState& s = rt.console.display;
    DisplayFacts d;
    d.screen_mode = s.screen_mode;
    d.mode_class = s.mode_class;
    d.screen_width = s.screen_width;
    d.screen_height = s.screen_height;
    d.max_x = static_cast<int16_t>(s.screen_width - 1);
    d.max_y = static_cast<int16_t>(s.screen_height - 1);
    d.max_colour = s.max_colour;
    d.max_palette = s.max_palette;
    // These bounds come from the program header, not the display state; items 1 and 2 report them
    // in text mode.
    d.screen_right = static_cast<int16_t>(rt.header.screen_right);
    d.screen_bottom = static_cast<int16_t>(rt.header.screen_bottom);
    d.dos_major = rt.machine.dos_version_major;
    d.dos_minor = rt.machine.dos_version_minor;
    return d;
}

}  // namespace

double free_memory_bytes(uint32_t free_bytes) {
    // 600000 bytes are 37500 paragraphs, which read as -28036 and give -448576. Counts past 0xFFFF
    // are held there, so they give -16.
    const uint32_t paragraphs = free_bytes / 16;
    const int16_t reported = static_cast<int16_t>(paragraphs > 0xFFFF ? 0xFFFF : paragraphs);
    return reported * 16.0;
}

uint32_t emulated_free_block(const Runtime& rt) {
    // The sum is 64-bit so that two large sizes cannot wrap, and the comparison below keeps the
    // subtraction from going under zero.
    const uint64_t taken = uint64_t{rt.arena.size()} + rt.heap.size();
    return taken >= rt.machine.free_memory ? 0 : static_cast<uint32_t>(rt.machine.free_memory - taken);
}

// The view points into line itself, so it is valid only as long as that buffer. Without a NUL the
// scan stops at capacity.
std::string_view command_line_text(const char* line, size_t capacity) {
    size_t end = 0;
    while (end < capacity && line[end] != '\0') ++end;
    size_t start = 0;
    while (start < end && line[start] == ' ') ++start;
    return {line + start, end - start};
}

// 'C' is 67 and gives 3; 'c' is 99, gives 35 and then 3. '@' gives 0, the default drive, and bytes
// below it give negative numbers.
int drive_number_of_letter(uint8_t letter) {
    int d = letter - 64;
    if (d > 32) d -= 32;
    return d;
}

double system_information(const DisplayFacts& d, int16_t item) {
    const bool text_mode = d.screen_mode == 0;
    switch (item) {
    case 1: return text_mode ? d.screen_right : d.screen_width;
    case 2: return text_mode ? d.screen_bottom : d.screen_height;
    case 3: return d.max_x + 1;
    case 4: return d.max_y + 1;
    case 5: return d.max_colour;
    case 6: return d.max_palette;
    // The pixel mode reports its class instead of its own mode number.
    case 7: return d.screen_mode == kPixelMode ? d.mode_class : d.screen_mode;
    case 10: return d.screen_width;
    case 11: return d.screen_height;
    case 13: return d.dos_major;
    case 14: return d.dos_minor;
    // Widened before the addition, so the largest 32-bit colour number cannot overflow.
    case 17: return static_cast<double>(d.max_colour) + 1;
    default: return 0;
    }
}

double fn_free_memory(Runtime& rt, StrBuf*) { return free_memory_bytes(emulated_free_block(rt)); }

double fn_system_information(Runtime& rt, StrBuf*) {
    return system_information(display_facts(rt), to_int16(next_real(rt)));
}

double fn_system_name(Runtime& rt, StrBuf* out) {
    skip_argument(rt);
    out->assign("SYSTEM");
    return 0;
}

double fn_command_line(Runtime& rt, StrBuf* out) {
    out->assign(command_line_text(rt.command_line, sizeof rt.command_line));
    return 0;
}

double fn_current_directory(Runtime& rt, StrBuf* out) {
    out->assign(current_directory_text(rt));
    return 0;
}

double fn_drive_directory(Runtime& rt, StrBuf* out) {
    StrBuf arg;
    next_string(rt, arg);
    // Cleared before the lookup, so a drive that does not exist yields an empty text.
    out->clear();
    const uint8_t letter = arg.len ? arg.data()[0] : 0;
    std::string path;
    if (!drive_current_directory(rt, drive_number_of_letter(letter), path)) return 0;
    // The letter keeps the case it was given in: "c" with directory DATA gives c:\DATA.
    const char head[3] = {static_cast<char>(letter), ':', '\\'};
    out->assign(std::string_view(head, 3));
    out->append(path);
    return 0;
}

}  // namespace vex::functions
