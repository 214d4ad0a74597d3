/*
 * Matches DOS names against wildcard patterns by laying both out as eleven characters, eight for
 * the name and three for the extension, and comparing them place by place. A pattern is parsed
 * once and can then be tested against many names, each of which is split anew.
 */
#include "platform/dos/dos_wildcard.h"

#include <algorithm>

namespace vex::platform {
namespace {

// Fills `width` template characters from `part`, '*' meaning "any rest".
void fill_part(std::string_view part, char* out, size_t width) {
    size_t k = 0;
    for (char c : part) {
        if (k == width) break;
        if (c == '*') {
            while (k < width) out[k++] = '?';
            break;
        }
        out[k++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    while (k < width) out[k++] = ' ';
}

std::array<char, 11> split_name(std::string_view name) {
    std::array<char, 11> out{};
    // Handled apart because splitting at the dot would leave the name part blank and lose the
    // dots.
    if (name == "." || name == "..") {
        out.fill(' ');
        for (size_t i = 0; i < name.size(); ++i) out[i] = '.';
        return out;
    }
    const size_t dot = name.rfind('.');
    fill_part(name.substr(0, dot), out.data(), 8);
    fill_part(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), out.data() + 8, 3);
    return out;
}

}  // namespace

NamePattern parse_name_pattern(std::string_view pattern) {
    NamePattern p;
    if (pattern == "." || pattern == "..") {
        p.chars = split_name(pattern);
        return p;
    }
    const size_t dot = pattern.find('.');
    fill_part(pattern.substr(0, dot), p.chars.data(), 8);
    fill_part(dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1), p.chars.data() + 8, 3);
    p.any = std::all_of(p.chars.begin(), p.chars.end(), [](char c) { return c == '?'; });
    return p;
}

bool pattern_matches(const NamePattern& pattern, std::string_view dos_name) {
    // This shortcut also lets "*.*" match "." and "..".
    if (pattern.any) return true;
    const std::array<char, 11> name = split_name(dos_name);
    for (size_t i = 0; i < 11; ++i) {
        if (pattern.chars[i] != '?' && pattern.chars[i] != name[i]) return false;
    }
    return true;
}

bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace vex::platform
