// Reading one line of assembly source: words, numbers, string literals.
// Malformed text throws SyntaxError, which the assembler turns into a
// diagnostic for the line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex::vexasm {

struct SyntaxError {
    std::string message;
};

[[noreturn]] void fail(std::string message);

bool is_word_start(char c);
bool is_word_char(char c);

class Cursor {
public:
    explicit Cursor(std::string_view text) : s_(text) {}

    void skip_space();
    bool at_end();                 // only blanks remain
    char peek();                   // after blanks; '\0' at the end
    char peek_raw() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool eat(char c);              // after blanks
    void expect(char c, const char* what);
    std::string_view word();       // identifier (letters, digits, _ . $), may be empty
    std::string_view rest();       // the remaining text, blanks trimmed
    int64_t number();              // decimal or 0x hex, optional sign
    bool at_number();
    std::string string_literal();  // expects a double quote
    size_t position() const { return i_; }
    void set_position(size_t i) { i_ = i; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// Parses the whole text as one number (or fails).
int64_t parse_number(std::string_view text, const char* what);

// Splits at commas outside strings, brackets, braces and parentheses; each
// piece is trimmed. An empty text gives no pieces.
std::vector<std::string_view> split_arguments(std::string_view text);

std::string_view trim(std::string_view text);

// The line without its comment (from a ';' outside a string literal).
std::string_view strip_comment(std::string_view line);

}  // namespace vex::vexasm
