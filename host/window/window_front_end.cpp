#include "host/window/window_front_end.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/window/screenshot.h"
#include "host/window/sdl_video.h"
#include "host/window/window_keys.h"
#include "platform/machine.h"

namespace vex::host {
namespace {

// A frame every 16 ms at most: about 60 a second.
constexpr uint64_t kFrameUs = 16000;
// The VGA's text mode runs at 70 frames a second; the cursor changes phase
// every 8 frames, blinking text every 16.
constexpr uint64_t kCursorPhaseUs = 8 * 1000000 / 70;
constexpr uint64_t kBlinkPhaseUs = 16 * 1000000 / 70;
// A program that finds no key this many times in a row over this long,
// with its screen unchanged, is waiting: each further empty poll sleeps
// (until an event comes) for kIdleSleepMs, and after a second of that for
// kLongIdleSleepMs: an event ends the sleep at once, so only a wait that
// nothing ends is longer, and an idle window wakes about a hundred times a
// second instead of a thousand.
constexpr uint32_t kIdleMisses = 100;
constexpr uint64_t kIdleAfterUs = 20000;
constexpr int kIdleSleepMs = 1;
constexpr uint64_t kLongIdleAfterUs = 1000000;
constexpr int kLongIdleSleepMs = 10;
// How long a key wait sleeps at most before the runtime looks at breaks again.
constexpr int kWaitSliceMs = 100;
// The key value that stands for Ctrl-C when a break must end a wait.
constexpr uint16_t kCtrlC = 0x2E03;
constexpr Size kTextPicture{720, 400};

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A window that does not open lets SDL go as the last user of it does, so
// that the desktop bus connection SDL opened on the way is closed too.
void let_video_go(bool initialised) {
    if (initialised) sdl().quit_sub_system(SDL_INIT_VIDEO);
    if (sdl().was_init(0) == 0) sdl().quit();
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(const WindowOptions& opts, BlinkMode blink) : opts_(opts), blink_(blink) {}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(const WindowOptions& opts, BlinkMode blink,
                                                     const std::string& title, std::string& problem) {
    if (!sdl_video(problem)) return nullptr;
    // Ctrl-C in the starting terminal and SIGTERM stay the runtime's.
    sdl().set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The desktop's compositor may not dim or close a program that waits for keys.
    sdl().set_hint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    sdl().set_hint(SDL_HINT_RENDER_SCALE_QUALITY, opts.filter == Filter::Linear ? "linear" : "nearest");
    const std::string asked_driver = env_or_empty("SDL_VIDEODRIVER");
    // Only X named: SDL need not try Wayland (which says on standard error
    // that it found none) nor anything after it.
    if (asked_driver.empty() && !env_or_empty("DISPLAY").empty() && env_or_empty("WAYLAND_DISPLAY").empty())
        sdl().set_hint(SDL_HINT_VIDEODRIVER, "x11");
    if (sdl().init_sub_system(SDL_INIT_VIDEO) != 0) {
        problem = std::string("no window can open: ") + sdl().get_error();
        let_video_go(false);
        return nullptr;
    }
    // When no display answers SDL settles for a driver that shows nothing:
    // the run would go on in a window nobody sees. Only the user may ask
    // for one of those.
    const std::string driver = sdl().get_current_video_driver() ? sdl().get_current_video_driver() : "";
    if (asked_driver.empty() && (driver == "offscreen" || driver == "dummy")) {
        let_video_go(true);
        problem = "no window can open: no display answers";
        return nullptr;
    }
    std::unique_ptr<WindowFrontEnd> w(new WindowFrontEnd(opts, blink));
    SDL_Rect usable{};
    Size desktop{};
    if (sdl().get_display_usable_bounds(0, &usable) == 0) desktop = {usable.w, usable.h};
    const Size size = initial_window_size(kTextPicture, opts.aspect, opts.scale, desktop);
    // Hidden until the renderer is there: making one may build the window
    // anew (for OpenGL), and the desktop should see only the final one.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = sdl().create_window(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                     size.height, flags);
    w->sized_for_ = size;
    if (!w->window_) {
        problem = std::string("no window can open: ") + sdl().get_error();
        return nullptr;
    }
    w->renderer_ = sdl().create_renderer(w->window_, -1, 0);
    if (!w->renderer_) w->renderer_ = sdl().create_renderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        problem = std::string("the window cannot draw: ") + sdl().get_error();
        return nullptr;
    }
    sdl().show_window(w->window_);
    sdl().start_text_input();
    w->start_us_ = w->now_us();
    return w;
}

WindowFrontEnd::~WindowFrontEnd() {
    if (texture_) sdl().destroy_texture(texture_);
    if (renderer_) sdl().destroy_renderer(renderer_);
    if (window_) {
        sdl().stop_text_input();
        sdl().destroy_window(window_);
    }
    sdl().quit_sub_system(SDL_INIT_VIDEO);
    // The last user of SDL lets it go entirely: the desktop bus connection it
    // opened for the video subsystem is only closed then.
    if (sdl().was_init(0) == 0) sdl().quit();
}

uint64_t WindowFrontEnd::now_us() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void WindowFrontEnd::take_events(platform::Machine& m) {
    SDL_Event ev;
    while (sdl().poll_event(&ev)) handle(m, ev);
    mouse_events_.advance(m.mouse, now_us());
    feeder_.deliver(m.keyboard);
}

void WindowFrontEnd::handle(platform::Machine& m, const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT:
        // Closing the window ends the program as Ctrl-Break does: through
        // the shutdown, every file closed.
        if (m.break_signal.load() == 0) m.break_signal.store(SIGINT);
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE && m.break_signal.load() == 0) m.break_signal.store(SIGINT);
        dirty_ = true;
        break;
    case SDL_KEYDOWN: key_down(m, ev.key); break;
    case SDL_TEXTINPUT:
        // Text on its own: a composed character, an input method's, or a
        // key SDL has no name for (it reports no press for those).
        for (uint16_t k : keys_for_text(ev.text.text, 0)) feeder_.type(k);
        break;
    case SDL_MOUSEMOTION: mouse_events_.take(m.mouse, mouse_at(ev.motion.x, ev.motion.y), now_us()); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: mouse_button(m, ev.button); break;
    default: break;
    }
}

