// Decodes what a terminal sends in raw mode into PC keys and mouse reports:
// plain and UTF-8 text, control characters, the escape sequences of xterm,
// VT220, rxvt, the Linux console and tmux (with their Shift, Alt and Ctrl
// forms), Alt as an ESC prefix, and SGR (1006) and X10 mouse reports.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vex::host {

struct TerminalEvent {
    enum class Kind { Key, Break, Mouse };
    Kind kind = Kind::Key;
    uint16_t key = 0;  // Key: scan code and character code

    // Mouse: 1-based cell, which button changed (1 left, 2 right, 4 middle;
    // 0 for a move), and whether it went down.
    int column = 0, row = 0;
    uint16_t button = 0;
    bool pressed = false;
};

class KeyDecoder {
public:
    void feed(std::string_view bytes) { pending_.append(bytes); }

    // The next complete event; false when none is (an unfinished sequence
    // stays until more bytes come or flush_partial() is called).
    bool next(TerminalEvent& ev);

    // Bytes wait for the rest of a sequence (a lone ESC, half a UTF-8 character).
    bool has_partial() const { return !pending_.empty(); }

    // Nothing more came for a while: a waiting ESC is the Esc key (or Alt
    // with what follows), a cut UTF-8 character is dropped.
    void flush_partial() { flushing_ = true; }

private:
    enum class Parse { Event, Skip, Incomplete };
    // Parses at pending_[0]; on Event or Skip sets `used` to the bytes taken.
    Parse parse(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const;
    Parse parse_csi(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const;
    Parse parse_ss3(std::string_view in, TerminalEvent& ev, size_t& used, bool alt) const;

    std::string pending_;
    bool flushing_ = false;
};

}  // namespace vex::host
