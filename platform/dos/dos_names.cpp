#include "platform/dos/dos_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <ostream>

#include "platform/cp437.h"

namespace vex::platform {
namespace {

// Decodes one UTF-8 sequence at s[i]; `valid` turns false on a malformed one.
char32_t next_code_point(std::string_view s, size_t& i, bool& valid) {
    const auto b = static_cast<uint8_t>(s[i++]);
    if (b < 0x80) return b;
    int extra = (b >= 0xF0 && b < 0xF8) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
    if (extra < 0 || i + extra > s.size()) {
        valid = false;
        return b;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto c = static_cast<uint8_t>(s[i]);
        if ((c & 0xC0) != 0x80) {
            valid = false;
            return b;
        }
        cp = cp << 6 | (c & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string cp437_name_to_host(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) append_utf8(out, c == 0 ? U'_' : cp437_to_unicode(static_cast<uint8_t>(c)));
    return out;
}

bool host_name_to_cp437(std::string_view host, std::string& out) {
    out.clear();
    bool all = true;
    for (size_t i = 0; i < host.size();) {
        bool valid = true;
        const char32_t cp = next_code_point(host, i, valid);
        const int byte = valid ? (cp < 0x80 ? static_cast<int>(cp) : unicode_to_cp437(cp)) : -1;
        if (byte <= 0) {
            all = false;
            out.push_back('_');
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return all;
}

namespace {

constexpr std::array<bool, 256> make_dos_name_chars() {
    std::array<bool, 256> ok{};
    for (int c = 128; c < 256; ++c) ok[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) ok[c] = true;
    for (int c = '0'; c <= '9'; ++c) ok[c] = true;
    for (char c : std::string_view("!#$%&'()-@^_`{}~")) ok[static_cast<uint8_t>(c)] = true;
    return ok;
}

// A table, not a test per character: every name of a large folder is checked.
constexpr std::array<bool, 256> kDosNameChars = make_dos_name_chars();

// What each byte of a host name gives an alias: blanks and dots nothing (0),
// letters in upper case, characters DOS refuses '_'.
constexpr std::array<char, 256> make_alias_chars() {
    std::array<char, 256> to{};
    for (int c = 1; c < 256; ++c) {
        const int u = c >= 'a' && c <= 'z' ? c - 32 : c;
        to[c] = c == ' ' || c == '.' ? 0 : static_cast<char>(kDosNameChars[u] ? u : '_');
    }
    return to;
}

constexpr std::array<char, 256> kAliasChars = make_alias_chars();

}  // namespace

bool is_dos_name_char(uint8_t c) { return kDosNameChars[c]; }

uint64_t DosName::leading() const {
    uint64_t v;
    std::memcpy(&v, text_, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

uint32_t DosName::trailing() const {
    uint32_t v;
    std::memcpy(&v, text_ + 8, 4);
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

uint32_t DosName::hash() const {
    uint64_t a;
    uint32_t b;
    std::memcpy(&a, text_, 8);
    std::memcpy(&b, text_ + 8, 4);
    const uint64_t h = (a ^ static_cast<uint64_t>(b) * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
}

std::ostream& operator<<(std::ostream& out, const DosName& name) { return out << name.view(); }

uint8_t dos_attributes(std::string_view host, unsigned mode) {
    uint8_t attr = S_ISDIR(mode) ? kAttrDirectory : S_ISREG(mode) ? kAttrArchive : kAttrSystem;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= kAttrReadOnly;
    if (!host.empty() && host[0] == '.') attr |= kAttrHidden;
    return attr;
}

std::string dos_upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

namespace {

// Eight bytes at a time: every name of a large folder is tested twice.
bool all_ascii(std::string_view s) {
    uint64_t any = 0;
    size_t i = 0;
    uint64_t word;
    for (; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        any |= word;
    }
    if (i < s.size() && s.size() >= 8) {  // the last eight bytes, some of them again
        std::memcpy(&word, s.data() + s.size() - 8, 8);
        any |= word;
    } else {
        for (; i < s.size(); ++i) any |= static_cast<uint8_t>(s[i]);
    }
    return (any & 0x8080808080808080ull) == 0;
}

// The 8.3 test and upper-casing of a code page 437 name.
DosName plain_form(std::string_view name) {
    if (name.size() > DosName::kMost) return {};
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) return {};
    const size_t base = dot == std::string_view::npos ? name.size() : dot;
    const size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || ext > 3) return {};
    if (dot != std::string_view::npos && ext == 0) return {};
    char upper[DosName::kMost];
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<uint8_t>(name[i]);
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
        if (c != '.' && !kDosNameChars[c]) return {};
        upper[i] = static_cast<char>(c);
    }
    return DosName(std::string_view(upper, name.size()));
}

}  // namespace

DosName plain_dos_form(std::string_view host) {
    // A code page 437 character takes at most three bytes of UTF-8; most
    // names of a large folder are too long at a glance.
    if (host.size() > 3 * DosName::kMost) return {};
    if (all_ascii(host)) return plain_form(host);
    std::string name;
    if (!host_name_to_cp437(host, name)) return {};
    return plain_form(name);
}

std::string plain_dos_name(std::string_view host) { return plain_dos_form(host).str(); }

DosName short_alias_form(std::string_view host, unsigned attempt) {
    std::string converted;
    std::string_view name = host;
    if (!all_ascii(host)) {
        host_name_to_cp437(host, converted);
        name = converted;
    }
    const size_t first = name.find_first_not_of('.');
    name = first == std::string_view::npos ? std::string_view() : name.substr(first);
    const size_t dot = name.rfind('.');
    char out[16];
    size_t n = 0;
    // Up to `most` characters of an alias part: upper case, blanks and dots
    // dropped, characters DOS refuses replaced by '_'.
    const auto take = [&](std::string_view part, size_t most) {
        size_t got = 0;
        for (size_t i = 0; i < part.size() && got < most; ++i) {
            const char c = kAliasChars[static_cast<uint8_t>(part[i])];
            if (c != 0) out[n + got++] = c;
        }
        n += got;
        return got;
    };
    if (take(dot == std::string_view::npos ? name : name.substr(0, dot), 2) == 0) out[n++] = '_';
    out[n++] = '~';
    // FNV-1a of the host bytes and the attempt: fixed across runs and builds.
    // Eight bytes a round: the loop's own steps cost more than a byte's.
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    const auto* bytes = reinterpret_cast<const uint8_t*>(host.data());
    size_t i = 0;
    for (; i + 8 <= host.size(); i += 8) {
        mix(bytes[i]), mix(bytes[i + 1]), mix(bytes[i + 2]), mix(bytes[i + 3]);
        mix(bytes[i + 4]), mix(bytes[i + 5]), mix(bytes[i + 6]), mix(bytes[i + 7]);
    }
    for (; i < host.size(); ++i) mix(bytes[i]);
    for (int k = 0; k < 4; ++k) mix(static_cast<uint8_t>(attempt >> (8 * k)));
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int k = 0; k < 5; ++k) {
        out[n++] = kDigits[h % 36];
        h /= 36;
    }
    if (dot != std::string_view::npos) {
        out[n++] = '.';
        if (take(name.substr(dot + 1), 3) == 0) --n;
    }
    return DosName(std::string_view(out, n));
}

std::string short_alias(std::string_view host, unsigned attempt) { return short_alias_form(host, attempt).str(); }

}  // namespace vex::platform
