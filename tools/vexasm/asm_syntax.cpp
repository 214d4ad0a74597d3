/*
 * Tables and conversions between names or constants and their coded form, in both directions. The
 * lookups scan small tables and signal an unknown code with nullptr and an unknown name with -1.
 * The constant functions come in pairs: a *_const_text call pads a number to a fixed width, and
 * the matching *_const_value call reads such text back. Nothing here keeps state between calls.
 */
#include "tools/vexasm/asm_syntax.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vex::vexasm {
namespace {

struct Named {
    uint8_t code;
    const char* name;
};

constexpr Named kOperators[] = {
    {42, "mul"}, {43, "add"}, {45, "sub"}, {47, "div"}, {92, "idiv"}, {94, "pow"},
    {199, "mod"}, {216, "or"}, {218, "and"}, {60, "lt"}, {61, "eq"}, {62, "gt"},
    {217, "ge"}, {219, "le"}, {220, "ne"},
};

// The codes named with a leading f are the plain variable code plus 64, for example i is 6 and fi
// is 70. The assembler tests and clears that bit directly, so a new pair has to keep the distance.
constexpr Named kPrefixes[] = {
    {1, "rc"}, {2, "s"}, {3, "r"}, {4, "ar"}, {5, "as"}, {6, "i"}, {7, "ai"}, {8, "ic"},
    {10, "l"}, {11, "al"}, {12, "lc"}, {31, "sc"},
    {66, "fs"}, {67, "fr"}, {68, "far"}, {69, "fas"}, {70, "fi"}, {71, "fai"}, {74, "fl"},
    {75, "fal"}, {253, "fn"},
};

// Decimal text as the C library's atol reads it, wrapping instead of saturating.
int64_t decimal_value(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // The sign is consumed here, so the digit loop starts after it; text without digits gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    // Negating in unsigned arithmetic keeps overflow well defined, where negating a signed value
    // could not represent every case.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

}  // namespace

const char* operator_name(uint8_t code) {
    for (const Named& op : kOperators) {
        if (op.code == code) return op.name;
    }
    return nullptr;
}

int operator_by_name(std::string_view name) {
    for (const Named& op : kOperators) {
        if (name == op.name) return op.code;
    }
    return -1;
}

const char* kind_prefix(uint8_t kind) {
    for (const Named& p : kPrefixes) {
        if (p.code == kind) return p.name;
    }
    return nullptr;
}

int kind_by_prefix(std::string_view prefix) {
    for (const Named& p : kPrefixes) {
        if (prefix == p.name) return p.code;
    }
    return -1;
}

int variable_kind_by_type(std::string_view type) {
    if (type == "int") return 6;
    if (type == "long") return 10;
    if (type == "real") return 3;
    if (type == "string") return 2;
    return -1;
}

int array_kind_by_type(std::string_view type) {
    if (type == "int") return 7;
    if (type == "long") return 11;
    if (type == "real") return 4;
    if (type == "string") return 5;
    return -1;
}

std::string quote_bytes(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out.push_back(static_cast<char>(c));
            } else {
                char hex[8];
                // Two hex digits cover a whole byte, so byte 7 becomes \x07 and byte 200 becomes
                // \xC8. The loop variable is unsigned, so bytes above 127 are not sign-extended.
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
    }
    out += '"';
    return out;
}

std::string int_const_text(int16_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10d", static_cast<int>(value));
    return buf;
}

std::string long_const_text(int32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15ld", static_cast<long>(value));
    return buf;
}

std::string real_const_text(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "% .6e", static_cast<double>(value));
    std::string text = buf;
    // Finite values with a two-digit exponent already fill 13 characters, as in " 1.500000e+00";
    // the padding matters for shorter results such as infinity.
    if (text.size() < 13) text.insert(0, 13 - text.size(), ' ');
    return text;
}

int16_t int_const_value(std::string_view text) {
    // Keeps the low 16 bits, so the text "65537" reads as 1 and "40000" as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(decimal_value(text) & 0xFFFF));
}

int32_t long_const_value(std::string_view text) {
    return static_cast<int32_t>(static_cast<uint32_t>(decimal_value(text) & 0xFFFFFFFF));
}

float real_const_value(std::string_view text) {
    char buf[64];
    // The view need not end in a zero byte, which strtod requires, so at most 63 characters are
    // copied and terminated.
    const size_t n = text.size() < sizeof buf - 1 ? text.size() : sizeof buf - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<float>(std::strtod(buf, nullptr));
}

std::optional<std::string> real_literal(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    // Tries growing precision and stops at the first text that reads back equal. Nine significant
    // digits are enough for a float. The sign test keeps -0.0 apart from 0.0, which compare equal.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value && std::signbit(std::strtof(buf, nullptr)) == std::signbit(value)) break;
    }
    std::string text = buf;
    // Plain decimals read better than "1e+01" where they stay short.
    if (text.find('e') != std::string::npos && std::fabs(value) >= 1e-4f && std::fabs(value) < 1e15f) {
        // 10 first comes out as "1e+01" and is rewritten here as "10.0". If no text with up to 12
        // decimals reads back equal, the exponent form stays.
        for (int decimals = 1; decimals <= 12; ++decimals) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
            if (std::strtof(buf, nullptr) == value) {
                text = buf;
                break;
            }
        }
    }
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace vex::vexasm
