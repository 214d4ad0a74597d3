/*
 * Finds the card's location from the BLASTER text or by a probe, hands it to the driver and sets
 * driver_installed, which later tells stop_digitised_sound whether there is a driver to remove.
 */
#include "runtime/sound/digitised_sound.h"

#include "runtime/core/runtime.h"
#include "runtime/sound/blaster_settings.h"

namespace vex::sound {

std::optional<platform::CardLocation> blaster_settings(Runtime& rt, bool allow_probe) {
    platform::Sound& s = rt.machine.sound;
    const std::string value = s.blaster.value_or(std::string());
    if (!value.empty()) {
        const BlasterValue b = parse_blaster(value);
        if (b.usable) {
            // An "I0" parses as usable with interrupt 0 and ends the search here, without a probe.
            if (b.irq == 0) return std::nullopt;
            return platform::CardLocation{b.port, static_cast<uint8_t>(b.irq)};
        }
        // Unusable: the runtime's copy of the environment forgets it.
        s.blaster = std::string();
    }
    if (!allow_probe) return std::nullopt;
    return s.card().probe();
}

void driver_setup(Runtime& rt, platform::CardLocation where) {
    platform::SoundCard& card = rt.machine.sound.card();
    card.set_hardware(where);
    card.install();
    rt.sound.driver_installed = 1;
}

void stop_digitised_sound(Runtime& rt) {
    if (rt.sound.driver_installed == 0) return;
    platform::Sound& s = rt.machine.sound;
    // A sound still running is stopped while its driver is there.
    if (s.card_status() != 0) s.card_stop();
    s.card_remove();
}

}  // namespace vex::sound
