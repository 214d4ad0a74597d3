// Names and texts that the assembler and the lister share, so that a listing
// always reads back as the bytes it came from.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vex::vexasm {

// Expression operators: mul add sub div idiv pow mod or and lt eq gt ge le ne.
const char* operator_name(uint8_t code);  // nullptr when the code has no name
int operator_by_name(std::string_view name);  // -1 when unknown

// Operand kind prefixes written before a colon (`i:3`, `fai:2[...]`, `ic:0`).
// nullptr for kinds that have no prefix (temporaries, functions, unused kinds).
const char* kind_prefix(uint8_t kind);
int kind_by_prefix(std::string_view prefix);  // -1 when unknown

// Variable types of declarations and parameters: int long real string.
// Returns the global variable kind (6, 10, 3, 2) or -1.
int variable_kind_by_type(std::string_view type);
// Array element kind of a type (7, 11, 4, 5) or -1.
int array_kind_by_type(std::string_view type);

// A double-quoted literal with \" \\ \n \r \t and \xHH escapes; every byte
// outside printable ASCII is escaped, so the text round-trips exactly.
std::string quote_bytes(std::string_view bytes);

// The constant texts as the compiler writes them, and their values as the
// loader reads them.
std::string int_const_text(int16_t value);    // 10 characters, right-aligned
std::string long_const_text(int32_t value);   // 15 characters
std::string real_const_text(float value);     // 13 characters, " 0.000000e+00" style
int16_t int_const_value(std::string_view text);
int32_t long_const_value(std::string_view text);
float real_const_value(std::string_view text);

// Shortest decimal text that reads back as the same float, always with a
// point or an exponent (so it is never taken for an integer); nullopt for
// infinities and NaNs.
std::optional<std::string> real_literal(float value);

}  // namespace vex::vexasm
