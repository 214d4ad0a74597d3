// The line input and item input statements of input channels.
#include "runtime/core/decimal.h"
#include "runtime/core/errors.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/target.h"
#include "runtime/files/text_readers.h"

namespace vex::files {
namespace {

// The selected channel, checked for text input.
Channel& input_channel(Runtime& rt) {
    Channel* c = find_channel(rt, rt.console.selected_channel);
    if (!c) runtime_error(rt, 1002);
    if (c->mode != kModeInput) runtime_error(rt, 1010);
    // The readers set end_flag while skipping past the data they return, so the last read still
    // succeeds. With "A" CR LF, the first line input gives A and sets the flag; the second raises
    // 1001 here.
    if (c->end_flag == 1) runtime_error(rt, 1001);
    return *c;
}

}  // namespace

void stmt_line_input(Runtime& rt) {
    const Target target = read_target(rt);
    Channel& c = input_channel(rt);
    StrBuf line;
    read_line(rt, c, line);
    assign_text(rt, target, line.data(), line.len);
}

void stmt_item_input(Runtime& rt) {
    const Target target = read_target(rt);
    Channel& c = input_channel(rt);
    StrBuf item;
    if (is_string_target(target.op.kind)) {
        read_item(rt, c, false, item);
        assign_text(rt, target, item.data(), item.len);
        return;
    }
    // Number form ends the item at a blank: "12 34" gives 12 and leaves 34 for the next read,
    // where string form takes the whole text as one item.
    read_item(rt, c, true, item);
    assign_number(rt, target, decimal_to_real(reinterpret_cast<const char*>(item.data()), item.len));
}

}  // namespace vex::files
