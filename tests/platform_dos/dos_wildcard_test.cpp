/*
 * Checks DOS wildcard matching by parsing each pattern into a template and comparing it with an
 * upper-case DOS name, name part and extension separately.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos_wildcard.h"

namespace vex::platform {
namespace {

TEST(DosWildcard, PartsMatchAsEightDotThreeTemplates) {
    // A pattern without a dot asks for an empty extension, so "*" matches MAKEFILE but not
    // README.TXT. A '?' may match nothing only at the end of its part: "READ?.*" takes READ.C,
    // while "A?C" refuses AC.
    const struct { const char* pattern; const char* name; bool match; } cases[] = {
        {"*.*", "README.TXT", true}, {"*.*", "MAKEFILE", true}, {"*.*", ".", true}, {"*.*", "..", true},
        {"*", "MAKEFILE", true}, {"*", "README.TXT", false},
        {"*.TXT", "README.TXT", true}, {"*.txt", "README.TXT", true}, {"*.TXT", "README.TX", false},
        {"R*.T*", "README.TXT", true}, {"R*ME.TXT", "RZ.TXT", true},  // '*' ends its part
        {"?????.TXT", "READ.TXT", true}, {"???.TXT", "READ.TXT", false},
        {"READ?.*", "READ.C", true}, {"READ?.*", "READS.C", true}, {"READ?.*", "READER.C", false},
        {"DATA", "DATA", true}, {"DATA", "DATA.BAK", false}, {"*.", "DATA", true}, {"*.", "DATA.BAK", false},
        {"A?C", "ABC", true}, {"A?C", "AC", false}, {"AB.?", "AB", true},
        {"NAMEISLONGER.TXT", "NAMEISLO.TXT", true},  // cut to 8.3 as DOS parses it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pattern_matches(parse_name_pattern(c.pattern), c.name), c.match) << c.pattern << " " << c.name;
    }
}

}  // namespace
}  // namespace vex::platform
