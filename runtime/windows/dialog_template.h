// Dialog templates: one text line per item, "kind, x, y, w, h, id, text".
// Reading a line needs nothing of the runtime, so the reader stands alone.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vex::windows {

enum class TemplateKind : uint8_t {
    Unknown,  // makes an item that takes part in nothing
    Colours,  // sets the dialog colours, makes no item
    PushButton,
    DefaultButton,
    StaticText,
    Icon,
    FilePath,
    FileList,
    DirectoryList,
    DriveList,
    EditField,
    FileName,
    RadioButton,
    GroupBox,
    CheckBox,
};

// The kind a kind name stands for; only some letters of the name count,
// in any case. `save` is set for a file-name field whose ninth letter is W.
TemplateKind classify_kind(std::string_view name, bool& save);

struct TemplateLine {
    TemplateKind kind = TemplateKind::Unknown;
    bool save = false;
    // x, y, width, height, id; a number that ends the line is not stored.
    std::array<int16_t, 5> numbers{};
    std::string text;  // the rest of the line after its leading spaces
    // A colours line: the six dialog colours it gives, in their order.
    std::array<std::optional<int16_t>, 6> colours{};
};

TemplateLine parse_template_line(std::string_view line);

// A decimal number as the template reader takes it: leading spaces, an
// optional sign, digits; anything else ends it. Wraps at 16 bits.
int16_t template_number(std::string_view s);

// An item's caption: the text up to the next comma, without & characters.
std::string template_caption(std::string_view text);
// What follows the caption of a radio button or check box: after one or
// more commas, a number above 0 starts it set.
bool template_initial_state(std::string_view text);
// A file list's text: the pattern up to the next comma, then the attribute.
void template_pattern(std::string_view text, std::string& pattern, int16_t& attribute);

}  // namespace vex::windows
