// A copy of what the program writes to the screen, as a UTF-8 stream on a
// host file (standard output in the headless front end). Text is buffered and
// written out at the next input, when the buffer fills, and at the end of the run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace vex::platform {

class TextMirror {
public:
    TextMirror() = default;
    TextMirror(const TextMirror&) = delete;
    TextMirror& operator=(const TextMirror&) = delete;
    ~TextMirror() { flush(); }

    // nullptr turns the mirror off.
    void set_output(std::FILE* out) {
        flush();
        out_ = out;
    }
    bool enabled() const { return out_ != nullptr; }

    // While paused nothing is copied: windows, controls and menus draw
    // through the character writer, but they are not text the program printed.
    void set_paused(bool p) { paused_ = p; }
    bool paused() const { return paused_; }

    // A glyph of code page 437, shown as the Unicode character of its meaning.
    void glyph(uint8_t ch);
    // A line break.
    void newline() {
        if (!out_ || paused_) return;
        pending_.push_back('\n');
        if (pending_.size() >= kFlushAt) flush();
    }
    // A terminal shows cursor-left moves as backspaces (so the line
    // editor's erase shows); a file or a pipe gets glyphs and line breaks only.
    void set_terminal(bool t) { terminal_ = t; }
    void cursor_left() {
        if (!out_ || !terminal_ || paused_) return;
        pending_.push_back('\b');
    }
    void flush();

private:
    static constexpr size_t kFlushAt = 1 << 16;

    std::FILE* out_ = nullptr;
    bool terminal_ = false;
    bool paused_ = false;
    std::string pending_;
};

// The UTF-8 text of one glyph as the screen shows it (byte 0 is a blank).
const std::string& glyph_utf8(uint8_t ch);

}  // namespace vex::platform
