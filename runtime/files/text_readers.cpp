#include "runtime/files/text_readers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/files/channels.h"

namespace vex::files {
namespace {

constexpr int kCR = 13, kLF = 10, kEnd = 26;

// The channel's bytes for one read: straight from the handle's read-ahead
// buffer (input channels have one), handed over as the reader goes on and
// when it is done; else through the handle a byte at a time.
class TextSource {
public:
    // The file is read only when a byte is wanted, as through the handle.
    TextSource(Runtime& rt, const Channel& c)
        : files_(rt.machine.dos.files), handle_(c.handle),
          direct_(files_.read_ahead_bytes(handle_, bytes_, n_, false)) {}
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;
    ~TextSource() {
        if (direct_) files_.take_ahead(handle_, used_);
    }

    // The handle is at the end of the file (a failed read counts as the end).
    bool at_end() {
        if (!direct_) {
            bool end = true;
            files_.at_end(handle_, end);
            return end;
        }
        if (used_ < n_) return false;
        files_.take_ahead(handle_, used_);
        used_ = 0;
        files_.read_ahead_bytes(handle_, bytes_, n_, true);
        return n_ == 0;
    }

    // One byte from the file; false when the read returned nothing.
    bool read(uint8_t& b) {
        if (!direct_) {
            uint32_t got = 0;
            return files_.read(handle_, &b, 1, got) == platform::DosError::kNone && got == 1;
        }
        if (at_end()) return false;
        b = bytes_[used_++];
        return true;
    }

    // Copies the bytes that follow up to the next CR, LF or 26, at most
    // `room`, as long as they are already read: bytes a line takes as they
    // are. Returns how many.
    uint32_t copy_plain(uint8_t* out, uint32_t room) {
        if (!direct_) return 0;
        const uint8_t* from = bytes_ + used_;
        const size_t avail = std::min<size_t>(room, n_ - used_);
        size_t k = 0;
        // Eight bytes at a time while none of them is special. The word
        // with the special byte is stored whole: its bytes from there on lie
        // within `room` and are not counted.
        for (; k + 8 <= avail; k += 8) {
            uint64_t word;
            std::memcpy(&word, from + k, 8);
            std::memcpy(out + k, &word, 8);
            if (const uint64_t special = special_bytes(word)) {
                k += static_cast<size_t>(std::countr_zero(special)) / 8;
                used_ += k;
                return static_cast<uint32_t>(k);
            }
        }
        while (k < avail && !is_special(from[k])) {
            out[k] = from[k];
            ++k;
        }
        used_ += k;
        return static_cast<uint32_t>(k);
    }

private:
    static bool is_special(uint8_t b) { return b <= kEnd && (b == kCR || b == kLF || b == kEnd); }

    // The high bit of each byte of `word` that equals `b`, and maybe of
    // bytes above such a byte (the borrow of the subtraction): the lowest
    // one marked is exact.
    static uint64_t bytes_equal(uint64_t word, uint8_t b) {
        constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        const uint64_t x = word ^ (kOnes * b);
        return (x - kOnes) & ~x & kHighs;
    }
    // The lowest bits are the first byte.
    static_assert(std::endian::native == std::endian::little);
    static uint64_t special_bytes(uint64_t word) {
        return bytes_equal(word, kCR) | bytes_equal(word, kLF) | bytes_equal(word, kEnd);
    }

    platform::FileTable& files_;
    const int handle_;
    const uint8_t* bytes_ = nullptr;  // set with direct_
    size_t n_ = 0;
    const bool direct_;
    size_t used_ = 0;
};

// The next byte of the text: the lookahead, else the file's next byte; 26
// at the end. The file's last byte counts as the end marker when it is one
// (26) or a line end; a last byte that is data is kept, so a file without
// a final line break or marker keeps all of its text.
int next_text_byte(Runtime& rt, TextSource& in, Channel& c) {
    if (c.lookahead != kNoLookahead) {
        const int b = c.lookahead;
        c.lookahead = kNoLookahead;
        return b;
    }
    if (in.at_end()) return kEnd;
    uint8_t b = 0;
    if (!in.read(b)) runtime_error(rt, 1003);
    if ((b == kCR || b == kLF) && in.at_end()) return kEnd;
    return b;
}

// After a line or an item: skips the line break (and for items the blanks
// and commas) up to the next data, which becomes the lookahead. A third CR
// or LF in a row is left for the next read, so blank lines come back as
// empty lines.
void skip_separators(TextSource& in, Channel& c, int line_ends, bool item) {
    for (;;) {
        uint8_t b = 0;
        if (!in.read(b)) {
            c.end_flag = 1;
            return;
        }
        if (b == kEnd) {
            c.end_flag = 1;
            return;
        }
        const bool last = in.at_end();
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
    TextSource in(rt, c);
    uint8_t* p = line.reserve(kMaxLine);
    uint32_t n = 0;
    int line_ends = 0;  // what the line's end took: CR 1, a lone LF the whole line end
    const bool lf_ends = rt.machine.dos.text_lines == platform::TextLines::kAny;
    for (;;) {
        if (c.lookahead == kNoLookahead) {
            n += in.copy_plain(p + n, kMaxLine - n);
            if (n == kMaxLine) break;
        }
        const int b = next_text_byte(rt, in, c);
        if (b == kEnd) {
            c.end_flag = 1;
            break;
        }
        // A CR right after an LF is kept: LF CR is not a line break.
        if (b == kCR && !(n > 0 && p[n - 1] == kLF)) {
            line_ends = 1;
            break;
        }
        if (b == kLF && lf_ends) {
            line_ends = 2;  // a following CR or LF is the next line's end
            break;
        }
        p[n++] = static_cast<uint8_t>(b);
        if (n == kMaxLine) break;
    }
    line.len = n;
    if (c.end_flag == 0) skip_separators(in, c, line_ends, false);
}

void read_item(Runtime& rt, Channel& c, bool number_form, StrBuf& item) {
    TextSource in(rt, c);
    uint8_t* p = item.reserve(kMaxItem);
    uint32_t n = 0;
    bool started = false, stop = false, ended_on_line_end = false;
    int last = -1;
    item.len = 0;
    while (n < kMaxItem && last != kLF && last != ',' && last != kEnd && !stop) {
        const int b = next_text_byte(rt, in, c);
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
    if (c.end_flag == 0) skip_separators(in, c, ended_on_line_end ? 1 : 0, true);
    while (n > 0 && p[n - 1] == ' ') --n;
    item.len = n;
}

}  // namespace vex::files
