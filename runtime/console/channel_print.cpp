// The channel print and channel write statements: items as text to the
// selected file channel.
#include "runtime/console/channel_text.h"
#include "runtime/console/console_statements.h"
#include "runtime/console/number_format.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"

namespace vex::console {
namespace {

// Evaluates one item, finds the selected channel, checks its mode, sends the item's text and then
// adds what the After value asks for. Print and write share the reading, the channel check and the
// output helper; they differ in the modes they accept, the number text and the quotes round
// strings. The channel's column lasts between statements: zone padding is worked out from it, and
// a line end sets it back to 1.
constexpr uint16_t kErrNoSuchChannel = 1002;
constexpr uint16_t kErrNotForOutput = 1011;

struct Item {
    bool is_string = false;
    uint8_t kind = 0;
    double number = 0;
};

// The item is read and evaluated before the channel is looked at.
Item read_item(Runtime& rt, StrBuf& text) {
    eval_block(rt);
    const Operand op = read_operand(rt);
    Item item;
    item.kind = op.kind;
    if (is_string_operand(op)) {
        item.is_string = true;
        fetch_string(rt, op, text);
    } else {
        item.number = fetch_real(rt, op);
    }
    return item;
}

// Print passes serial_allowed as true and write as false, so a serial channel takes print but
// fails write with 1011. runtime_error must not return here: ch is dereferenced after both tests.
files::Channel& output_channel(Runtime& rt, bool serial_allowed) {
    files::Channel* ch = files::find_channel(rt, rt.console.selected_channel);
    if (!ch) runtime_error(rt, kErrNoSuchChannel);
    const bool ok = ch->mode == files::kModeOutput || ch->mode == files::kModeAppend ||
                    (serial_allowed && ch->mode == files::kModeSerial);
    if (!ok) runtime_error(rt, kErrNotForOutput);
    return *ch;
}

// The item's bytes go to the channel in one piece: the channel byte output
// of each in turn, without a call per byte.
void out(Runtime& rt, files::Channel& ch, const uint8_t* bytes, uint32_t n, bool advance) {
    files::channel_write(rt, ch, bytes, n);
    // The column counts bytes, so a line feed inside a string adds one like any other byte.
    if (advance) ch.column = static_cast<uint16_t>(ch.column + n);
}

void out_byte(Runtime& rt, files::Channel& ch, uint8_t b, bool advance) { out(rt, ch, &b, 1, advance); }

enum class After { Newline, Nothing, Zone, Comma };

void channel_print(Runtime& rt, After after) {
    StrBuf text;
    const Item item = read_item(rt, text);
    files::Channel& ch = output_channel(rt, true);
    if (item.is_string) {
        out(rt, ch, text.data(), text.len, true);
    } else {
        char buf[kNumberBufferSize];
        const size_t n = channel_print_number(buf, item.kind, item.number);
        out(rt, ch, reinterpret_cast<const uint8_t*>(buf), static_cast<uint32_t>(n), true);
    }
    if (after == After::Newline) {
        out_byte(rt, ch, 10, false);
        ch.column = 1;
    } else if (after == After::Zone) {
        // The count is taken once, before the loop: out_byte moves the column on each pass, so
        // working it out again would change the bound. A count of 0 or less writes nothing.
        for (int i = channel_zone_spaces(static_cast<int16_t>(ch.column)); i > 0; --i) out_byte(rt, ch, ' ', true);
    }
}

void channel_write(Runtime& rt, After after) {
    StrBuf text;
    const Item item = read_item(rt, text);
    files::Channel& ch = output_channel(rt, false);
    if (item.is_string) {
        out_byte(rt, ch, '"', false);
        out(rt, ch, text.data(), text.len, false);
        out_byte(rt, ch, '"', false);
    } else {
        char buf[kNumberBufferSize];
        const size_t n = channel_write_number(buf, item.kind, item.number);
        out(rt, ch, reinterpret_cast<const uint8_t*>(buf), static_cast<uint32_t>(n), true);
    }
    if (after == After::Comma) {
        // The line stays open and the column is kept, so the next statement continues from here.
        out_byte(rt, ch, ',', false);
    } else {
        out_byte(rt, ch, 10, false);
        ch.column = 1;
    }
}

}  // namespace

void stmt_channel_print_line(Runtime& rt) { channel_print(rt, After::Newline); }
void stmt_channel_print_semicolon(Runtime& rt) { channel_print(rt, After::Nothing); }
void stmt_channel_print_comma(Runtime& rt) { channel_print(rt, After::Zone); }
void stmt_channel_write_line(Runtime& rt) { channel_write(rt, After::Newline); }
void stmt_channel_write_comma(Runtime& rt) { channel_write(rt, After::Comma); }

}  // namespace vex::console
