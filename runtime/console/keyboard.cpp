#include "runtime/console/keyboard.h"

#include <cstdio>
#include <vector>

#include "runtime/console/character_writer.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/sound/sound_statements.h"

namespace vex::console {
namespace {

using platform::key_char;
using platform::key_scan;

// Keys arrive from the host at polling points; look only when none waits.
// A program that only polls for keys reaches a statement poll seldom (the
// front end sleeps between its empty polls): a tone ends here on time.
void fetch_host_keys(Runtime& rt) {
    if (rt.machine.keyboard.waiting()) return;
    rt.machine.poll_host();
    if (rt.sound.tone.remaining > 0) sound::service_tone(rt);
}

// Nothing queued: let the front end wait for host input.
void wait_for_host_input(Runtime& rt) {
    platform::Machine& m = rt.machine;
    m.mirror.flush();
    if (!m.front_end || !m.front_end->wait_for_input(m)) end_without_input(rt);
}

}  // namespace

void end_without_input(Runtime& rt) {
    // A signal that ended the wait may have ended the writer of standard
    // input too, so the input's end comes with it: the signal ends the run.
    poll_machine(rt);
    rt.machine.mirror.flush();
    rt.machine.stdio->flush();
    std::fprintf(stderr,
                 "runvex: the program waits for a key and no more input will come "
                 "(the key script is done and standard input is at its end); the run ends\n");
    end_program(rt, 0);
}

uint16_t key_read(Runtime& rt) {
    fetch_host_keys(rt);
    return rt.machine.keyboard.read();
}

uint16_t key_peek(Runtime& rt) {
    fetch_host_keys(rt);
    return rt.machine.keyboard.peek();
}

bool key_waiting(Runtime& rt) {
    fetch_host_keys(rt);
    return rt.machine.keyboard.waiting();
}

uint16_t editor_key_wait(Runtime& rt) {
    ConsoleState& cs = rt.console;
    const InputHooks& h = cs.hooks;
    for (;;) {
        poll_machine(rt);
        if (h.service_sound) h.service_sound(rt);
        if (key_waiting(rt)) {
            const uint16_t p = rt.machine.keyboard.peek();
            if (h.is_menu_key && h.run_menu && h.is_menu_key(rt, p)) {
                rt.machine.keyboard.read();
                cs.pending_menu_result = h.run_menu(rt, 0);
                if (cs.pending_menu_result != 0) return 13;
                continue;
            }
            if (key_char(p) != 0) {
                // A control answers to its key: the line ends and the key stays for the program.
                if (h.control_with_id && h.control_with_id(rt, key_char(p))) return 13;
                return rt.machine.keyboard.read();
            }
            if (h.control_with_id && h.control_with_id(rt, static_cast<uint16_t>(key_scan(p) + 1000))) return 13;
            rt.machine.keyboard.read();
            const uint8_t scan = key_scan(p);
            if (scan == 75 || scan == 77 || scan == 83) return p;
            continue;
        }
        if (h.menu_hit_test && h.run_menu) {
            const int hit = h.menu_hit_test(rt);
            if (hit >= 0) {
                cs.pending_menu_result = h.run_menu(rt, hit);
                if (cs.pending_menu_result != 0) return 13;
                continue;
            }
        }
        if (h.control_click && h.control_click(rt, false) != 0) {
            h.control_click(rt, true);
            return 10013;
        }
        // Nothing yet: the front end waits for host keys and mouse events alike.
        wait_for_host_input(rt);
    }
}

namespace {

void write_hidden(Runtime& rt, uint8_t ch) {
    hide_pointer(rt);
    put_char(rt, ch);
    show_pointer(rt);
}

// The block cursor of the graphics modes: the cell under it is saved and
// drawn inverted while a key is awaited, then put back.
class BlockCursor {
public:
    explicit BlockCursor(Runtime& rt) : rt_(rt), mode_(rt.console.display.screen_mode) {
        if (mode_ == kTextMode) return;
        platform::graphics::GraphicsLibrary& g = rt.machine.graphics;
        const DisplayState& d = rt.console.display;
        image_.resize(g.image_size(0, 0, d.cell_width, d.cell_height));
        if (mode_ >= kPixelMode) {
            start_x_ = rt.console.cursor_column;
            start_y_ = rt.console.cursor_row;
            g.move_to(start_x_, start_y_);
        } else {
            start_column_ = rt.machine.screen.cursor_column();
            start_row_ = rt.machine.screen.cursor_row();
        }
    }