void WindowFrontEnd::key_down(platform::Machine& m, const SDL_KeyboardEvent& ev) {
    using Action = KeyDecision::Action;
    const KeyDecision d = decide_key(ev.keysym.scancode, ev.keysym.mod);
    // A press that types something has its text event queued right behind
    // it: the character with this key's scan code, or (after a press the
    // program gets as a key, such as Alt+X) nothing.
    SDL_Event next;
    if (sdl().peep_events(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
        sdl().peep_events(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        if (d.action == Action::Text) {
            for (uint16_t k : keys_for_text(next.text.text, d.scan)) feeder_.type(k);
        }
    }
    switch (d.action) {
    case Action::Key: feeder_.type(d.key); break;
    case Action::Break: m.break_signal.store(SIGINT); break;
    case Action::ToggleFullscreen:
        if (!ev.repeat) toggle_fullscreen();
        break;
    case Action::Screenshot:
        if (!ev.repeat) screenshot();
        break;
    case Action::Paste:
        if (!ev.repeat) paste_clipboard();
        break;
    case Action::Text:
    case Action::None: break;
    }
}

Rect WindowFrontEnd::placement() const {
    int w = 0, h = 0;
    sdl().get_renderer_output_size(renderer_, &w, &h);
    return picture_placement(texture_size_.width ? texture_size_ : kTextPicture, {w, h}, opts_.aspect, opts_.fit);
}

platform::MouseEvents::Event WindowFrontEnd::mouse_at(int x, int y) const {
    // Events come in window units; the picture is placed in output pixels.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    sdl().get_window_size(window_, &ww, &wh);
    sdl().get_renderer_output_size(renderer_, &ow, &oh);
    if (ww > 0 && wh > 0) {
        x = static_cast<int>(static_cast<long long>(x) * ow / ww);
        y = static_cast<int>(static_cast<long long>(y) * oh / wh);
    }
    const Size picture = texture_size_.width ? texture_size_ : kTextPicture;
    const Point units = mouse_units(picture_point({x, y}, placement(), picture), picture);
    platform::MouseEvents::Event e;
    e.x = units.x;
    e.y = units.y;
    return e;
}

void WindowFrontEnd::mouse_button(platform::Machine& m, const SDL_MouseButtonEvent& ev) {
    platform::MouseEvents::Event e = mouse_at(ev.x, ev.y);
    if (ev.button == SDL_BUTTON_LEFT) e.button = 1;
    else if (ev.button == SDL_BUTTON_RIGHT) e.button = 2;
    else if (ev.button == SDL_BUTTON_MIDDLE && ev.type == SDL_MOUSEBUTTONDOWN) paste_clipboard();
    // Other buttons (and the middle one, the paste's) move the pointer only.
    e.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
    mouse_events_.take(m.mouse, e, now_us());
}

void WindowFrontEnd::paste_clipboard() {
    if (!sdl().has_clipboard_text()) return;
    char* text = sdl().get_clipboard_text();
    if (!text) return;
    feeder_.paste(keys_for_paste(text));
    sdl().free(text);
}

void WindowFrontEnd::toggle_fullscreen() {
    const bool full = sdl().get_window_flags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdl().set_window_fullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
}

void WindowFrontEnd::follow_picture_size(Size picture) {
    if (sdl().get_window_flags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) return;
    int w = 0, h = 0;
    sdl().get_window_size(window_, &w, &h);
    if (!(Size{w, h} == sized_for_)) return;
    SDL_Rect usable{};
    Size desktop{};
    if (sdl().get_display_usable_bounds(sdl().get_window_display_index(window_), &usable) == 0)
        desktop = {usable.w, usable.h};
    const Size want = initial_window_size(picture, opts_.aspect, opts_.scale, desktop);
    if (want == sized_for_) return;
    sdl().set_window_size(window_, want.width, want.height);
    sized_for_ = want;
    dirty_ = true;
}

void WindowFrontEnd::screenshot() {
    if (picture_.pixels.empty()) return;
    std::string problem;
    const std::string name = write_screenshot(picture_, problem);
    if (name.empty()) std::fprintf(stderr, "runvex: no screenshot: %s\n", problem.c_str());
    else std::fprintf(stderr, "runvex: screenshot %s\n", name.c_str());
}

void WindowFrontEnd::update_host_cursor(platform::Machine& m) {
    // Over the screen the mouse driver draws its own pointer.
    bool show = true;
    if (m.mouse.pointer_visible() && (sdl().get_mouse_focus() == window_)) {
        int x = 0, y = 0;
        sdl().get_mouse_state(&x, &y);
        int ww = 0, wh = 0, ow = 0, oh = 0;
        sdl().get_window_size(window_, &ww, &wh);
        sdl().get_renderer_output_size(renderer_, &ow, &oh);
        if (ww > 0 && wh > 0) {
            x = static_cast<int>(static_cast<long long>(x) * ow / ww);
            y = static_cast<int>(static_cast<long long>(y) * oh / wh);
        }
        const Rect r = placement();
        show = !(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
    }
    if (show != host_cursor_shown_) {
        sdl().show_cursor(show ? SDL_ENABLE : SDL_DISABLE);
        host_cursor_shown_ = show;
    }
}

platform::PictureOptions WindowFrontEnd::picture_options() const {
    const uint64_t t = now_us() - start_us_;
    platform::PictureOptions o;
    o.bright_background = blink_ == BlinkMode::BrightBackground;
    o.blink_visible = (t / kBlinkPhaseUs) % 2 == 0;
    o.cursor_visible = (t / kCursorPhaseUs) % 2 == 0;
    return o;
}

WindowFrontEnd::Blinking WindowFrontEnd::screen_blinks(const platform::Machine& m) {
    const uint64_t generation = platform::display_generation(m);
    if (generation == blink_generation_) return blinks_;
    blink_generation_ = generation;
    const platform::TextScreen& s = m.screen;
    blinks_.cursor = !s.cursor_hidden() && s.cursor_row() >= 0 && s.cursor_row() < platform::TextScreen::kRows &&
                     s.cursor_column() >= 0 && s.cursor_column() < platform::TextScreen::kColumns;
    blinks_.text = false;
    if (blink_ != BlinkMode::BrightBackground) {
        for (int r = 0; r < platform::TextScreen::kRows && !blinks_.text; ++r) {
            for (int c = 0; c < platform::TextScreen::kColumns && !blinks_.text; ++c)
                blinks_.text = (s.cell(r, c).attr & 0x80) != 0;
        }
    }
    return blinks_;
}

int WindowFrontEnd::ms_to_next_blink(Blinking b) const {
    const uint64_t t = now_us() - start_us_;
    uint64_t next = ~uint64_t{0};
    if (b.cursor) next = kCursorPhaseUs - t % kCursorPhaseUs;
    if (b.text) next = std::min(next, kBlinkPhaseUs - t % kBlinkPhaseUs);
    return static_cast<int>(std::min<uint64_t>(next / 1000 + 1, kWaitSliceMs));
}

void WindowFrontEnd::present(platform::Machine& m, bool now) {
    update_host_cursor(m);
    const platform::PictureOptions o = picture_options();
    const uint64_t generation = platform::display_generation(m);
    const bool blink_changed = o.blink_visible != presented_options_.blink_visible;
    const bool cursor_changed = o.cursor_visible != presented_options_.cursor_visible;
    // A phase that changed needs a picture only if something shows it.
    bool phase_shows = false;
    if (blink_changed || cursor_changed) {
        const Blinking b = screen_blinks(m);
        phase_shows = (b.text && blink_changed) || (b.cursor && cursor_changed);
    }
    if (generation != presented_generation_ || phase_shows) dirty_ = true;
    if (!dirty_) return;
    const uint64_t t = now_us();
    if (!now && t - last_present_us_ < kFrameUs) return;
    platform::render_display(m, o, picture_);
    const Size size{picture_.width, picture_.height};
    if (size.width <= 0 || size.height <= 0 ||
        picture_.pixels.size() != static_cast<size_t>(size.width) * static_cast<size_t>(size.height)) {
        return;
    }
    if (!texture_ || !(size == texture_size_)) {
        if (texture_) sdl().destroy_texture(texture_);
        texture_ = sdl().create_texture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, size.width,
                                        size.height);
        follow_picture_size(size);
        texture_size_ = size;
        if (!texture_) return;
    }
    sdl().update_texture(texture_, nullptr, picture_.pixels.data(), size.width * 4);
    sdl().set_render_draw_color(renderer_, 0, 0, 0, 255);
    sdl().render_clear(renderer_);
    const Rect r = placement();
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    sdl().render_copy(renderer_, texture_, nullptr, &dst);
    sdl().render_present(renderer_);
    presented_generation_ = generation;
    presented_options_ = o;
    last_present_us_ = t;
    dirty_ = false;
}

void WindowFrontEnd::poll(platform::Machine& m) {
    machine_ = &m;
    take_events(m);
    if (m.keyboard.waiting()) missed_polls_ = 0;
    present(m, false);
}

bool WindowFrontEnd::wait_for_input(platform::Machine& m) {
    machine_ = &m;
    missed_polls_ = 0;
    const uint64_t changes = mouse_events_.changes();
    take_events(m);
    present(m, true);
    // A button change just shown, the next of a quick series, is input too.
    if (m.break_signal.load() == 0 && !m.keyboard.waiting() && mouse_events_.changes() == changes) {
        // The wait ends by the machine's next wake moment too (a tone's end,
        // the audio device's next feed), as on the terminal, and when the
        // moves that wait are due.
        const int slice = mouse_events_.ms_until_moves_due(now_us(), ms_to_next_blink(screen_blinks(m)));
        sdl().wait_event_timeout(nullptr, static_cast<int>(m.clock.ms_until_wake(static_cast<uint64_t>(slice))));
        take_events(m);
        present(m, true);
    }
    // The run ends at the next polling point; a wait that only reads a key
    // (the one after a runtime error) gets one to end on.
    if (m.break_signal.load() != 0 && !m.keyboard.waiting()) m.keyboard.push(kCtrlC);
    return true;
}

void WindowFrontEnd::note_missed_key_poll() const {
    // A break ends the run at the next polling point, thousands of statements
    // on: they must not sleep.
    if (!machine_ || machine_->break_signal.load() != 0) return;
    const uint64_t now = now_us();
    const uint64_t generation = platform::display_generation(*machine_);
    if (missed_polls_ == 0 || generation != missed_generation_) {
        missed_polls_ = 0;
        missed_since_us_ = now;
        missed_generation_ = generation;
    }
    ++missed_polls_;
    const uint64_t idle_us = now - missed_since_us_;
    if (missed_polls_ < kIdleMisses || idle_us < kIdleAfterUs) return;
    const int sleep_ms = idle_us < kLongIdleAfterUs ? kIdleSleepMs : kLongIdleSleepMs;
    sdl().wait_event_timeout(nullptr, static_cast<int>(machine_->clock.ms_until_wake(static_cast<uint64_t>(sleep_ms))));
}

bool WindowFrontEnd::input_exhausted() const {
    note_missed_key_poll();
    return false;
}

void WindowFrontEnd::flush_output(platform::Machine& m) {
    machine_ = &m;
    present(m, true);
}

}  // namespace vex::host
