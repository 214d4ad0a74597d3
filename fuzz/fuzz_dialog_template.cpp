// Feeds arbitrary dialog templates to the line reader and to a whole dialog
// on the text screen or a graphics screen, driven by a few keys: whatever
// the lines, the items stay inside their tables and the dialog ends, never
// crashes or hangs.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "platform/machine.h"
#include "runtime/core/runtime.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/windows/dialog_engine.h"
#include "runtime/windows/dialog_template.h"

namespace {

// Drive C: of every run: a small folder of its own, made once, so the file
// dialog's lists have something to show and reach nothing else.
const std::string& drive_folder() {
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz_dialog_XXXXXX";
        std::string d = mkdtemp(name) ? name : ".";
        ::mkdir((d + "/SUB").c_str(), 0755);
        for (const char* f : {"/A.TXT", "/long file name.txt", "/SUB/B.TXT"}) std::ofstream(d + f) << "x";
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first byte picks the screen, the next four place the box (scaled
    // to pixels on a graphics screen); the rest are the template's lines.
    static constexpr int16_t kModes[] = {0, 9, 12, 1000};
    const int16_t mode = kModes[data[0] & 3];
    const int scale = mode == 0 ? 1 : 4;
    const int x = static_cast<int8_t>(data[1]) * scale, y = static_cast<int8_t>(data[2]) * scale;
    const int w = static_cast<int8_t>(data[3]) * scale, h = static_cast<int8_t>(data[4]) * scale;
    const std::string_view text(reinterpret_cast<const char*>(data) + 5, size - 5);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < 80) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, std::min<size_t>(end - start, 255));
        vex::windows::parse_template_line(line);
        lines.emplace_back(line);
        start = end + 1;
    }

    vex::platform::Machine machine;
    vex::platform::DosOptions drives;
    drives.drive_dirs[2] = drive_folder();
    std::string unused;
    machine.dos.configure(drives, unused);
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("");
    machine.clock.set_virtual(true);
    machine.mouse.installed = true;
    std::vector<vex::host::ScriptAction> keys;
    std::string problem;
    vex::host::parse_key_script("{Tab}a{Down}{Tab}{Down}{Up}{Enter}{Mouse 100 60}{Click}{Tab} {Enter}", keys, problem);
    machine.front_end = std::make_unique<vex::host::HeadlessFrontEnd>(std::move(keys));
    vex::Runtime rt(machine);
    rt.header.screen_left = rt.header.screen_top = 1;
    rt.header.screen_right = 80;
    rt.header.screen_bottom = 25;
    rt.console.mouse_present = 1;
    try {
        if (mode != 0) vex::graphics::enter_screen_mode(rt, mode);
        vex::windows::run_dialog(rt, lines, x, y, w, h, "fuzz");
    } catch (const vex::ProgramEnd&) {
        // The keys ran out while the dialog waited.
    }
    return 0;
}