    void show(uint16_t i) {
        if (mode_ == kTextMode) return;
        platform::graphics::GraphicsLibrary& g = rt_.machine.graphics;
        const DisplayState& d = rt_.console.display;
        if (mode_ >= kPixelMode) {
            x_ = g.get_x();
            y_ = g.get_y();
        } else {
            x_ = (start_column_ + i) * d.cell_width;
            y_ = start_row_ * d.cell_height;
        }
        saved_ = g.get_image(x_, y_, x_ + d.cell_width, y_ + d.cell_height, image_.data(), image_.size()) != 0;
        if (saved_) g.put_image(x_, y_, image_.data(), image_.size(), platform::graphics::kNotPut);
    }

    void hide() {
        if (mode_ == kTextMode) return;
        platform::graphics::GraphicsLibrary& g = rt_.machine.graphics;
        if (saved_) g.put_image(x_, y_, image_.data(), image_.size(), platform::graphics::kCopyPut);
        g.move_to(x_, y_);
    }

    // Pixel mode draws the whole line again from its start after every key.
    void redraw(const LineBuffer& b, uint16_t n) {
        if (mode_ < kPixelMode) return;
        rt_.console.cursor_column = static_cast<int16_t>(start_x_);
        rt_.machine.graphics.move_to(start_x_, rt_.console.cursor_row);
        for (uint16_t j = 0; j < n && b[j] != 0; ++j) put_char(rt_, b[j]);
    }

private:
    Runtime& rt_;
    int16_t mode_;
    std::vector<uint8_t> image_;
    bool saved_ = false;
    int start_column_ = 0, start_row_ = 0, start_x_ = 0, start_y_ = 0;
    int x_ = 0, y_ = 0;
};

}  // namespace

uint16_t line_editor(Runtime& rt, LineBuffer& b, bool string_target) {
    constexpr uint16_t kMaxLine = 256;
    uint16_t i = 0, n = 0;
    uint8_t last = 0;
    const bool pixel_mode = rt.console.display.screen_mode >= kPixelMode;
    BlockCursor block(rt);
    for (bool first = true; i < kMaxLine && last != 13 && last != 44; first = false) {
        if (!first) block.redraw(b, n);
        block.show(i);
        uint16_t key = editor_key_wait(rt);
        block.hide();
        if (key == 10013) key = 13;
        uint8_t ch = key_char(key);
        if (ch == 0) {
            switch (key_scan(key)) {
            case 75:  // left arrow
                if (i > 0) {
                    --i;
                    write_hidden(rt, 29);
                }
                continue;
            case 77:  // right arrow: the character under the cursor types itself
                ch = i < n ? b[i] : ' ';
                break;
            case 83:  // Delete
                if (n > 0 && i < n) {
                    hide_pointer(rt);
                    for (uint16_t j = i; j + 1 < n; ++j) {
                        b[j] = b[j + 1];
                        put_char(rt, b[j]);
                    }
                    put_char(rt, ' ');
                    for (uint16_t j = 0; j < n - i; ++j) put_char(rt, 29);
                    show_pointer(rt);
                    --n;
                }
                continue;
            default:
                continue;
            }
        }
        last = ch;
        if (ch != 13 && ch != 8 && !pixel_mode) write_hidden(rt, ch);
        if (ch == 13 || ch == 44) break;
        if (ch == 8) {
            if (i > 0) {
                --i;
                --n;
                hide_pointer(rt);
                put_char(rt, 29);
                put_char(rt, ' ');
                put_char(rt, 29);
                show_pointer(rt);
            }
            continue;
        }
        if (ch == 34 && string_target) continue;
        if (i == n) ++n;
        b[i++] = ch;
    }
    if (i >= kMaxLine) block.redraw(b, n);
    b[n] = 0;
    return n;
}

}  // namespace vex::console
