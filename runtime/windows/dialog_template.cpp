/*
 * Turns one line of a dialog template into a kind, five numbers and a text, and splits that text
 * further for the kinds that need it. parse_template_line cuts at commas, has classify_kind judge
 * the first field and template_number read the numeric ones. The text it leaves may still hold
 * commas; the caption, initial state and pattern readers take it from there. Nothing is kept
 * between calls, and short or malformed lines give defaults instead of an error.
 */
#include "runtime/windows/dialog_template.h"

namespace vex::windows {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Letter n (1-based) of the name in upper case, or 0 past its end.
char letter(std::string_view name, size_t n) { return n <= name.size() ? upper(name[n - 1]) : 0; }

// Only the name is folded to upper case, so the prefix must be given in capitals.
bool begins(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (upper(name[i]) != prefix[i]) return false;
    }
    return true;
}

std::string_view skip_spaces(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

// The first test that fits wins, so the order matters: COL goes before the single letters, and a D
// name with L in both fourth and fifth place is a directory list. "filepath" has P as its fifth
// letter and becomes a file path.
TemplateKind classify_kind(std::string_view name, bool& save) {
    save = false;
    const char first = letter(name, 1);
    if (begins(name, "COL")) return TemplateKind::Colours;
    if (first == 'P') return TemplateKind::PushButton;
    if (begins(name, "OK")) return TemplateKind::DefaultButton;
    if (begins(name, "LT")) return TemplateKind::StaticText;
    if (begins(name, "SP")) return TemplateKind::Icon;
    if (first == 'F' && letter(name, 5) == 'P') return TemplateKind::FilePath;
    if (first == 'F' && letter(name, 5) == 'L') return TemplateKind::FileList;
    if (first == 'D' && letter(name, 4) == 'L') return TemplateKind::DirectoryList;
    if (first == 'D' && letter(name, 5) == 'L') return TemplateKind::DriveList;
    if (first == 'E') return TemplateKind::EditField;
    if (first == 'F' && letter(name, 5) == 'N') {
        save = letter(name, 9) == 'W';
        return TemplateKind::FileName;
    }
    if (first == 'R') return TemplateKind::RadioButton;
    if (first == 'G') return TemplateKind::GroupBox;
    if (begins(name, "CH")) return TemplateKind::CheckBox;
    return TemplateKind::Unknown;
}

// Text without digits gives 0 and "12ab" gives 12. The sum is kept unsigned so that wrapping is
// defined: "40000" comes out as -25536.
int16_t template_number(std::string_view s) {
    s = skip_spaces(s);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    uint16_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = static_cast<uint16_t>(v * 10u + (s[i] - '0'));
    if (negative) v = static_cast<uint16_t>(0u - v);
    return static_cast<int16_t>(v);
}

// "pushbutton,1,8,6,3,6,Yes" gives the numbers 1, 8, 6, 3, 6 and the text "Yes". An item line that
// stops early keeps zeros for the rest, its id included.
TemplateLine parse_template_line(std::string_view line) {
    TemplateLine out;
    line = skip_spaces(line);
    const size_t comma = line.find(',');
    out.kind = classify_kind(line.substr(0, comma), out.save);
    if (comma == std::string_view::npos) return out;
    std::string_view rest = line.substr(comma + 1);

    if (out.kind == TemplateKind::Colours) {
        // Every field counts here, the last one too; an empty one changes nothing.
        for (auto& colour : out.colours) {
            const size_t end = rest.find(',');
            const std::string_view field = rest.substr(0, end);
            // An empty field leaves its optional unset: "COL,1,,4" gives the first and third
            // colours and lets the second stand.
            if (!skip_spaces(field).empty()) colour = template_number(field);
            if (end == std::string_view::npos) break;
            rest = rest.substr(end + 1);
        }
        return out;
    }

    for (int16_t& n : out.numbers) {
        const size_t end = rest.find(',');
        if (end == std::string_view::npos) return out;  // the line ends in this number
        n = template_number(rest.substr(0, end));
        rest = rest.substr(end + 1);
    }
    out.text = std::string(skip_spaces(rest));
    return out;
}

std::string template_caption(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, text.find(','))) {
        if (c != '&') out.push_back(c);
    }
    return out;
}

// "Red,,1" starts set; "Red" and "Red,0" do not.
bool template_initial_state(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    size_t i = comma;
    while (i < text.size() && text[i] == ',') ++i;
    return template_number(text.substr(i)) > 0;
}

// "*.TXT,16" gives the pattern "*.TXT" and the attribute 16; without a comma the attribute is 0.
void template_pattern(std::string_view text, std::string& pattern, int16_t& attribute) {
    const size_t comma = text.find(',');
    pattern = std::string(text.substr(0, comma));
    attribute = comma == std::string_view::npos ? 0 : template_number(text.substr(comma + 1));
}

}  // namespace vex::windows
