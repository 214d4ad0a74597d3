/*
 * Turns an ImageParts into the bytes of a program image and back. serialize_image and parse_image
 * walk the same fixed sequence of 32-bit fields, fixed-width constants and sized blocks, so a
 * change to the order in one has to be made in the other. Parsing keeps the raw field values and
 * whatever follows the code, so serializing the result of a successful parse gives back the same
 * bytes. Reading goes through Reader, whose failure flag stays set after the first short read.
 */
#include "tools/vexasm/image_parts.h"

namespace vex::vexasm {
namespace {

// Indexed by the Field value, so the order must match the enum exactly. A name left out would
// shift those after it and leave a null pointer in the last slot, which field_by_name would then
// compare against.
constexpr const char* kFieldNames[kFieldCount] = {
    "reserved", "screen_left", "screen_top", "screen_right", "screen_bottom",
    "shared_int", "shared_long", "shared_real", "shared_array", "shared_string",
    "function_count",
    "int_count", "long_count", "real_count", "reserved17", "string_count", "array_count",
    "int_const_count", "long_const_count", "version", "real_const_count",
    "pool_size", "strtab_size", "data_start", "code_size",
};

// Most significant byte first, whatever the host's byte order: 0x20202052 goes out as 20 20 20 52.
void put32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// pos never passes size, so size - pos can't wrap around and the bounds checks hold for any n.
// Once ok is false, later reads return zero or an empty string and leave pos alone, so a caller
// may make several reads before checking.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    uint32_t get32() {
        if (!ok || size - pos < 4) {
            ok = false;
            return 0;
        }
        const uint8_t* p = data + pos;
        pos += 4;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    std::string get(size_t n) {
        if (!ok || size - pos < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
};

}  // namespace

const char* field_name(Field field) { return kFieldNames[static_cast<size_t>(field)]; }

// An exact, case-sensitive match; a result other than -1 converts straight back to a Field.
int field_by_name(std::string_view name) {
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (name == kFieldNames[i]) return static_cast<int>(i);
    }
    return -1;
}

// Counts come from the fields, not from the table sizes: with int_const_count 5 and two texts in
// int_consts, 5 is written and two texts follow.
std::string serialize_image(const ImageParts& p) {
    std::string out;
    auto field = [&](Field f) { put32(out, p.field(f)); };
    for (Field f : {Field::reserved, Field::screen_left, Field::screen_top, Field::screen_right,
                    Field::screen_bottom}) {
        field(f);
    }
    out.append(reinterpret_cast<const char*>(p.name.data()), p.name.size());
    for (Field f : {Field::shared_int, Field::shared_long, Field::shared_real, Field::shared_array,
                    Field::shared_string, Field::function_count}) {
        field(f);
    }
    for (const FunctionEntry& fn : p.functions) {
        put32(out, fn.offset);
        put32(out, fn.kind);
    }
    for (Field f : {Field::int_count, Field::long_count, Field::real_count, Field::reserved17,
                    Field::string_count, Field::array_count, Field::int_const_count}) {
        field(f);
    }
    for (const std::string& c : p.int_consts) out += c;
    field(Field::long_const_count);
    for (const std::string& c : p.long_consts) out += c;
    field(Field::version);
    field(Field::real_const_count);
    for (const std::string& c : p.real_consts) out += c;
    field(Field::pool_size);
    out += p.pool;
    field(Field::strtab_size);
    out += p.strtab;
    field(Field::data_start);
    field(Field::code_size);
    out += p.code;
    out += p.tail;
    return out;
}

// Starts from an empty p, so nothing survives from an earlier parse. After a failure p holds only
// the parts read so far.
bool parse_image(const uint8_t* data, size_t size, ImageParts& p, std::string& where) {
    p = ImageParts{};
    Reader r{data, size};
    auto field = [&](Field f, const char* what) {
        p.field(f) = r.get32();
        if (!r.ok && where.empty()) where = what;
        return r.ok;
    };
    auto block = [&](size_t n, const char* what) {
        std::string s = r.get(n);
        if (!r.ok && where.empty()) where = what;
        return s;
    };
    where.clear();
    for (Field f : {Field::reserved, Field::screen_left, Field::screen_top, Field::screen_right,
                    Field::screen_bottom}) {
        if (!field(f, "the screen bounds")) return false;
    }
    std::string name = block(kProgramNameSize, "the program name");
    // A failed block is empty, so this has to come before the loop that indexes all 30 bytes.
    if (!r.ok) return false;
    for (size_t i = 0; i < kProgramNameSize; ++i) p.name[i] = static_cast<uint8_t>(name[i]);
    for (Field f : {Field::shared_int, Field::shared_long, Field::shared_real, Field::shared_array,
                    Field::shared_string, Field::function_count}) {
        if (!field(f, "the shared counts")) return false;
    }
    // 0x00000102 gives 2 entries, and the table can't exceed 255; the field itself keeps the raw
    // value.
    const unsigned functions = p.field(Field::function_count) & 0xFF;
    for (unsigned i = 0; i < functions; ++i) {
        FunctionEntry fn;
        fn.offset = r.get32();
        fn.kind = r.get32();
        if (!r.ok) {
            where = "the user function table";
            return false;
        }
        p.functions.push_back(fn);
    }
    for (Field f : {Field::int_count, Field::long_count, Field::real_count, Field::reserved17,
                    Field::string_count, Field::array_count, Field::int_const_count}) {
        if (!field(f, "the variable counts")) return false;
    }
    // A count of 0x00010003 reads 3 texts of 10 bytes, 30 in all. Checking on each pass stops at
    // the first short one instead of adding up to 65535 empty strings.
    for (unsigned i = 0; i < low16(p.field(Field::int_const_count)); ++i) {
        p.int_consts.push_back(block(kIntConstWidth, "the integer constants"));
        if (!r.ok) return false;
    }
    if (!field(Field::long_const_count, "the long constant count")) return false;
    for (unsigned i = 0; i < low16(p.field(Field::long_const_count)); ++i) {
        p.long_consts.push_back(block(kLongConstWidth, "the long constants"));
        if (!r.ok) return false;
    }
    if (!field(Field::version, "the version tag")) return false;
    if (!field(Field::real_const_count, "the real constant count")) return false;
    for (unsigned i = 0; i < low16(p.field(Field::real_const_count)); ++i) {
        p.real_consts.push_back(block(kRealConstWidth, "the real constants"));
        if (!r.ok) return false;
    }
    if (!field(Field::pool_size, "the string pool size")) return false;
    p.pool = block(low16(p.field(Field::pool_size)), "the string pool");
    if (!r.ok) return false;
    if (!field(Field::strtab_size, "the string constant table size")) return false;
    p.strtab = block(low16(p.field(Field::strtab_size)), "the string constant table");
    if (!r.ok) return false;
    if (!field(Field::data_start, "the DATA start")) return false;
    if (!field(Field::code_size, "the code size")) return false;
    p.code = block(low16(p.field(Field::code_size)), "the code");
    if (!r.ok) return false;
    // Bytes left over after the code are not an error; with none left the tail is empty.
    p.tail.assign(reinterpret_cast<const char*>(data + r.pos), size - r.pos);
    return true;
}

}  // namespace vex::vexasm
