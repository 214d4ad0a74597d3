// The template line reader: kind names by their letters, numbers that the
// line's end cuts off, and the captions, states and patterns in the text.
#include <gtest/gtest.h>

#include "runtime/windows/dialog_template.h"

namespace vex::windows {
namespace {

using K = TemplateKind;

TEST(DialogTemplate, KindNamesByTheirLetters) {
    struct Case {
        const char* name;
        TemplateKind kind;
        bool save;
    };
    // Upper and lower case are mixed on purpose, as they must not matter. Names too short to tell
    // kinds apart, such as "c", "file" and "dir", stay Unknown, and the letter after "filename"
    // decides the save flag.
    const Case cases[] = {
        {"colours", K::Colours, false},    {"PushButton", K::PushButton, false},
        {"ok", K::DefaultButton, false},   {"LText", K::StaticText, false},
        {"sp1", K::Icon, false},           {"filepath", K::FilePath, false},
        {"FileList", K::FileList, false},  {"dirlist", K::DirectoryList, false},
        {"disklist", K::DriveList, false}, {"edit", K::EditField, false},
        {"filenameR", K::FileName, false}, {"FILENAMEw", K::FileName, true},
        {"radio", K::RadioButton, false},  {"group", K::GroupBox, false},
        {"check", K::CheckBox, false},     {"pok", K::PushButton, false},  // P is tried before OK
        {"c", K::Unknown, false},          {"", K::Unknown, false},
        {"file", K::Unknown, false},       {"dir", K::Unknown, false},
        {"xyz", K::Unknown, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so classify_kind has to write the flag for
        // every name, even an unknown one.
        bool save = !c.save;
        EXPECT_EQ(classify_kind(c.name, save), c.kind) << c.name;
        EXPECT_EQ(save, c.save) << c.name;
    }
}

TEST(DialogTemplate, LinesIntoNumbersAndText) {
    struct Case {
        const char* line;
        TemplateKind kind;
        std::array<int16_t, 5> numbers;
        const char* text;
    };
    // A number counts only if a comma follows it: in "push,1,2" the 2 is dropped. An empty field
    // gives 0, "7x" gives 7, and 99999 - 2 * 65536 = -31073. The text is all that follows the
    // fifth number's comma, with its own commas kept.
    const Case cases[] = {
        {"  PushButton, 10, 20, 80, 30, 5,  &Save", K::PushButton, {10, 20, 80, 30, 5}, "&Save"},
        {"push,1,2,3,4,5,", K::PushButton, {1, 2, 3, 4, 5}, ""},
        {"push,1,2,3,4,5", K::PushButton, {1, 2, 3, 4, 0}, ""},  // the id ends the line: not stored
        {"push,1,2", K::PushButton, {1, 0, 0, 0, 0}, ""},
        {"push,,-3,+4,7x,99999,a,b", K::PushButton, {0, -3, 4, 7, -31073}, "a,b"},  // 99999 wraps at 16 bits
        {"push", K::PushButton, {0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        const TemplateLine t = parse_template_line(c.line);
        EXPECT_EQ(t.kind, c.kind) << c.line;
        EXPECT_EQ(t.numbers, c.numbers) << c.line;
        EXPECT_EQ(t.text, c.text) << c.line;
    }
}

TEST(DialogTemplate, ColoursLineGivesOnlyTheFieldsItHas) {
    // Unlike the numbers of other kinds, a colour that ends the line is stored, here the 12.
    const TemplateLine t = parse_template_line("COL,1,14,12");
    EXPECT_EQ(t.kind, K::Colours);
    EXPECT_EQ(t.colours[0], 1);
    EXPECT_EQ(t.colours[1], 14);
    EXPECT_EQ(t.colours[2], 12);
    EXPECT_FALSE(t.colours[3]);
    // Empty fields keep their place: 3 is the second field and 9 the sixth, with the ones between
    // left unset.
    const TemplateLine gaps = parse_template_line("colors,, 3,,,,9,8");
    EXPECT_FALSE(gaps.colours[0]);
    EXPECT_EQ(gaps.colours[1], 3);
    EXPECT_EQ(gaps.colours[5], 9);  // a seventh field is not a colour
}

TEST(DialogTemplate, CaptionsStatesAndPatterns) {
    EXPECT_EQ(template_caption("&Save"), "Save");
    // The caption stops at the comma, so the state behind it is not shown.
    EXPECT_EQ(template_caption("E&xit,1"), "Exit");
    EXPECT_EQ(template_caption(""), "");
    EXPECT_TRUE(template_initial_state("Left,1"));
    // Any number above zero sets the state, and empty fields before it are passed over.
    EXPECT_TRUE(template_initial_state("Bold,,,2"));
    EXPECT_FALSE(template_initial_state("Left,0"));
    EXPECT_FALSE(template_initial_state("Left,-1"));
    EXPECT_FALSE(template_initial_state("Left"));
    std::string pattern;
    int16_t attribute = -1;
    template_pattern("*.TXT,16", pattern, attribute);
    EXPECT_EQ(pattern, "*.TXT");
    EXPECT_EQ(attribute, 16);
    // Both outputs still hold the first call's values, so the 0 below shows that a missing
    // attribute is written and 16 does not linger.
    template_pattern("*.BAS", pattern, attribute);
    EXPECT_EQ(pattern, "*.BAS");
    EXPECT_EQ(attribute, 0);
}

}  // namespace
}  // namespace vex::windows
