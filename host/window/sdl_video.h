// The SDL2 functions of the window front end, from the library opened when
// a run first wants a window (a run without one never loads SDL).
#pragma once
#include <SDL.h>

#include <string>

namespace vex::host {

struct SdlVideo {
    decltype(&SDL_CreateRenderer) create_renderer = nullptr;
    decltype(&SDL_CreateTexture) create_texture = nullptr;
    decltype(&SDL_CreateWindow) create_window = nullptr;
    decltype(&SDL_DestroyRenderer) destroy_renderer = nullptr;
    decltype(&SDL_DestroyTexture) destroy_texture = nullptr;
    decltype(&SDL_DestroyWindow) destroy_window = nullptr;
    decltype(&SDL_GetClipboardText) get_clipboard_text = nullptr;
    decltype(&SDL_GetCurrentVideoDriver) get_current_video_driver = nullptr;
    decltype(&SDL_GetDisplayUsableBounds) get_display_usable_bounds = nullptr;
    decltype(&SDL_GetError) get_error = nullptr;
    decltype(&SDL_GetMouseFocus) get_mouse_focus = nullptr;
    decltype(&SDL_GetMouseState) get_mouse_state = nullptr;
    decltype(&SDL_GetRendererOutputSize) get_renderer_output_size = nullptr;
    decltype(&SDL_GetWindowDisplayIndex) get_window_display_index = nullptr;
    decltype(&SDL_GetWindowFlags) get_window_flags = nullptr;
    decltype(&SDL_GetWindowSize) get_window_size = nullptr;
    decltype(&SDL_HasClipboardText) has_clipboard_text = nullptr;
    decltype(&SDL_InitSubSystem) init_sub_system = nullptr;
    decltype(&SDL_PeepEvents) peep_events = nullptr;
    decltype(&SDL_PollEvent) poll_event = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_QuitSubSystem) quit_sub_system = nullptr;
    decltype(&SDL_RenderClear) render_clear = nullptr;
    decltype(&SDL_RenderCopy) render_copy = nullptr;
    decltype(&SDL_RenderPresent) render_present = nullptr;
    decltype(&SDL_SetHint) set_hint = nullptr;
    decltype(&SDL_SetRenderDrawColor) set_render_draw_color = nullptr;
    decltype(&SDL_SetWindowFullscreen) set_window_fullscreen = nullptr;
    decltype(&SDL_SetWindowSize) set_window_size = nullptr;
    decltype(&SDL_ShowCursor) show_cursor = nullptr;
    decltype(&SDL_ShowWindow) show_window = nullptr;
    decltype(&SDL_StartTextInput) start_text_input = nullptr;
    decltype(&SDL_StopTextInput) stop_text_input = nullptr;
    decltype(&SDL_UpdateTexture) update_texture = nullptr;
    decltype(&SDL_WaitEventTimeout) wait_event_timeout = nullptr;
    decltype(&SDL_WasInit) was_init = nullptr;
    decltype(&SDL_free) free = nullptr;
};

// The functions, or nullptr (with `problem` set) when SDL cannot be loaded
// or lacks one of them.
const SdlVideo* sdl_video(std::string& problem);

// The functions of a window that is open (sdl_video has given them).
const SdlVideo& sdl();

}  // namespace vex::host
