// DOS wildcard patterns: a name is matched part by part against an 8.3
// template, as find first and find next do it.
#pragma once
#include <array>
#include <string_view>

namespace vex::platform {

// Eleven characters: the name part (8) and the extension (3), blank-padded.
// '*' fills the rest of its part with '?'; '?' matches any character, the
// padding included.
struct NamePattern {
    std::array<char, 11> chars{};
    bool any = false;  // all of it '?': every name matches ("*.*")
};

NamePattern parse_name_pattern(std::string_view pattern);

// `dos_name` is an upper-case DOS name ("README.TXT", ".", "..").
bool pattern_matches(const NamePattern& pattern, std::string_view dos_name);

bool has_wildcards(std::string_view name);

}  // namespace vex::platform
