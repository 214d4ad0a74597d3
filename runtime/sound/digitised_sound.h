// The card's driver as the runtime uses it: settings from BLASTER or a
// probe, set-up, and the stop and removal at the end of the program.
#pragma once
#include <optional>

#include "platform/sound/sound_card.h"

namespace vex {
struct Runtime;
}

namespace vex::sound {

// BLASTER settings; `allow_probe`: an empty (or unusable) value leads to a probe.
std::optional<platform::CardLocation> blaster_settings(Runtime& rt, bool allow_probe);

// The hardware into the driver, installed; the installation's result is not looked at.
void driver_setup(Runtime& rt, platform::CardLocation where);

// End of the program: a sound still playing stops, the driver is removed.
void stop_digitised_sound(Runtime& rt);

}  // namespace vex::sound
