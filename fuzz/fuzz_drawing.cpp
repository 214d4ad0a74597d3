// Runs drawing statements with operands taken from the input: lines and
// boxes, circles and arcs, fills, pixels, image capture and paste, palettes,
// colours, fonts and text, in a screen mode the input picks. Whatever the
// numbers, nothing may touch memory outside the framebuffer or the arrays.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "tools/vexasm/assembler.h"

namespace {

// A cursor over the fuzz input, passed by reference so that all the generators below draw from the
// same position. Past the end byte() returns 0 instead of failing, so a statement begun on the
// last bytes still comes out complete.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int16_t word() { return static_cast<int16_t>(byte() | byte() << 8); }
};

// Mostly coordinates near the screen, now and then any 16-bit number.
std::string coordinate(Input& in) {
    // The top bit of the first byte selects the full 16-bit range. Otherwise the low seven bits
    // give steps of 6 from -40 to 722, a little beyond a 640-wide screen on both sides: 10 gives
    // 20.
    const uint8_t pick = in.byte();
    const int v = (pick & 0x80) ? in.word() : (pick & 0x7F) * 6 - 40;
    return "#" + std::to_string(v);
}

// Gives -2..17, so values just below and just above the sixteen colours 0..15 turn up as well.
std::string small(Input& in) { return "#" + std::to_string(static_cast<int>(in.byte() % 20) - 2); }

std::string real(Input& in) {
    // The whole part runs from -2048 to 2047 and one decimal digit is added: a word of -40 and a
    // byte of 13 give "#-2.3".
    const int16_t w = in.word();
    return "#" + std::to_string(w / 16) + "." + std::to_string(in.byte() % 10);
}

// Writes one statement in assembler text. Only operand values vary, while the count and form of
// operands are fixed for each case, because the text must always assemble. At least three input
// bytes are used per call, which lets the caller's loop reach the end of the input.
std::string statement(Input& in) {
    const std::string step = std::to_string(in.byte() % 3), step2 = std::to_string(in.byte() % 3);
    switch (in.byte() % 12) {
    case 0:
        return "line " + step + ", " + coordinate(in) + ", " + coordinate(in) + ", " + step2 + ", " + coordinate(in) +
               ", " + coordinate(in) + ", " + small(in) + ", " + std::to_string(in.byte() % 3) + ", #0";
    case 1:
        return "circle " + step + ", " + coordinate(in) + ", " + coordinate(in) + ", " + real(in) + ", " + small(in) +
               ", " + real(in) + ", " + real(in) + ", " + ((in.byte() & 1) ? "#32001.0" : real(in));
    case 2: return "paint 0, " + coordinate(in) + ", " + coordinate(in) + ", " + small(in) + ", " + small(in) + ", #0";
    case 3: return "pset 0, " + coordinate(in) + ", " + coordinate(in) + ", " + small(in);
    case 4: return "preset 0, " + coordinate(in) + ", " + coordinate(in) + ", #32001";
    case 5:
        // The index is 0..63, matching the upper bound 63 that the program's dim gives img; change
        // both together. High indexes leave few elements for the picture, which exercises the
        // array's end.
        return "gget " + step + ", " + coordinate(in) + ", " + coordinate(in) + ", " + step2 + ", " + coordinate(in) +
               ", " + coordinate(in) + ", ai:img[#" + std::to_string(in.byte() % 64) + "]";
    case 6:
        return "gput " + step + ", " + coordinate(in) + ", " + coordinate(in) + ", ai:img[#" +
               std::to_string(in.byte() % 64) + "], " + std::to_string(in.byte() % 9);
    case 7: return "palette " + coordinate(in) + ", #" + std::to_string(in.word()) + "L";
    case 8: return "color2 " + small(in) + ", " + small(in);
    case 9:
        return "fontdef " + small(in) + ", #" + std::to_string(in.byte() % 80) +
               ", #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, #0, " + small(in) + ", #\"" + std::to_string(in.byte() % 12) +
               "\"";
    case 10: return "font " + small(in);
    default: return "print.semi #\"Ag\\n\"";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    static const int kModes[] = {2, 8, 9, 12, 1000};
    std::string source = ".array int img\n    dim ai:img, #63\n    trap #5\n";
    // The mode takes the first input byte, before any statement is generated, so changing later
    // bytes keeps the screen mode.
    source += "    screen #" + std::to_string(kModes[in.byte() % 5]) + ", #0, #0, #0\n";
    // The limit of 40 statements bounds the program however long the input is; bytes left over are
    // ignored.
    for (int n = 0; n < 40 && !in.done(); ++n) source += "    " + statement(in) + "\n";
    source += "    end\n";
    std::vector<vex::vexasm::Diagnostic> diagnostics;
    const std::string image = vex::vexasm::assemble(source, {}, diagnostics);
    if (!diagnostics.empty()) __builtin_trap();  // the generator writes only valid source

    vex::platform::Machine machine;
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("x");
    static const vex::platform::graphics::Adapter kAdapters[] = {vex::platform::graphics::Adapter::Vga,
                                                                 vex::platform::graphics::Adapter::Ega,
                                                                 vex::platform::graphics::Adapter::Cga};
    // Chosen by the input's length, so no byte is spent on it: the same statements can meet
    // another adapter when the input grows by one byte.
    machine.graphics.set_adapter(kAdapters[size % 3]);
    vex::Runtime rt(machine, vex::RunOptions{2000, false});
    // No result is checked afterwards: a program that stops with an error is as acceptable as one
    // that reaches its end.
    vex::run_program_bytes(rt, image, std::nullopt);
    return 0;
}
