// The sound-file statement and the sound status function: digitised sound
// through the card's driver, installed on first use.
#include <algorithm>

#include "platform/dos/dos.h"
#include "runtime/core/dispatcher.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"
#include "runtime/functions/function_args.h"
#include "runtime/functions/system.h"
#include "runtime/sound/digitised_sound.h"
#include "runtime/sound/sound_file.h"
#include "runtime/sound/sound_statements.h"

namespace vex::sound {
namespace {

constexpr uint16_t kErrNoCard = 1054;
constexpr uint16_t kErrCannotLoad = 1055;
constexpr uint16_t kErrNotPlayable = 1056;
constexpr uint16_t kErrStillPlaying = 1057;
constexpr uint16_t kDefaultRate = 11000;
// A wait on the real clock is cut to slices of this length, so wait_for_sound_end polls the
// machine about that often.
constexpr uint64_t kWaitSliceMs = 10;

// The whole file, cut to its first 65535 bytes; nullptr when it cannot be
// opened or there is no memory for it.
std::shared_ptr<std::vector<uint8_t>> load_file(Runtime& rt, std::string_view name) {
    platform::Dos& dos = rt.machine.dos;
    int handle = -1;
    if (dos.open(name, platform::kOpenRead | platform::kOpenBinary, 0, handle) != platform::DosError::kNone) {
        return nullptr;
    }
    uint32_t length = 0;
    dos.files.length(handle, length);
    const uint32_t size = std::min(length, kMaxSoundBytes);
    // The buffer comes from the far memory the arenas leave free.
    if (size > functions::emulated_free_block(rt)) {
        dos.files.close(handle);
        return nullptr;
    }
    auto buffer = std::make_shared<std::vector<uint8_t>>(size);
    uint32_t got = 0;
    uint32_t position = 0;
    dos.files.seek(handle, 0, platform::SeekFrom::kStart, position);
    if (size > 0) dos.files.read(handle, buffer->data(), size, got);
    dos.files.close(handle);
    // A short read shrinks the buffer to the bytes that arrived, so read_sound_file never sees the
    // zero filling behind them.
    buffer->resize(got);
    return buffer;
}

// Loads and starts the file; false when nothing was loaded.
bool load_and_play(Runtime& rt, std::string_view name, uint16_t default_rate) {
    auto buffer = load_file(rt, name);
    if (!buffer) return false;
    rt.sound.buffer = buffer;
    const SoundFileLayout layout = read_sound_file(buffer->data(), buffer->size(), default_rate);
    if (layout.refused) runtime_error(rt, kErrNotPlayable);
    platform::SoundRecord record;
    record.memory = buffer;
    record.offset = 0;
    // The cast loses nothing, because load_file keeps at most 65535 bytes.
    record.length = static_cast<uint16_t>(buffer->size());
    record.rate = layout.rate;
    platform::Sound& s = rt.machine.sound;
    // Raw and Creative Voice files are prepared whole, header and all.
    if (layout.kind != SoundFileKind::Wave) s.card().prepare(record);
    // From the whole file to its samples: a WAVE file of 1044 bytes gives offset 44 and length
    // 1000, while a raw one keeps offset 0 and its full length.
    record.offset = layout.start;
    record.length = static_cast<uint16_t>(layout.length);
    s.card_start(record);
    return true;
}

void wait_for_sound_end(Runtime& rt) {
    platform::Machine& m = rt.machine;
    while (m.sound.card_status() != 0) {
        const uint64_t end = m.sound.card_end_ms();
        const uint64_t now = m.clock.elapsed_ms();
        // With the end at 250 ms and now at 100 the wait is 150, cut to 10 on a real clock. A
        // sound past its computed end but still reported as playing waits 1 ms, so time moves on.
        uint64_t wait = end > now ? end - now : 1;
        if (!m.clock.is_virtual() && wait > kWaitSliceMs) wait = kWaitSliceMs;
        m.clock.idle(wait);
        poll_machine(rt);
    }
}

}  // namespace

// The lowest bit of the mode lets the program run on while the sound plays; without it the
// statement returns once the sound has ended.
void stmt_play(Runtime& rt) {
    StrBuf name;
    arg_string(rt, name);
    const int16_t mode = arg_integer(rt);
    if (rt.sound.driver_installed == 0) {
        const auto where = blaster_settings(rt, true);
        // The dereference below counts on runtime_error not coming back.
        if (!where) runtime_error(rt, kErrNoCard);
        driver_setup(rt, *where);
    }
    platform::Sound& s = rt.machine.sound;
    // Mode value 16 raises the error before anything is stopped or freed, so the sound already
    // running keeps its buffer.
    if ((mode & 16) != 0 && s.card_status() != 0) runtime_error(rt, kErrStillPlaying);
    if (s.card_status() != 0) s.card_stop();
    rt.sound.buffer.reset();
    if (!load_and_play(rt, files::name_text(name.data(), name.len), kDefaultRate)) runtime_error(rt, kErrCannotLoad);
    if ((mode & 1) == 0) wait_for_sound_end(rt);
}

// A negative argument looks only at BLASTER, without a probe, yet may still install the driver. 0
// and -1 answer whether the driver is installed; other values answer whether a sound is playing,
// with 0 when there is no driver.
double fn_sound_status(Runtime& rt, StrBuf*) {
    const int32_t n = real_to_int32(functions::next_real(rt));
    if (rt.sound.driver_installed == 0) {
        const auto where = blaster_settings(rt, n >= 0);
        if (where) driver_setup(rt, *where);
        else rt.sound.driver_installed = 0;
    }
    if (n == 0 || n == -1) return rt.sound.driver_installed;
    if (rt.sound.driver_installed == 0) return 0;
    return rt.machine.sound.card_status() != 0 ? 1 : 0;
}

}  // namespace vex::sound
