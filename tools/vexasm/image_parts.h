// A program image taken apart into its fields and tables, in file order.
// The assembler fills one and writes it out; the lister reads one back from
// any bytes and prints it. Count fields are kept as the raw 32-bit values that
// stand in the file, so an image whose counts disagree with its tables can be
// written on purpose.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex::vexasm {

// The 4-byte fields of the image, in file order.
enum class Field : uint8_t {
    reserved, screen_left, screen_top, screen_right, screen_bottom,
    shared_int, shared_long, shared_real, shared_array, shared_string,
    function_count,
    int_count, long_count, real_count, reserved17, string_count, array_count,
    int_const_count, long_const_count, version, real_const_count,
    pool_size, strtab_size, data_start, code_size,
};
constexpr size_t kFieldCount = 25;

// The field's name in the assembly language (`.field NAME VALUE`).
const char* field_name(Field field);
// -1 when the name is not a field.
int field_by_name(std::string_view name);

constexpr size_t kProgramNameSize = 30;
constexpr size_t kIntConstWidth = 10;
constexpr size_t kLongConstWidth = 15;
constexpr size_t kRealConstWidth = 13;
constexpr size_t kStringEntrySize = 6;
constexpr uint32_t kVersionTag = 0x20202052;  // three blanks, then "R"

struct FunctionEntry {
    uint32_t offset;  // low 16 bits: entry offset of the header in the code
    uint32_t kind;    // last byte: result operand kind
};

struct ImageParts {
    std::array<uint32_t, kFieldCount> fields{};
    std::array<uint8_t, kProgramNameSize> name{};
    std::vector<FunctionEntry> functions;
    std::vector<std::string> int_consts;   // raw texts, kIntConstWidth bytes each
    std::vector<std::string> long_consts;  // kLongConstWidth bytes each
    std::vector<std::string> real_consts;  // kRealConstWidth bytes each
    std::string pool;
    std::string strtab;  // raw bytes, normally 6 per entry
    std::string code;
    std::string tail;    // bytes after the code (none in a compiled image)

    uint32_t& field(Field f) { return fields[static_cast<size_t>(f)]; }
    uint32_t field(Field f) const { return fields[static_cast<size_t>(f)]; }
};

// Writes every field as it stands and every table in full.
std::string serialize_image(const ImageParts& parts);

// Reads an image the way the loader does (the low 16 bits of a count, the last
// byte of the function count). Fails, with `where` naming the part that ran
// past the end, when the bytes end early.
bool parse_image(const uint8_t* data, size_t size, ImageParts& parts, std::string& where);

inline uint16_t low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

}  // namespace vex::vexasm
