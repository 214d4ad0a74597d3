/*
 * Runs tmux commands through the shell to drive one pane, and turns captured screen text back into
 * cells that can be compared with a dump. The constructor picks a socket name and starts the
 * server; after that, input, captures and format queries go through tmux(), which names that
 * socket again. A colour check takes text_with_attributes() through parse_pane(), then pane_text()
 * or pane_attributes(). Input calls don't wait for the program to react, so wait_for() belongs
 * between sending keys and reading the screen.
 */
#include "terminal/tmux_pane.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/test_support.h"

namespace vex::test {
namespace {

// Together with the process id this keeps socket names apart, both between panes of one process
// and between test processes running at once.
int g_next_socket = 0;

// PC colour numbers of the ANSI order.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TmuxPane::TmuxPane(const std::string& command, int columns, int rows) {
    socket_ = "vex-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(g_next_socket++);
    const ProcessResult r = run_process("tmux -L " + socket_ + " -f /dev/null new-session -d -s t -x " +
                                        std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                                        shell_quote(command) + " 2>&1");
    // Says only that tmux created the session; the command inside may still fail later.
    started_ = r.exit_status == 0;
}

TmuxPane::~TmuxPane() { run_process("tmux -L " + socket_ + " kill-server >/dev/null 2>&1"); }

// The arguments reach the shell as they are, so callers quote whatever must stay one word.
std::string TmuxPane::tmux(const std::string& args) const {
    return run_process("LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + args).out;
}

// Left unquoted so that the shell splits "Down Down Enter" into three keys.
void TmuxPane::keys(const std::string& names) { tmux("send-keys -t t " + names); }
void TmuxPane::literal(const std::string& text) { tmux("send-keys -t t -l " + shell_quote(text)); }

void TmuxPane::bytes(const std::string& raw) {
    std::string args = "send-keys -t t -H";
    // Holds a space, two hex digits and the terminating zero.
    char hex[4];
    for (unsigned char c : raw) {
        std::snprintf(hex, sizeof hex, " %02x", c);
        args += hex;
    }
    tmux(args);
}

std::string TmuxPane::text() const { return tmux("capture-pane -p -t t"); }
// -N keeps trailing blanks, whose background colour still counts in a comparison.
std::string TmuxPane::text_with_attributes() const { return tmux("capture-pane -p -e -N -t t"); }

std::string TmuxPane::format(const std::string& fmt) const {
    std::string out = tmux("display-message -p -t t " + shell_quote(fmt));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void TmuxPane::resize(int columns, int rows) {
    tmux("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxPane::wait_for(const std::string& needle, int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Looked at before the deadline, so even a wait of 0 ms checks the screen once.
        if (text().find(needle) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PaneScreen parse_pane(const std::string& captured, int columns) {
    PaneScreen screen;
    // Lives across rows: a newline doesn't reset the colours.
    PaneCell pen;
    size_t i = 0;
    std::vector<PaneCell> row;
    const auto end_row = [&] {
        // Short rows are filled with default cells, longer ones cut.
        row.resize(static_cast<size_t>(columns));
        screen.push_back(row);
        row.clear();
    };
    while (i < captured.size()) {
        const auto b = static_cast<unsigned char>(captured[i]);
        if (b == '\n') {
            end_row();
            ++i;
            continue;
        }
        if (b == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
            size_t j = i + 2;
            // Starts with one 0 so that a bare ESC[m counts as a reset.
            std::vector<int> params(1, 0);
            while (j < captured.size() && (std::isdigit(static_cast<unsigned char>(captured[j])) || captured[j] == ';')) {
                if (captured[j] == ';') params.push_back(0);
                else params.back() = params.back() * 10 + (captured[j] - '0');
                ++j;
            }
            const char final = j < captured.size() ? captured[j] : 0;
            i = j + 1;
            if (final != 'm') continue;
            // Codes apply in order: 0;93;41;5 resets, then sets fg 14, bg 4 and blink, which
            // attribute() packs as 0xCE.
            for (size_t k = 0; k < params.size(); ++k) {
                const int p = params[k];
                if (p == 0) pen = PaneCell{};
                else if (p == 5) pen.blink = true;
                else if (p == 25) pen.blink = false;
                else if (p >= 30 && p <= 37) pen.fg = kPcOfAnsi[p - 30];
                else if (p == 39) pen.fg = 7;
                else if (p >= 40 && p <= 47) pen.bg = kPcOfAnsi[p - 40];
                else if (p == 49) pen.bg = 0;
                else if (p >= 90 && p <= 97) pen.fg = 8 + kPcOfAnsi[p - 90];
                else if (p >= 100 && p <= 107) pen.bg = 8 + kPcOfAnsi[p - 100];
                else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
                    const int n = params[k + 2];
                    const int pc = n < 8 ? kPcOfAnsi[n] : n < 16 ? 8 + kPcOfAnsi[n - 8] : 7;
                    (p == 38 ? pen.fg : pen.bg) = pc;
                    // Skips the 5 and the colour number, or the 5 would be read as blink.
                    k += 2;
                }
            }
            continue;
        }
        // The lead byte gives the length of the UTF-8 sequence; each sequence fills one cell.
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        PaneCell cell = pen;
        cell.glyph = captured.substr(i, len);
        row.push_back(cell);
        i += len;
    }
    // Keeps a last row that has no newline after it.
    if (!row.empty()) end_row();
    return screen;
}

std::string pane_text(const PaneScreen& screen) {
    std::string out;
    for (const auto& row : screen) {
        std::string line;
        for (const PaneCell& c : row) line += c.glyph;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string pane_attributes(const PaneScreen& screen) {
    std::string out;
    char hex[3];
    for (const auto& row : screen) {
        for (const PaneCell& c : row) {
            std::snprintf(hex, sizeof hex, "%02X", c.attribute());
            out += hex;
        }
        out += "\n";
    }
    return out;
}

}  // namespace vex::test
