// Helpers of the assembler and lister tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vexasm/assembler.h"
#include "tools/vexasm/image_parts.h"

namespace vex::test {

// The bare image of a source that must assemble.
inline std::string image_of(std::string_view source) {
    std::vector<vexasm::Diagnostic> diagnostics;
    vexasm::AssembleOptions options;
    options.image_only = true;
    std::string image = vexasm::assemble(source, options, diagnostics);
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with
    // whatever assemble returned.
    for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d) << "\nin:\n" << source;
    return image;
}

// The diagnostics of a source that must not assemble.
inline std::vector<vexasm::Diagnostic> errors_of(std::string_view source) {
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string out = vexasm::assemble(source, {}, diagnostics);
    // A source with errors must give no bytes at all, not a partly built file.
    EXPECT_TRUE(out.empty());
    return diagnostics;
}

inline vexasm::ImageParts parts_of(const std::string& image) {
    vexasm::ImageParts parts;
    std::string where;
    // EXPECT is used because the ASSERT forms return without a value, which a function with a
    // result cannot do. After a failed parse the caller still gets parts as far as they were
    // filled.
    EXPECT_TRUE(vexasm::parse_image(reinterpret_cast<const uint8_t*>(image.data()), image.size(), parts, where))
        << where;
    return parts;
}

inline std::string code_of(std::string_view source) { return parts_of(image_of(source)).code; }

// "FF FE 06 00 01" -> bytes.
inline std::string hex(std::string_view text) {
    std::string out;
    int nibbles = 0, value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else continue;
        // Two digits make a byte: F, F gives 15 * 16 + 15 = 255. Other characters are skipped
        // wherever they stand, and a single digit left at the end is dropped.
        value = value * 16 + d;
        if (++nibbles == 2) {
            out.push_back(static_cast<char>(value));
            nibbles = value = 0;
        }
    }
    return out;
}

inline std::string to_hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would give a negative index into digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each byte goes through uint8_t first, so values above 127 are not sign-extended over the higher
// bytes. The caller must keep at + 3 inside s.
inline uint32_t be32(const std::string& s, size_t at) {
    return uint32_t{uint8_t(s[at])} << 24 | uint32_t{uint8_t(s[at + 1])} << 16 | uint32_t{uint8_t(s[at + 2])} << 8 |
           uint8_t(s[at + 3]);
}
// Bytes 01 02 give 0x0102, and at + 1 must lie inside s.
inline uint16_t be16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]));
}

}  // namespace vex::test
