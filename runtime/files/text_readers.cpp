#include "runtime/files/text_readers.h"

#include "runtime/core/errors.h"
#include "runtime/files/channels.h"

namespace vex::files {
namespace {

constexpr int kCR = 13, kLF = 10, kEnd = 26;

bool handle_at_end(Runtime& rt, const Channel& c) {
    bool end = true;
    rt.machine.dos.files.at_end(c.handle, end);
    return end;
}

// One byte from the file; false when the read returned nothing.
bool read_one(Runtime& rt, const Channel& c, uint8_t& b) {
    uint32_t got = 0;
    return rt.machine.dos.files.read(c.handle, &b, 1, got) == platform::DosError::kNone && got == 1;
}

// The next byte of the text: the lookahead, else the file's next byte; 26
// at the end. The file's last byte counts as the end marker when it is one
// (26) or a line end; a last byte that is data is kept, so a file without
// a final line break or marker keeps all of its text.
int next_text_byte(Runtime& rt, Channel& c) {
    if (c.lookahead != kNoLookahead) {
        const int b = c.lookahead;
        c.lookahead = kNoLookahead;
        return b;
    }
    if (handle_at_end(rt, c)) return kEnd;
    uint8_t b = 0;
    if (!read_one(rt, c, b)) runtime_error(rt, 1003);
    if ((b == kCR || b == kLF) && handle_at_end(rt, c)) return kEnd;
    return b;
}

// After a line or an item: skips the line break (and for items the blanks
// and commas) up to the next data, which becomes the lookahead. A third CR
// or LF in a row is left for the next read, so blank lines come back as
// empty lines.
void skip_separators(Runtime& rt, Channel& c, int line_ends, bool item) {
    for (;;) {
        uint8_t b = 0;
        if (!read_one(rt, c, b)) {
            c.end_flag = 1;
            return;
        }
        if (b == kEnd) {
            c.end_flag = 1;
            return;
        }
        const bool last = handle_at_end(rt, c);
        if (b == kCR || b == kLF) {
            if (line_ends >= 2 && !last) {
                c.lookahead = b;
                return;
            }
            ++line_ends;
        } else if (item && (b == ' ' || b == ',')) {
            line_ends = 0;
        } else {
            c.lookahead = b;
            return;
        }
        if (last) {
            c.end_flag = 1;
            return;
        }
    }
}

}  // namespace

void read_line(Runtime& rt, Channel& c, StrBuf& line) {
    uint8_t* p = line.reserve(kMaxLine);
    uint32_t n = 0;
    bool ended_on_cr = false;
    for (;;) {
        const int b = next_text_byte(rt, c);
        if (b == kEnd) {
            c.end_flag = 1;
            break;
        }
        // A CR right after an LF is kept: LF CR is not a line break.
        if (b == kCR && !(n > 0 && p[n - 1] == kLF)) {
            ended_on_cr = true;
            break;
        }
        p[n++] = static_cast<uint8_t>(b);
        if (n == kMaxLine) break;
    }
    line.len = n;
    if (c.end_flag == 0) skip_separators(rt, c, ended_on_cr ? 1 : 0, false);
}

void read_item(Runtime& rt, Channel& c, bool number_form, StrBuf& item) {
    uint8_t* p = item.reserve(kMaxItem);
    uint32_t n = 0;
    bool started = false, stop = false, ended_on_line_end = false;
    int last = -1;
    item.len = 0;
    while (n < kMaxItem && last != kLF && last != ',' && last != kEnd && !stop) {
        const int b = next_text_byte(rt, c);
        last = b;
        if ((b == kCR || b == kLF) && !started) {
            started = true;
            continue;
        }
        if (b == kEnd) {
            c.end_flag = 1;
            if (!started) runtime_error(rt, 1001);
            break;
        }
        if (b != ' ') started = true;
        if (b == kCR || b == kLF || b == ',' || (b == ' ' && started && number_form)) {
            stop = true;
            ended_on_line_end = b == kCR || b == kLF;
            continue;
        }
        if (b == '"' && !number_form) continue;
        p[n++] = static_cast<uint8_t>(b);
    }
    if (c.end_flag == 0) skip_separators(rt, c, ended_on_line_end ? 1 : 0, true);
    while (n > 0 && p[n - 1] == ' ') --n;
    item.len = n;
}

}  // namespace vex::files
