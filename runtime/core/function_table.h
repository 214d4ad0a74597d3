// The one function-code table: every code an operand of kind 253 may carry.
#pragma once
#include <cstdint>
#include <string_view>

namespace vex {

struct Runtime;
struct StrBuf;

// A numeric function returns its value; a string function writes *out and returns 0.
using FunctionHandler = double (*)(Runtime&, StrBuf* out);

struct FunctionInfo {
    const char* name;          // name in the assembly language
    const char* args;          // one letter per argument operand: n number, s string, a array element, x any
    char result;               // 'n' or 's'
    FunctionHandler handler;   // nullptr: not built yet
    const char* subsystem;
};

// The built-in with this code, or nullptr (user functions and non-codes).
const FunctionInfo* builtin_function(uint16_t code);

// The code of a built-in's name, or -1.
int function_by_name(std::string_view name);

inline bool is_user_function_code(uint16_t code) {
    return (code >= 80 && code <= 99) || (code >= 180 && code <= 199);
}
inline bool is_string_function_code(uint16_t code) { return code >= 100; }

}  // namespace vex
