/*
 * Turns the headless command-line options into a machine and, after the run, writes out what they
 * ask for. Arguments go one at a time through parse_headless_option, which checks and records them
 * in HeadlessOptions without opening a file. check_headless_options and make_headless_machine both
 * go through parsed_script, so they judge a key script by the same rules; the second then sets up
 * the machine's devices from the recorded values. finish_headless reads the screen out of that
 * machine, so it has to run while the machine still exists.
 */
#include "host/headless/headless_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/headless/headless_front_end.h"
#include "host/headless/key_script.h"
#include "host/headless/screen_dump.h"
#include "host/option_parser.h"
#include "host/whole_file.h"
#include "platform/video/display_picture.h"
#include "platform/video/png_file.h"
#include "platform/video/screen_stdio.h"

namespace vex::host {
namespace {

// Replaces the file at `path` with `bytes`. An open that fails skips the write, and empty `bytes`
// still make an empty file, since 0 written equals 0 asked for.
bool write_whole_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
    // fwrite has reported success.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "runvex: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

// Each row holds the name without dashes, whether a value follows, and the two texts that
// option_help prints. parse_headless_option spells the names again with their dashes, so a new
// option needs a row here and a branch there. The frontend row has no branch: that argument comes
// back as NotMine.
constexpr OptionSpec kHeadlessOptions[] = {
    {"frontend", true, "=headless", "no display; what the program prints is mirrored to standard output as UTF-8"},
    {"keys", true, "=SCRIPT",
     "keys to type: characters type themselves; {Enter} {Esc} {Tab} {Backspace}\n"
     "{Del} {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1}..{F12}\n"
     "{Ctrl+X} {Alt+X} {Shift+Tab}; {Wait 500} lets 500 ms pass; {WaitText TEXT}\n"
     "waits for TEXT on the screen; {Mouse X Y} (driver units, 8 a cell in text\n"
     "mode, pixels in graphics), {Click}, {RightClick}; {Snap FILE} writes a PNG of\n"
     "the screen and {Dump FILE} its text at that moment; {{ is a brace. Without a\n"
     "script, headless keys come from standard input (LF is Enter); when no key\n"
     "can come the run ends"},
    {"keys-file", true, "=FILE", "the key script in FILE (a line end there is Enter)"},
    {"dump-screen", true, "=FILE", "at exit, the 80x25 text screen as 25 lines of UTF-8"},
    {"dump-screen-attrs", true, "=FILE", "at exit, the attributes: 25 lines of 80 two-digit hex bytes"},
    {"dump-screen-png", true, "=FILE",
     "at exit, a PNG of what the display shows (text mode: 720x400, 9x16\n"
     "cells; a graphics mode: one pixel per screen pixel)"},
    {"mirror", true, "=off", "no copy of the screen output on standard output"},
    {"printer", true, "=FILE",
     "printer output appended to FILE (default LPT1.TXT); --printer='|COMMAND'\n"
     "pipes it to COMMAND"},
    {"mouse", false, "", "a mouse driver is present (headless default: none)"},
    {"adapter", true, "=vga|ega|cga|none",
     "the display adapter graphics detection finds (default vga): the screen\n"
     "modes a program can enter (ega: 2, 8, 9; cga: 2; none: text only)"},
    {"clock", true, "=virtual",
     "time moves only with the program's polling: repeatable, fast runs"},
};

}  // namespace

OptionSpecs headless_option_specs() { return kHeadlessOptions; }

// Options may come in any order, and a repeated one overwrites the earlier value. A Bad or NotMine
// result leaves `opts` as it was. Values match exactly, in lower case.
OptionParse parse_headless_option(std::string_view arg, HeadlessOptions& opts, std::string& problem) {
    std::string_view v;
    // option_value wants '=' right after the name, so --keys-file=F does not match here although
    // it begins with --keys. `v` only points into `arg`, hence the string copies below.
    if (option_value(arg, "--keys", v)) {
        opts.keys = std::string(v);
    } else if (option_value(arg, "--keys-file", v)) {
        opts.keys_file = std::string(v);
    } else if (option_value(arg, "--dump-screen", v)) {
        opts.dump_screen = std::string(v);
    } else if (option_value(arg, "--dump-screen-attrs", v)) {
        opts.dump_screen_attrs = std::string(v);
    } else if (option_value(arg, "--dump-screen-png", v)) {
        opts.dump_screen_png = std::string(v);
    } else if (option_value(arg, "--printer", v)) {
        // A lone '|' would be a pipe with no command after it, so it is refused like an empty
        // value.
        if (v.empty() || v == "|") {
            problem = "--printer needs a FILE or |COMMAND";
            return OptionParse::Bad;
        }
        opts.printer = std::string(v);
    } else if (option_value(arg, "--adapter", v)) {
        namespace lib = platform::graphics;
        if (v == "vga") opts.adapter = lib::Adapter::Vga;
        else if (v == "ega") opts.adapter = lib::Adapter::Ega;
        else if (v == "cga") opts.adapter = lib::Adapter::Cga;
        else if (v == "none") opts.adapter = lib::Adapter::None;
        else {
            problem = "--adapter is vga, ega, cga or none";
            return OptionParse::Bad;
        }
    } else if (arg == "--mouse") {
        opts.mouse = true;
    } else if (arg == "--no-mouse") {
        opts.mouse = false;
    } else if (option_value(arg, "--clock", v)) {
        if (v != "virtual" && v != "real") {
            problem = "--clock is virtual or real";
            return OptionParse::Bad;
        }
        opts.virtual_clock = v == "virtual";
    } else if (option_value(arg, "--mirror", v)) {
        if (v != "on" && v != "off") {
            problem = "--mirror is on or off";
            return OptionParse::Bad;
        }
        opts.mirror = v == "on";
    } else {
        return OptionParse::NotMine;
    }
    return OptionParse::Taken;
}

namespace {

// The script text of --keys or --keys-file, if any. False: unreadable.
bool script_text(const HeadlessOptions& opts, std::optional<std::string>& script, std::string& problem) {
    // Tested here and not while parsing, because each argument is parsed without a look at the
    // others.
    if (opts.keys && opts.keys_file) {
        problem = "--keys and --keys-file exclude each other";
        return false;
    }
    // Stays without a value when neither option was given, which is different from an empty
    // script.
    script = opts.keys;
    if (opts.keys_file) {
        std::string why;
        script = read_whole_file(*opts.keys_file, why);
        if (!script) {
            problem = "cannot read the key script " + *opts.keys_file + ": " + why;
            return false;
        }
    }
    return true;
}

// True with `actions` left unset means that no script was asked for; false means that `problem` is
// set.
bool parsed_script(const HeadlessOptions& opts, std::optional<std::vector<ScriptAction>>& actions, std::string& problem) {
    std::optional<std::string> script;
    if (!script_text(opts, script, problem)) return false;
    if (!script) return true;
    // The list exists from here on even if the script turns out empty: --keys= gives a script of
    // no actions, and make_headless_machine then does not turn to standard input.
    actions.emplace();
    if (!parse_key_script(*script, *actions, problem)) {
        problem = "key script: " + problem;
        return false;
    }
    return true;
}

}  // namespace

// The parsed actions are thrown away; make_headless_machine reads and parses the script again.
bool check_headless_options(const HeadlessOptions& opts, std::string& problem) {
    std::optional<std::vector<ScriptAction>> actions;
    return parsed_script(opts, actions, problem);
}

std::unique_ptr<platform::Machine> make_headless_machine(const HeadlessOptions& opts, std::string& problem) {
    std::optional<std::vector<ScriptAction>> actions;
    // The script comes first, so a bad one ends the call before any device is set up.
    if (!parsed_script(opts, actions, problem)) return nullptr;
    auto machine = std::make_unique<platform::Machine>();
    if (actions) {
        machine->front_end = std::make_unique<HeadlessFrontEnd>(std::move(*actions));
    } else {
        // Neither --keys nor --keys-file was given, so keys come from standard input.
        machine->front_end = std::make_unique<HeadlessFrontEnd>(STDIN_FILENO);
    }
    if (opts.mirror) {
        machine->mirror.set_output(stdout);
        // The mirror is told whether standard output is a terminal or goes to a file or pipe.
        machine->mirror.set_terminal(isatty(STDOUT_FILENO) != 0);
    }
    machine->stdio = std::make_unique<platform::ScreenStdio>(*machine);
    if (opts.printer) machine->printer.set_target(*opts.printer);
    machine->mouse.installed = opts.mouse;
    machine->graphics.set_adapter(opts.adapter);
    machine->clock.set_virtual(opts.virtual_clock);
    return machine;
}

// The printer and the mirror are finished before the dumps, so a dump that fails does not hold
// them back.
bool finish_headless(const HeadlessOptions& opts, platform::Machine& machine) {
    machine.printer.close();
    machine.mirror.flush();
    bool ok = true;
    // The write stands to the left of && so that it runs even when `ok` is already false: one
    // failed dump does not stop the next, and an earlier failure is still remembered.
    if (opts.dump_screen) ok = write_whole_file(*opts.dump_screen, screen_text_dump(machine.screen)) && ok;
    if (opts.dump_screen_attrs) {
        ok = write_whole_file(*opts.dump_screen_attrs, screen_attribute_dump(machine.screen)) && ok;
    }
    if (opts.dump_screen_png) {
        platform::DisplayPicture picture;
        // The picture is drawn from the machine's state at this moment, with default picture
        // options.
        platform::render_display(machine, platform::PictureOptions{}, picture);
        std::string problem;
        if (!platform::write_picture_png(picture, *opts.dump_screen_png, problem)) {
            std::fprintf(stderr, "runvex: %s\n", problem.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace vex::host
