// The headless front end: no display. Keys and mouse actions come from a key
// script, or without one from standard input (a byte a key, LF as Enter);
// what the program prints is mirrored to standard output by the machine.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/key_script.h"
#include "platform/input/front_end.h"

struct termios;

namespace vex::host {

class HeadlessFrontEnd final : public platform::FrontEnd {
public:
    // A script front end.
    explicit HeadlessFrontEnd(std::vector<ScriptAction> script);
    // A front end that reads keys from a host file descriptor (standard input).
    // On a terminal it reads key by key without the terminal's echo (the
    // program echoes), and turns the terminal's key sequences into PC keys.
    explicit HeadlessFrontEnd(int input_fd);
    ~HeadlessFrontEnd() override;
    HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
    HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

    void poll(platform::Machine& machine) override;
    bool wait_for_input(platform::Machine& machine) override;
    bool input_exhausted() const override;

private:
    enum class Step { Done, Blocked };
    // Runs script actions until one has to wait; Blocked: it waits.
    Step run_script(platform::Machine& m);
    // Moves decoded bytes of standard input into the key queue while there is room.
    void feed_stdin_keys(platform::Machine& m);
    // Reads what standard input has, waiting up to `wait_ms` for a byte.
    void read_stdin(int wait_ms);

    bool scripted_;
    std::vector<ScriptAction> script_;
    size_t pos_ = 0;
    bool waiting_ = false;  // a Wait action is running
    uint64_t deadline_ms_ = 0;
    uint64_t press_reads_ = 0, press_ms_ = 0;
    // The last release, which the program must see before the next press.
    bool release_pending_ = false;
    uint64_t release_reads_ = 0, release_ms_ = 0;

    int fd_ = -1;
    bool eof_ = false;
    std::string pending_;  // bytes of standard input not yet keys
    bool last_was_cr_ = false;
    bool tty_ = false;
    struct termios* saved_tty_ = nullptr;
    // A terminal key sequence at pending_[at]: its length (0: none) and key (0: dropped).
    size_t terminal_sequence(size_t at, uint16_t& key) const;
    std::chrono::steady_clock::time_point last_flush_ = std::chrono::steady_clock::now();
};

}  // namespace vex::host
