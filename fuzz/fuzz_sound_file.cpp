// The sound-file reader over arbitrary bytes: the layout it finds must lie
// inside the file with a rate the card can play, and a program that plays
// the file (and plays it again over itself) must end cleanly whatever the
// header claims.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "runtime/sound/sound_file.h"
#include "tools/vexasm/assembler.h"

namespace {

const char* const kPlayer = R"(.real err=0
.int k st
    trap #5
    play #"S.BIN", #1
    for #1, #3000, #1, i:k, after
    next
after:
    let soundstatus(#1), i:st
    play #"S.BIN", #17
    play #"S.BIN", #1
    end
)";

struct Player {
    std::string image;
    std::string dir;
    Player() {
        std::vector<vex::vexasm::Diagnostic> diagnostics;
        image = vex::vexasm::assemble(kPlayer, {}, diagnostics);
        if (!diagnostics.empty()) {
            std::fprintf(stderr, "%s\n", vex::vexasm::format_diagnostic(diagnostics[0]).c_str());
            std::abort();
        }
        char templ[] = "/tmp/vex-fuzz-sound-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        dir = templ;
    }
};

void check_layout(const uint8_t* data, size_t size) {
    const size_t loaded = size < vex::sound::kMaxSoundBytes ? size : vex::sound::kMaxSoundBytes;
    const auto f = vex::sound::read_sound_file(data, loaded, 11000);
    if (f.refused) return;
    if (f.rate == 0 || f.start > loaded || f.length != loaded - f.start) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Player player;
    check_layout(data, size);

    const std::string path = player.dir + "/S.BIN";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    vex::platform::Machine machine;
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("x");
    machine.clock.set_virtual(true);
    vex::platform::DosOptions options;
    options.drive_dirs[2] = player.dir;
    std::string problem;
    if (!machine.dos.configure(options, problem)) std::abort();
    vex::Runtime rt(machine, vex::RunOptions{200000, false});
    vex::run_program_bytes(rt, player.image, std::string());
    machine.sound.finish();
    return 0;
}
