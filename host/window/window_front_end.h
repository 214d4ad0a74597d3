// The window front end: the display's picture in an SDL window, scaled with
// the monitor's aspect, with the PC keyboard, the mouse, paste, fullscreen
// and screenshots.
//
// Only the video subsystem of SDL is this front end's. Sound opens SDL's
// audio subsystem on its own (SDL_InitSubSystem(SDL_INIT_AUDIO) counts its
// users), so it plays the same whichever front end shows the run.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal/screen_painter.h"
#include "host/window/key_feeder.h"
#include "host/window/window_geometry.h"
#include "host/window/window_options.h"
#include "platform/input/front_end.h"
#include "platform/input/mouse_events.h"
#include "platform/video/display_picture.h"

namespace vex::host {

class WindowFrontEnd final : public platform::FrontEnd {
public:
    // A window on the display; nullptr with `problem` set when none opens.
    static std::unique_ptr<WindowFrontEnd> open(const WindowOptions& opts, BlinkMode blink, const std::string& title,
                                                std::string& problem);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    void poll(platform::Machine& machine) override;
    bool wait_for_input(platform::Machine& machine) override;
    // Never: the user can always type. A program that keeps asking for a
    // key and finds none is made to sleep here between its polls.
    bool input_exhausted() const override;
    void flush_output(platform::Machine& machine) override;

private:
    WindowFrontEnd(const WindowOptions& opts, BlinkMode blink);

    uint64_t now_us() const;
    void take_events(platform::Machine& m);
    void handle(platform::Machine& m, const SDL_Event& ev);
    void key_down(platform::Machine& m, const SDL_KeyboardEvent& ev);
    // Where a window point is in the driver's units.
    platform::MouseEvents::Event mouse_at(int x, int y) const;
    void mouse_button(platform::Machine& m, const SDL_MouseButtonEvent& ev);
    void paste_clipboard();
    void toggle_fullscreen();
    void screenshot();
    void update_host_cursor(platform::Machine& m);
    // A new screen mode: the window takes the size it would have opened at
    // for it, unless the user resized it or it is fullscreen.
    void follow_picture_size(Size picture);
    // Draws the picture if anything changed: at most about 60 times a second
    // unless `now`.
    void present(platform::Machine& m, bool now);
    platform::PictureOptions picture_options() const;
    Rect placement() const;
    // What on the screen the blink phases change: learnt again only when
    // the screen changed.
    struct Blinking {
        bool text = true, cursor = true;
    };
    Blinking screen_blinks(const platform::Machine& m);
    // Milliseconds until what blinks changes phase, at most a wait's slice.
    int ms_to_next_blink(Blinking b) const;
    void note_missed_key_poll() const;

    WindowOptions opts_;
    BlinkMode blink_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Size texture_size_{};
    Size sized_for_{};  // the window size this front end set last
    platform::DisplayPicture picture_;
    KeyFeeder feeder_;

    uint64_t start_us_ = 0;
    uint64_t last_present_us_ = 0;
    uint64_t presented_generation_ = ~uint64_t{0};
    platform::PictureOptions presented_options_{};
    bool dirty_ = true;
    uint64_t blink_generation_ = ~uint64_t{0};
    Blinking blinks_;

    bool host_cursor_shown_ = true;
    platform::MouseEvents mouse_events_;

    platform::Machine* machine_ = nullptr;
    mutable uint32_t missed_polls_ = 0;
    mutable uint64_t missed_since_us_ = 0;
    mutable uint64_t missed_generation_ = 0;
};

}  // namespace vex::host
