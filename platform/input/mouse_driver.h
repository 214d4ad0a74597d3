// The mouse driver (interrupt 33h functions 0, 1, 2, 3 and 10) and the host
// side that moves it. Positions are in the driver's units: a 640x200 virtual
// screen in text mode, where a character cell is 8 by 8 units.
#pragma once
#include <algorithm>
#include <cstdint>

namespace vex::platform {

class MouseDriver {
public:
    static constexpr int kButtons = 2;

    // Whether a driver is installed (its interrupt vector is set).
    bool installed = false;

    struct ResetResult {
        uint16_t status;  // 0xFFFF: mouse found, 0: none
        uint16_t buttons;
    };
    // Function 0: reset. Pointer to the centre, hidden (hide count -1),
    // default ranges. Nothing happens without a driver.
    ResetResult reset() {
        if (!installed) return {0, 0};
        x_ = (max_x_ + 1) / 2;
        y_ = (max_y_ + 1) / 2;
        hide_count_ = -1;
        ++generation_;
        screen_mask_ = 0x77FF;
        cursor_mask_ = 0x7700;
        return {0xFFFF, kButtons};
    }
    // Function 1: show (the hide count rises to at most 0).
    void show() {
        if (hide_count_ < 0) ++hide_count_;
        ++generation_;
    }
    // Function 2: hide.
    void hide() {
        --hide_count_;
        ++generation_;
    }
    bool pointer_visible() const { return installed && hide_count_ == 0; }
    int hide_count() const { return hide_count_; }

    struct State {
        uint16_t buttons;  // 1 left, 2 right, 4 middle
        int16_t x, y;
    };
    // Function 3: buttons and position.
    State state() {
        ++state_reads_;
        return State{buttons_, static_cast<int16_t>(x_), static_cast<int16_t>(y_)};
    }
    // Function 10 with the software pointer: masks applied to the cell under the pointer.
    void set_text_pointer(uint16_t screen_mask, uint16_t cursor_mask) {
        screen_mask_ = screen_mask;
        cursor_mask_ = cursor_mask;
        ++generation_;
    }
    uint16_t screen_mask() const { return screen_mask_; }
    uint16_t cursor_mask() const { return cursor_mask_; }

    // Host side.
    void move_to(int x, int y) {
        x_ = std::clamp(x, 0, max_x_);
        y_ = std::clamp(y, 0, max_y_);
        ++generation_;
    }
    void set_buttons(uint16_t buttons) { buttons_ = buttons; }
    uint16_t buttons() const { return buttons_; }
    // Counts the program's state reads, so a scripted click lasts until seen.
    uint64_t state_reads() const { return state_reads_; }
    // Grows whenever the pointer may look different (shown, hidden, moved).
    uint64_t generation() const { return generation_; }
    // Where the pointer is, without counting a program's read.
    int x() const { return x_; }
    int y() const { return y_; }
    void set_range(int max_x, int max_y) {
        max_x_ = max_x;
        max_y_ = max_y;
        move_to(x_, y_);
    }

private:
    int x_ = 320, y_ = 100;
    int max_x_ = 639, max_y_ = 199;
    int hide_count_ = -1;
    uint16_t buttons_ = 0;
    uint16_t screen_mask_ = 0x77FF, cursor_mask_ = 0x7700;
    uint64_t state_reads_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace vex::platform
