// Drives a program in a detached tmux server of its own (its own socket, no
// configuration), as a user at a terminal would: keys in, the pane's text,
// colours, cursor and modes out. The server is killed when the pane goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vex::test {

class TmuxPane {
public:
    // Starts `command` (run by sh) in a pane of `columns` x `rows`.
    TmuxPane(const std::string& command, int columns = 80, int rows = 25);
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool started() const { return started_; }

    // tmux key names ("Up", "C-c", "M-x", "F5") or literal text (-l).
    void keys(const std::string& names);
    void literal(const std::string& text);
    // Raw bytes as the terminal would send them (mouse reports).
    void bytes(const std::string& raw);

    // The visible screen: plain text, or with SGR sequences, all cells kept.
    std::string text() const;
    std::string text_with_attributes() const;
    // A tmux format of the pane ("#{cursor_x}").
    std::string format(const std::string& fmt) const;
    void resize(int columns, int rows);

    // Waits until the screen contains `needle` (plain text); false after `ms`.
    bool wait_for(const std::string& needle, int ms = 4000) const;

private:
    std::string tmux(const std::string& args) const;

    std::string socket_;
    bool started_ = false;
};

// One cell as tmux holds it: the glyph's UTF-8 bytes and the colours.
struct PaneCell {
    std::string glyph = " ";
    int fg = 7, bg = 0;  // PC colour numbers (0-15)
    bool blink = false;
    // The PC attribute the cell shows: blink or a bright background is bit 7.
    uint8_t attribute() const {
        return static_cast<uint8_t>((fg & 15) | (bg & 7) << 4 | ((blink || bg >= 8) ? 0x80 : 0));
    }
};
using PaneScreen = std::vector<std::vector<PaneCell>>;

// Reads capture-pane -e -N output into cells.
PaneScreen parse_pane(const std::string& captured, int columns = 80);

// The plain text of each row, trailing blanks removed, each ended by "\n".
std::string pane_text(const PaneScreen& screen);
// 160 hex digits a row, as the headless attribute dump writes them.
std::string pane_attributes(const PaneScreen& screen);

}  // namespace vex::test
