// Facts about the machine and the run: free memory, the command line, the
// system name, the current directories and the system information items.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/str_buf.h"

namespace vex {
struct Runtime;
}

namespace vex::functions {

// DOS reports the largest free block in paragraphs; the count is taken as
// a signed 16-bit number, so above 512 KiB free it turns negative.
double free_memory_bytes(uint32_t free_bytes);

// The largest block DOS still has once the loader took its two arenas.
uint32_t emulated_free_block(const Runtime& rt);

// The command-line string without its leading spaces.
std::string_view command_line_text(const char* line, size_t capacity);

// Drive number from the drive directory function's first byte: A and a give 1.
int drive_number_of_letter(uint8_t letter);

// What the system information items report.
struct DisplayFacts {
    int16_t screen_mode = 0;
    int16_t mode_class = 0;
    int16_t screen_width = 640, screen_height = 200;  // pixels
    int16_t screen_right = 80, screen_bottom = 25;    // screen bounds
    int16_t max_x = 639, max_y = 199;                 // graphics library getmaxx(), getmaxy()
    int32_t max_colour = 15;
    int32_t max_palette = 31;
    uint8_t dos_major = 5, dos_minor = 0;
};
double system_information(const DisplayFacts& d, int16_t item);

double fn_free_memory(Runtime& rt, StrBuf* out);        // 19
double fn_system_information(Runtime& rt, StrBuf* out); // 35
double fn_system_name(Runtime& rt, StrBuf* out);        // 117
double fn_command_line(Runtime& rt, StrBuf* out);       // 118
double fn_current_directory(Runtime& rt, StrBuf* out);  // 120
double fn_drive_directory(Runtime& rt, StrBuf* out);    // 121

}  // namespace vex::functions
