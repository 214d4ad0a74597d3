#include "platform/video/display_picture.h"

#include "platform/machine.h"
#include "platform/video/text_picture.h"

namespace vex::platform {

void render_display(const Machine& machine, const PictureOptions& options, DisplayPicture& out) {
    render_text_screen(machine.screen, options, out);
}

uint64_t display_generation(const Machine& machine) { return machine.screen.generation(); }

}  // namespace vex::platform
