/*
 * Looks up the SDL functions of the window front end by name at run time and keeps them in one
 * table for the life of the process. The first call to either public function opens the library
 * and fills the table; later calls reuse that result, success or failure alike. Callers go through
 * sdl_video first, since it reports whether the table is complete, and use sdl only after it has
 * returned a non-null pointer.
 */
#include "host/window/sdl_video.h"

#include "platform/loaded_library.h"
#include "platform/sdl_handle.h"

namespace vex::host {
namespace {

using Loaded = platform::LoadedFunctions<SdlVideo>;

// Two things can go wrong here, and each leaves its own problem text: the library does not open,
// with the reason appended, or it opens but a name is not found.
Loaded load() {
    Loaded l;
    std::string why;
    void* lib = platform::sdl_handle(why);
    if (!lib) {
        l.problem = "no window can open: " + why;
        return l;
    }
    SdlVideo& f = l.functions;
    // The && chain stops at the first name that is not found, so the pointers after it keep their
    // nullptr and ok is false. A new member of SdlVideo needs its own link in this chain, or it
    // stays null while ok still says true.
    l.ok = platform::find_function(lib, "SDL_CreateRenderer", f.create_renderer) &&
           platform::find_function(lib, "SDL_CreateTexture", f.create_texture) &&
           platform::find_function(lib, "SDL_CreateWindow", f.create_window) &&
           platform::find_function(lib, "SDL_DestroyRenderer", f.destroy_renderer) &&
           platform::find_function(lib, "SDL_DestroyTexture", f.destroy_texture) &&
           platform::find_function(lib, "SDL_DestroyWindow", f.destroy_window) &&
           platform::find_function(lib, "SDL_GetClipboardText", f.get_clipboard_text) &&
           platform::find_function(lib, "SDL_GetCurrentVideoDriver", f.get_current_video_driver) &&
           platform::find_function(lib, "SDL_GetDisplayUsableBounds", f.get_display_usable_bounds) &&
           platform::find_function(lib, "SDL_GetError", f.get_error) &&
           platform::find_function(lib, "SDL_GetMouseFocus", f.get_mouse_focus) &&
           platform::find_function(lib, "SDL_GetMouseState", f.get_mouse_state) &&
           platform::find_function(lib, "SDL_GetRendererOutputSize", f.get_renderer_output_size) &&
           platform::find_function(lib, "SDL_GetWindowDisplayIndex", f.get_window_display_index) &&
           platform::find_function(lib, "SDL_GetWindowFlags", f.get_window_flags) &&
           platform::find_function(lib, "SDL_GetWindowSize", f.get_window_size) &&
           platform::find_function(lib, "SDL_HasClipboardText", f.has_clipboard_text) &&
           platform::find_function(lib, "SDL_InitSubSystem", f.init_sub_system) &&
           platform::find_function(lib, "SDL_PeepEvents", f.peep_events) &&
           platform::find_function(lib, "SDL_PollEvent", f.poll_event) &&
           platform::find_function(lib, "SDL_Quit", f.quit) &&
           platform::find_function(lib, "SDL_QuitSubSystem", f.quit_sub_system) &&
           platform::find_function(lib, "SDL_RenderClear", f.render_clear) &&
           platform::find_function(lib, "SDL_RenderCopy", f.render_copy) &&
           platform::find_function(lib, "SDL_RenderPresent", f.render_present) &&
           platform::find_function(lib, "SDL_SetHint", f.set_hint) &&
           platform::find_function(lib, "SDL_SetRenderDrawColor", f.set_render_draw_color) &&
           platform::find_function(lib, "SDL_SetWindowFullscreen", f.set_window_fullscreen) &&
           platform::find_function(lib, "SDL_SetWindowSize", f.set_window_size) &&
           platform::find_function(lib, "SDL_ShowCursor", f.show_cursor) &&
           platform::find_function(lib, "SDL_ShowWindow", f.show_window) &&
           platform::find_function(lib, "SDL_StartTextInput", f.start_text_input) &&
           platform::find_function(lib, "SDL_StopTextInput", f.stop_text_input) &&
           platform::find_function(lib, "SDL_UpdateTexture", f.update_texture) &&
           platform::find_function(lib, "SDL_WaitEventTimeout", f.wait_event_timeout) &&
           platform::find_function(lib, "SDL_WasInit", f.was_init) && platform::find_function(lib, "SDL_free", f.free);
    if (!l.ok) l.problem = "no window can open: the SDL library lacks its video functions";
    return l;
}

const Loaded& loaded() {
    // A function-local static is initialised once, on first use, even when threads race to it. A
    // failed load is therefore not tried again in the same run.
    static const Loaded l = load();
    return l;
}

}  // namespace

const SdlVideo* sdl_video(std::string& problem) { return loaded().get(problem); }

// Makes no check of its own: after a failed load the table still comes back, with null pointers in
// it.
const SdlVideo& sdl() { return loaded().functions; }

}  // namespace vex::host
