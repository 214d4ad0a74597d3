/*
 * Reads assembly source text through a cursor that holds a view of the text and an index which the
 * reading methods move forward. Most of them skip blanks first, so even a test such as at_end or
 * peek can move the index, though never past a character that matters. Malformed text goes through
 * fail, which throws, so code after a failed check relies on it not returning. The free functions
 * below work on plain views, and the views they and the cursor hand out point into the caller's
 * text, which must outlive them.
 */
#include "tools/vexasm/source_cursor.h"

namespace vex::vexasm {

void fail(std::string message) { throw SyntaxError{std::move(message)}; }

bool is_word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// Accepts '.' and '$' as well as digits, so a name like a.b$1 is one word, although none of these
// can begin one.
bool is_word_char(char c) {
    return is_word_start(c) || (c >= '0' && c <= '9') || c == '.' || c == '$';
}

void Cursor::skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
}

bool Cursor::at_end() {
    skip_space();
    return i_ >= s_.size();
}

char Cursor::peek() {
    skip_space();
    return i_ < s_.size() ? s_[i_] : '\0';
}

bool Cursor::eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
}

void Cursor::expect(char c, const char* what) {
    if (!eat(c)) fail(std::string("expected '") + c + "' " + what);
}

// An empty result means no word starts here; the index then rests on the first non-blank
// character, so the caller can try another reading.
std::string_view Cursor::word() {
    skip_space();
    const size_t start = i_;
    if (i_ < s_.size() && is_word_start(s_[i_])) {
        while (i_ < s_.size() && is_word_char(s_[i_])) ++i_;
    }
    return s_.substr(start, i_ - start);
}

std::string_view Cursor::rest() {
    skip_space();
    std::string_view r = s_.substr(i_);
    i_ = s_.size();
    return trim(r);
}

// A sign counts only when a digit follows it directly. Since peek has already passed the blanks,
// i_ is at the sign and i_ + 1 is its neighbour: "-5" passes, "- 5" does not.
bool Cursor::at_number() {
    const char c = peek();
    if (c >= '0' && c <= '9') return true;
    if ((c == '-' || c == '+') && i_ + 1 < s_.size()) return s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9';
    return false;
}

// Gathers the magnitude unsigned and applies the sign last. A leading zero without x stays
// decimal, so "010" is 10.
int64_t Cursor::number() {
    skip_space();
    bool negative = false;
    if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) negative = s_[i_++] == '-';
    if (i_ >= s_.size() || s_[i_] < '0' || s_[i_] > '9') fail("expected a number");
    uint64_t value = 0;
    if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
        i_ += 2;
        const size_t start = i_;
        for (; i_ < s_.size(); ++i_) {
            const char c = s_[i_];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else break;
            value = value * 16 + static_cast<uint64_t>(d);
            // Checking after each digit keeps value below 2^40 before the next multiplication, so
            // the 64-bit sum can't wrap and the later cast and negation are exact.
            if (value > 0xFFFFFFFFFFull) fail("number too large");
        }
        if (i_ == start) fail("expected hex digits after 0x");
    } else {
        for (; i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; ++i_) {
            value = value * 10 + static_cast<uint64_t>(s_[i_] - '0');
            if (value > 0xFFFFFFFFFFull) fail("number too large");
        }
    }
    // Rejects a number that runs into a word, such as "12ab", "0x1g" or "1.5", instead of leaving
    // the tail for the next read.
    if (i_ < s_.size() && is_word_char(s_[i_])) fail("unexpected character after a number");
    const int64_t v = static_cast<int64_t>(value);
    return negative ? -v : v;
}

// Returns an owned string, because decoded escapes differ from the source text. It may contain
// zero bytes, from \0 or \x00.
std::string Cursor::string_literal() {
    skip_space();
    if (i_ >= s_.size() || s_[i_] != '"') fail("expected a string in double quotes");
    ++i_;
    std::string out;
    for (;;) {
        if (i_ >= s_.size()) fail("string not closed");
        const char c = s_[i_++];
        if (c == '"') break;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i_ >= s_.size()) fail("string not closed");
        const char e = s_[i_++];
        switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'x': {
            int value = 0;
            // Takes exactly two digits: \x41 gives 4 * 16 + 1 = 65, and a third hex digit would be
            // ordinary text.
            for (int k = 0; k < 2; ++k) {
                const char h = i_ < s_.size() ? s_[i_] : '\0';
                int d;
                if (h >= '0' && h <= '9') d = h - '0';
                else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                else fail("\\x needs two hex digits");
                value = value * 16 + d;
                ++i_;
            }
            out.push_back(static_cast<char>(value));
            break;
        }
        default: fail(std::string("unknown escape \\") + e);
        }
    }
    return out;
}

int64_t parse_number(std::string_view text, const char* what) {
    Cursor c(text);
    if (!c.at_number()) fail(std::string("expected a number for ") + what);
    const int64_t v = c.number();
    if (!c.at_end()) fail(std::string("unexpected text after ") + what);
    return v;
}

std::string_view trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
    return t;
}

// For example, `a, [b, c], "x,y"` gives three pieces, as the inner commas sit at depth 1 or inside
// a string.
std::vector<std::string_view> split_arguments(std::string_view text) {
    std::vector<std::string_view> out;
    text = trim(text);
    if (text.empty()) return out;
    int depth = 0;
    bool in_string = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so \" doesn't end the string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') --depth;
        else if (c == ',' && depth == 0) {
            out.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The last piece has no comma after it. It is added even when empty, so "a," gives "a" and an
    // empty piece.
    out.push_back(trim(text.substr(start)));
    return out;
}

std::string_view strip_comment(std::string_view line) {
    bool in_string = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            // Tracking quotes keeps a ';' within a literal; if the string is never closed, the
            // whole line is returned.
            in_string = true;
        } else if (c == ';') {
            return line.substr(0, i);
        }
    }
    return line;
}

}  // namespace vex::vexasm
