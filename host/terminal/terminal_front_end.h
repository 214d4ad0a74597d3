// The terminal front end: the text screen drawn with ANSI/VT sequences, keys
// and mouse from the terminal's raw input, in any terminal (local or over ssh).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_painter.h"
#include "host/terminal/terminal_session.h"
#include "platform/input/front_end.h"
#include "platform/input/mouse_events.h"

namespace vex::host {

class TerminalFrontEnd final : public platform::FrontEnd {
public:
    TerminalFrontEnd(std::unique_ptr<TerminalSession> session, BlinkMode blink);

    void poll(platform::Machine& machine) override;
    bool wait_for_input(platform::Machine& machine) override;
    // Never: the user can always type. The key function asks this each time
    // it finds no key, so this is also where a program that polls the
    // keyboard in a loop is made to idle (see note_missed_key_poll).
    bool input_exhausted() const override;
    void flush_output(platform::Machine& machine) override;
    bool shows_graphics() const override { return false; }

    // The terminal back as it was. The program's last screen stays behind
    // on it, as on the PC, up to its last line with text; then what was
    // written to standard output and error meanwhile.
    void close(const platform::Machine& machine);

private:
    uint64_t now_us() const;
    // Reads the terminal and moves keys and mouse reports into the machine.
    void take_input(platform::Machine& m);
    void handle(platform::Machine& m, const TerminalEvent& ev);
    void deliver_keys(platform::Machine& m);
    void mouse_event(platform::Machine& m, const TerminalEvent& ev);
    // Paints what changed: at most about 60 times a second unless `now`.
    void present(platform::Machine& m, bool now);
    PointerOverlay pointer_overlay(platform::Machine& m);
    // The terminal is too small for the 80x25 screen: a message, and the
    // program waits until it is enlarged (or Ctrl-C ends it).
    void wait_until_large_enough(platform::Machine& m);
    bool large_enough();
    void note_missed_key_poll() const;

    std::unique_ptr<TerminalSession> session_;
    ScreenPainter painter_;
    KeyDecoder decoder_;
    std::deque<uint16_t> backlog_;  // keys the full BIOS buffer could not take yet
    std::string out_;

    uint64_t last_read_us_ = 0;
    uint64_t last_byte_us_ = 0;
    uint64_t last_paint_us_ = 0;
    uint64_t painted_generation_ = ~uint64_t{0};
    PointerOverlay painted_pointer_{};
    bool dirty_ = true;
    bool checked_size_ = false;
    bool too_small_ = false;
    uint64_t bell_rings_ = 0;

    bool mouse_reporting_ = false;
    // Clicks that come in one read of the terminal are all seen, each where it was.
    platform::MouseEvents mouse_events_;

    // The idle run of key-function polls that found nothing.
    platform::Machine* machine_ = nullptr;
    mutable uint32_t missed_polls_ = 0;
    mutable uint64_t missed_since_us_ = 0;
    mutable uint64_t missed_generation_ = 0;
};

}  // namespace vex::host
