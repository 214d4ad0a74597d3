/*
 * Writes the full assembly listing of a program file: a launcher note, the header directives, the
 * function entries, the constants, the code and any bytes after it. The code is listed first
 * although its text comes late, because the header needs the DATA start found there and the
 * function entries need its labels. Many directives appear only where the image differs from a
 * default or from what its parts imply. An image that does not parse becomes raw bytes from start
 * to end. The same cut at the launcher also yields the StatementText used for traces.
 */
#include "tools/disasm/lister.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "runtime/core/loader.h"
#include "tools/disasm/code_printer.h"
#include "tools/vexasm/asm_syntax.h"
#include "tools/vexasm/image_parts.h"
#include "tools/vexasm/launcher_stub.h"

namespace vex::disasm {
namespace {

using vexasm::Field;
using vexasm::ImageParts;

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Values above 16 bits go to hex: 65535 stays decimal and 65536 becomes 0x00010000.
std::string num32(uint32_t v) { return v > 0xFFFF ? hex32(v) : std::to_string(v); }

// Sixteen bytes to a line, each line starting with the directive. Empty data writes nothing at
// all.
void raw_lines(std::string& out, const char* directive, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; i += 16) {
        out += directive;
        for (size_t k = i; k < size && k < i + 16; ++k) {
            char buf[8];
            std::snprintf(buf, sizeof buf, " 0x%02X", data[k]);
            out += buf;
        }
        out += '\n';
    }
}

void raw_lines(std::string& out, const char* directive, const std::string& bytes) {
    raw_lines(out, directive, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A string constant table exactly as .sconst lines rebuild it: entry 0 empty,
// then every entry's text following the previous one's in the pool.
bool canonical_strings(const ImageParts& p) {
    // Without a table no entry could account for pool bytes, so the pool has to be empty as well.
    if (p.strtab.empty()) return p.pool.empty();
    // The assembler writes entry 0 only together with a first string.
    if (p.strtab.size() == vexasm::kStringEntrySize) return false;
    if (p.strtab.size() % vexasm::kStringEntrySize != 0) return false;
    const auto* t = reinterpret_cast<const uint8_t*>(p.strtab.data());
    for (int i = 0; i < 6; ++i) {
        if (t[i] != 0) return false;
    }
    size_t offset = 0;
    for (size_t at = 6; at < p.strtab.size(); at += 6) {
        const size_t off = size_t{t[at + 1]} << 8 | t[at + 2];
        const size_t len = size_t{t[at + 4]} << 8 | t[at + 5];
        // Each offset must equal the sum of the lengths before it: lengths 3 and 4 need offsets 0
        // and 3. Gaps, overlaps and reordered texts fail here, as do nonzero values in bytes 0 and
        // 3, which .sconst cannot express.
        if (t[at] != 0 || t[at + 3] != 0 || off != offset) return false;
        offset += len;
    }
    // The pool must end where the last text ends. For lengths 3 and 4 that is 7 bytes. This also
    // keeps the substr calls for .sconst inside the pool.
    return offset == p.pool.size();
}

void list_header(std::string& out, const ImageParts& p, uint32_t computed_data_start) {
    // Only zero bytes at the end are cut. One in the middle of the name stays and is left to
    // quote_bytes().
    size_t name_len = vexasm::kProgramNameSize;
    while (name_len > 0 && p.name[name_len - 1] == 0) --name_len;
    if (name_len > 0) {
        out += ".name " + vexasm::quote_bytes(std::string_view(reinterpret_cast<const char*>(p.name.data()), name_len)) + "\n";
    }
    const uint32_t sl = p.field(Field::screen_left), st = p.field(Field::screen_top);
    const uint32_t sr = p.field(Field::screen_right), sb = p.field(Field::screen_bottom);
    // The screen 1 1 80 25 is the default and is not written; one different value brings out all
    // four.
    if (sl != 1 || st != 1 || sr != 80 || sb != 25) {
        out += ".screen " + num32(sl) + " " + num32(st) + " " + num32(sr) + " " + num32(sb) + "\n";
    }
    std::string shared;
    const std::pair<const char*, Field> shared_keys[] = {{"int", Field::shared_int}, {"long", Field::shared_long},
                                                         {"real", Field::shared_real}, {"array", Field::shared_array},
                                                         {"string", Field::shared_string}};
    for (const auto& [key, f] : shared_keys) {
        if (p.field(f) != 0) shared += std::string(" ") + key + " " + num32(p.field(f));
    }
    if (!shared.empty()) out += ".shared" + shared + "\n";
    const uint32_t version = p.field(Field::version);
    if (version != vexasm::kVersionTag) {
        // The tag is the 32-bit field read as four characters, high byte first.
        const char tag[4] = {char(version >> 24), char(version >> 16), char(version >> 8), char(version)};
        out += ".version " + vexasm::quote_bytes(std::string_view(tag, 4)) + "\n";
    }
    out += ".vars int " + num32(p.field(Field::int_count)) + " long " + num32(p.field(Field::long_count)) +
           " real " + num32(p.field(Field::real_count)) + " string " + num32(p.field(Field::string_count)) +
           " array " + num32(p.field(Field::array_count)) + "\n";
    // A count or size follows from the parts themselves, so a .field line is written only when the
    // header disagrees with them. This keeps an inconsistent header visible instead of silently
    // correcting it.
    auto field_if = [&](Field f, uint32_t expected) {
        if (p.field(f) != expected) out += std::string(".field ") + vexasm::field_name(f) + " " + num32(p.field(f)) + "\n";
    };
    field_if(Field::reserved, 0);
    field_if(Field::reserved17, 0);
    field_if(Field::function_count, static_cast<uint32_t>(p.functions.size()));
    field_if(Field::int_const_count, static_cast<uint32_t>(p.int_consts.size()));
    field_if(Field::long_const_count, static_cast<uint32_t>(p.long_consts.size()));
    field_if(Field::real_const_count, static_cast<uint32_t>(p.real_consts.size()));
    field_if(Field::pool_size, static_cast<uint32_t>(p.pool.size()));
    field_if(Field::strtab_size, static_cast<uint32_t>(p.strtab.size()));
    // The expected value comes from the DATA statements that list_code() recognised, and is 0 when
    // there are none.
    field_if(Field::data_start, computed_data_start);
    field_if(Field::code_size, static_cast<uint32_t>(p.code.size()));
}

void list_constants(std::string& out, const ImageParts& p) {
    for (const std::string& c : p.int_consts) {
        const int16_t v = vexasm::int_const_value(c);
        // The plain number is used only if int_const_text() turns the value back into exactly the
        // same text. Any other spelling is quoted, so its bytes are kept.
        out += c == vexasm::int_const_text(v) ? ".iconst " + std::to_string(v) + "\n" : ".iconst " + vexasm::quote_bytes(c) + "\n";
    }
    for (const std::string& c : p.long_consts) {
        const int32_t v = vexasm::long_const_value(c);
        out += c == vexasm::long_const_text(v) ? ".lconst " + std::to_string(v) + "\n" : ".lconst " + vexasm::quote_bytes(c) + "\n";
    }
    for (const std::string& c : p.real_consts) {
        // Written back as the text itself: a real's canonical text need not
        // come back from its value.
        out += ".rconst " + vexasm::quote_bytes(c) + "\n";
    }
    if (canonical_strings(p)) {
        const auto* t = reinterpret_cast<const uint8_t*>(p.strtab.data());
        // Starts at the second entry, because the empty entry 0 is implied by the first .sconst
        // line.
        for (size_t at = 6; at < p.strtab.size(); at += 6) {
            const size_t off = size_t{t[at + 1]} << 8 | t[at + 2];
            const size_t len = size_t{t[at + 4]} << 8 | t[at + 5];
            out += ".sconst " + vexasm::quote_bytes(std::string_view(p.pool).substr(off, len)) + "\n";
        }
        return;
    }
    // A table that .sconst lines would not rebuild is written in two parts: the pool in pieces of
    // 48 bytes, then the entries with their own offsets and lengths, entry 0 included.
    for (size_t i = 0; i < p.pool.size(); i += 48) {
        out += ".pool " + vexasm::quote_bytes(std::string_view(p.pool).substr(i, 48)) + "\n";
    }
    const auto* t = reinterpret_cast<const uint8_t*>(p.strtab.data());
    size_t at = 0;
    for (; at + 6 <= p.strtab.size(); at += 6) {
        out += ".strentry " + std::to_string(t[at + 1] << 8 | t[at + 2]) + " " + std::to_string(t[at + 4] << 8 | t[at + 5]);
        // Bytes 0 and 3 of an entry are added as a pair, and only if one of them is nonzero.
        if (t[at] != 0 || t[at + 3] != 0) out += " " + std::to_string(t[at]) + " " + std::to_string(t[at + 3]);
        out += "\n";
    }
    // What is left here is shorter than one entry and can only be shown as bytes.
    if (at < p.strtab.size()) raw_lines(out, ".strbytes", t + at, p.strtab.size() - at);
}

}  // namespace

std::string list_image(const uint8_t* data, size_t size) {
    std::string out;
    ImageParts parts;
    std::string where;
    if (!vexasm::parse_image(data, size, parts, where)) {
        out += "; the image (" + std::to_string(size) + " bytes) ends inside " + where + "; shown as raw bytes\n";
        out += ".raw\n";
        raw_lines(out, "bytes", data, size);
        return out;
    }
    const CodeListing code = list_code(parts);
    list_header(out, parts, code.data_start);
    for (size_t slot = 0; slot < parts.functions.size(); ++slot) {
        const vexasm::FunctionEntry& fn = parts.functions[slot];
        // A string result (kind 2 or 66) takes the codes from 180, the others from 80.
        const unsigned kind = fn.kind & 0xBF;
        // The mask drops bit 64, so kind 66 counts as 2. Slot 3 is then number 183, or 83 for
        // another kind.
        const size_t code_number = (kind == 2 ? 180 : 80) + slot;
        // An offset above 0xFFFF has no label and is written in hex; a smaller one uses its label
        // if it has one.
        out += ".fnentry " + (fn.offset <= 0xFFFF ? code.target_text(fn.offset) : hex32(fn.offset)) + " " +
               num32(fn.kind) + "    ; fn:" + std::to_string(code_number) + "\n";
    }
    list_constants(out, parts);
    out += "\n";
    out += code.text;
    if (!parts.tail.empty()) {
        out += "; bytes after the code\n";
        raw_lines(out, ".tail", parts.tail);
    }
    return out;
}

std::string list_program(const uint8_t* data, size_t size) {
    // Too short to hold an image, so at most the first 256 bytes are shown, as comment lines. A
    // file of exactly the launcher size goes on with an empty image.
    if (size < kImageOffset) {
        std::string out = "; " + std::to_string(size) + " bytes: too short for a launcher of " +
                          std::to_string(kImageOffset) + " bytes and a program image\n";
        raw_lines(out, "; launcher", data, size < 256 ? size : 256);
        return out;
    }
    // The launcher check changes only this comment line. The image after it is listed the same way
    // in both cases.
    std::string out = vexasm::is_launcher_stub(data, size) ? "; launcher: the Linux launcher of vexasm\n"
                                                           : "; launcher: 19697 bytes not written by vexasm\n";
    out += list_image(data + kImageOffset, size - kImageOffset);
    return out;
}

std::shared_ptr<const StatementText> make_statement_text(const uint8_t* file, size_t size) {
    // Cuts at the same offset as list_program(), so a pc here means the same as the offsets in the
    // listing.
    if (size < kImageOffset) return nullptr;
    ImageParts parts;
    std::string where;
    if (!vexasm::parse_image(file + kImageOffset, size - kImageOffset, parts, where)) return nullptr;
    return std::make_shared<const StatementText>(std::move(parts));
}

// The header only declares StatementText, so this function lets callers use one without seeing its
// definition.
std::string statement_text(const StatementText& text, size_t pc) { return text.at(pc); }

}  // namespace vex::disasm
