/*
 * Builds a text report on an application file from its raw bytes and keeps no state between calls.
 * The bytes split at kImageOffset: the front part is classified as a launcher, and the rest goes
 * to vexasm::parse_image, whose ImageParts supply the later lines. A file too short for a
 * launcher, or an image that breaks off, ends the report early with the lines gathered so far plus
 * one that says why.
 */
#include "host/program_info.h"

#include <cstdio>
#include <cstring>

#include "launcher/linux_launcher.h"
#include "runtime/core/loader.h"
#include "tools/vexasm/image_parts.h"
#include "tools/vexasm/launcher_stub.h"

namespace vex::host {
namespace {

using vexasm::Field;
using vexasm::low16;

constexpr size_t kWindowsHeaderOffsetField = 0x3C;
constexpr size_t kWindowsHeaderOffset = 0x2AC0;  // where the two-system launcher keeps its second header

// Reads fixed offsets without testing `size` itself, so the caller must have checked the length
// first. The exact stub match has to precede the ELF test: after it, ELF magic can only mean a
// launcher that differs from this build's.
std::string launcher_kind(const uint8_t* data, size_t size) {
    if (vexasm::is_launcher_stub(data, size)) {
        return "the Linux launcher of this vexasm (" + std::to_string(launcher::kLinuxLauncherCodeSize) +
               " bytes of code, padded to " + std::to_string(kImageOffset) + ")";
    }
    if (std::memcmp(data, "\x7f" "ELF", 4) == 0) return "a Linux launcher from another build";
    if (data[0] == 'M' && data[1] == 'Z') {
        // Little-endian: bytes C0 2A give 0x2AC0. The value comes from the file, so it serves as
        // an index only after it has matched the constant.
        const size_t second = data[kWindowsHeaderOffsetField] | data[kWindowsHeaderOffsetField + 1] << 8;
        if (second == kWindowsHeaderOffset && data[second] == 'N' && data[second + 1] == 'E') {
            return "a DOS and Windows 3.x launcher";
        }
        return "a DOS launcher";
    }
    return "unknown bytes";
}

// Stops at the first zero byte or at the end of the field. Other bytes outside printable ASCII are
// spelt out, so a name cannot send control codes to the terminal: 41 1B 42 00 gives A\x1BB.
std::string printable_name(const vexasm::ImageParts& parts) {
    std::string name;
    for (uint8_t c : parts.name) {
        if (c == 0) break;
        if (c >= 0x20 && c < 0x7F) {
            name += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            name += hex;
        }
    }
    return name;
}

// Only the lowest byte decides; the upper bytes of the tag are neither tested nor shown.
std::string version_text(uint32_t tag) {
    const unsigned last = tag & 0xFF;
    if (last == 'R') return "R (this runtime runs it)";
    char text[64];
    std::snprintf(text, sizeof text, "0x%02X, not R (the runtime refuses it)", last);
    return text;
}

std::string line(const char* what, const std::string& value) { return std::string(what) + ": " + value + "\n"; }

std::string n(uint32_t field) { return std::to_string(low16(field)); }
// These fields hold one less than the number of entries, so 0 prints as 1 and 9 as 10.
std::string entries(uint32_t count_field) { return std::to_string(low16(count_field) + 1u); }

}  // namespace

std::string describe_program(const uint8_t* data, size_t size) {
    std::string out = line("file", std::to_string(size) + " bytes");
    // Guards the fixed reads in launcher_kind and the unsigned subtraction below, which would wrap
    // for a shorter file. A file of exactly kImageOffset bytes passes and yields an empty image.
    if (size < kImageOffset) {
        return out + line("launcher", "none: the file is shorter than the " + std::to_string(kImageOffset) +
                                          " bytes of a launcher");
    }
    out += line("launcher", launcher_kind(data, size));
    vexasm::ImageParts p;
    std::string where;
    // The result is held back until the image line is written, so a damaged file still reports its
    // image size. After a failure `p` is not read.
    const bool whole = vexasm::parse_image(data + kImageOffset, size - kImageOffset, p, where);
    out += line("image", std::to_string(size - kImageOffset) + " bytes at offset " + std::to_string(kImageOffset));
    if (!whole) return out + line("damaged", "the image ends inside " + where);
    out += line("name", printable_name(p));
    out += line("version", version_text(p.field(Field::version)));
    out += line("screen", n(p.field(Field::screen_left)) + "," + n(p.field(Field::screen_top)) + " to " +
                              n(p.field(Field::screen_right)) + "," + n(p.field(Field::screen_bottom)));
    out += line("variables", entries(p.field(Field::int_count)) + " integer, " + entries(p.field(Field::long_count)) +
                                 " long, " + entries(p.field(Field::real_count)) + " real, " +
                                 entries(p.field(Field::string_count)) + " string, " +
                                 n(p.field(Field::array_count)) + " arrays");
    out += line("constants", std::to_string(p.int_consts.size()) + " integer, " +
                                 std::to_string(p.long_consts.size()) + " long, " +
                                 std::to_string(p.real_consts.size()) + " real, " +
                                 std::to_string(p.strtab.size() / vexasm::kStringEntrySize) + " string entries (" +
                                 std::to_string(p.pool.size()) + " bytes of text)");
    // Printed as stored, without the added one of the variable counts: 0 here means nothing is
    // shared.
    out += line("shared with a chain", n(p.field(Field::shared_int)) + " integer, " +
                                           n(p.field(Field::shared_long)) + " long, " +
                                           n(p.field(Field::shared_real)) + " real, " +
                                           n(p.field(Field::shared_string)) + " string, " +
                                           n(p.field(Field::shared_array)) + " arrays");
    out += line("user functions", std::to_string(p.functions.size()));
    out += line("code", std::to_string(p.code.size()) + " bytes; DATA starts at " + n(p.field(Field::data_start)));
    if (!p.tail.empty()) out += line("after the code", std::to_string(p.tail.size()) + " bytes");
    return out;
}

}  // namespace vex::host
