// The dialog statement with the program's own template, the message box
// with the built-in ones, and the dialog-item function that reads results.
#include <algorithm>

#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "runtime/functions/function_args.h"
#include "runtime/windows/dialog_engine.h"
#include "runtime/windows/windows_statements.h"

namespace vex::windows {
namespace {

constexpr size_t kTemplateLineMax = 255;
constexpr size_t kTitleMax = 127;

// Returns a copy of its own, which the template loop needs because it reads each element into the
// same buffer. A text of 300 characters cut at 255 loses its last 45; a shorter one comes back
// whole.
std::string text_of(const StrBuf& b, size_t max) {
    const std::string_view v = b.view();
    return std::string(v.substr(0, std::min(v.size(), max)));
}

// Message-box buttons by style & 7: the text-mode lines and the lines of
// the graphics modes.
const char* const kBoxButtons[][3] = {
    {"pushbutton,11,8,10,3,1,Ok", nullptr, nullptr},
    {"pushbutton,4,8,9,3,1,Ok", "pushbutton,16,8,10,3,2,Cancel", nullptr},
    {"pushbutton,4,8,8,3,4,Retry", "pushbutton,16,8,8,3,2,Cancel", nullptr},
    {"pushbutton,1,8,6,3,6,Yes", "pushbutton,10,8,6,3,7,No", "pushbutton,19,8,10,3,2,Cancel"},
    {"pushbutton,4,8,8,3,6,Yes", "pushbutton,16,8,8,3,7,No", nullptr},
};
// The rows stand in the same order as in kBoxButtons and use the same ids, since one style index
// picks from either table and the program tests the same id in each mode. A change to one table
// needs the same change in the other.
const char* const kGraphicsBoxButtons[][3] = {
    {"pushbutton,90,70,80,30,1,Ok", nullptr, nullptr},
    {"pushbutton,30,70,60,30,1,Ok", "pushbutton,130,70,80,30,2,Cancel", nullptr},
    {"pushbutton,30,70,60,30,4,Retry", "pushbutton,130,70,80,30,2,Cancel", nullptr},
    {"pushbutton,10,70,50,30,6,Yes", "pushbutton,80,70,50,30,7,No", "pushbutton,150,70,80,30,2,Cancel"},
    {"pushbutton,30,70,60,30,6,Yes", "pushbutton,130,70,80,30,7,No", nullptr},
};

}  // namespace

// Operands are consumed in the order template, count, x, y, width, height, title, and reading them
// in another order would take the wrong values. An array element yields up to count lines; a plain
// string yields one line at most.
void stmt_dialog(Runtime& rt) {
    // The template: an element of a string array and the elements after it.
    eval_block(rt);
    const Operand op = read_operand(rt);
    const bool element = op.kind == kStringElem || op.kind == kStringElemF;
    uint32_t first = 0, end = 0;
    StrBuf single;
    if (element) {
        first = element_address(rt, op);
        end = array_descriptor(rt, op.kind, op.index).end;
    } else {
        fetch_string(rt, op, single);
    }
    const int16_t count = arg_integer(rt);
    // Declarators in one declaration are evaluated left to right, so the four reads keep program
    // order. As arguments of a single call their order would be unspecified.
    const int16_t x = arg_integer(rt), y = arg_integer(rt), w = arg_integer(rt), h = arg_integer(rt);
    StrBuf title;
    arg_string(rt, title);

    std::vector<std::string> lines;
    if (!element) {
        // With one string there is nothing after it to read: a count of 5 still gives one line,
        // and 0 or less gives none.
        if (count > 0) lines.push_back(text_of(single, kTemplateLineMax));
    } else {
        // Only elements of the same array: the count cannot reach past its block.
        StrBuf line;
        for (int k = 0; k < count; ++k) {
            // Each element is a 6-byte descriptor. With first = 100, element 2 lies at 112 and is
            // read only if the array's block reaches 118. The 64-bit sum cannot wrap past the end
            // test.
            const uint64_t at = first + 6ull * static_cast<uint64_t>(k);
            if (at + 6 > end || at + 6 > rt.arena.size()) break;
            read_descriptor(rt, &rt.arena[at], true, line);
            lines.push_back(text_of(line, kTemplateLineMax));
        }
    }
    run_dialog(rt, lines, x, y, w, h, text_of(title, kTitleMax));
}

// The low three bits of the style choose the buttons and the bits in 0x70 the icon: style 0x24
// gives row 4, Yes and No, and the ? icon. The pressed button's state is read later by its id,
// such as 6 for Yes.
void stmt_message_box(Runtime& rt) {
    StrBuf message, title;
    arg_string(rt, message);
    arg_string(rt, title);
    const int16_t style = real_to_int16(arg_real(rt));

    const bool graphics = rt.console.display.screen_mode != console::kTextMode;
    std::vector<std::string> lines{std::string(graphics ? "ltext,40,20,210,30,100," : "ltext,5,2,26,4,100,") +
                                   text_of(message, kTitleMax)};
    // Styles past the five with buttons of their own get the Ok button.
    const int buttons = (style & 7) <= 4 ? (style & 7) : 0;
    for (const char* line : graphics ? kGraphicsBoxButtons[buttons] : kBoxButtons[buttons]) {
        if (line) lines.emplace_back(line);
    }
    const std::string icon_line = graphics ? "sp1,10,20,20,30,100," : "sp1,1,2,3,4,100,";
    const int icon = style & 0x70;
    if (icon == 0x20) lines.push_back(icon_line + "?");
    if (icon == 0x30) lines.push_back(icon_line + "!");
    if (icon == 0x40) lines.push_back(icon_line + "i");
    if (!graphics) {
        run_dialog(rt, lines, 18, 6, 32, 12, text_of(title, kTitleMax));
    } else {
        run_dialog(rt, lines, 140, 50, 250, rt.console.display.screen_mode == 8 ? 98 : 90, text_of(title, kTitleMax));
    }
}

// The result goes into out: an edit field or the file path gives its text, other items give 1 or
// 0. An unknown id leaves it empty.
double fn_dialog_item(Runtime& rt, StrBuf* out) {
    const int16_t id = functions::to_int16(functions::next_real(rt));
    // The id is read before this test, so the argument is consumed even when no text is wanted.
    if (!out) return 0;
    out->clear();
    const DialogState& d = rt.ui.dialog;
    const int n = std::min<int>(d.item_count, kDialogItems - 1);
    for (int i = 0; i < n; ++i) {
        const DialogItem& it = d.items[i];
        if (it.id != id) continue;
        if (it.kind == kItemEdit || (d.roles.file_path != 0 && it.id == d.roles.file_path)) {
            out->assign(d.texts[i].text);
            // The search goes on after a text, so a later item with the same id replaces it; the
            // first item that reports a state ends the search.
            continue;
        }
        out->assign(it.state ? "1" : "0");
        break;
    }
    return 0;
}

}  // namespace vex::windows
