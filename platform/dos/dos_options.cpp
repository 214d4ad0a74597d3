/*
 * Recognises the DOS options among the program's arguments, one argument per call, and supplies
 * the table that describes them. The return value tells only whether the argument was a DOS
 * option: a bad value also returns true and leaves its message in the problem string, which is not
 * touched otherwise, so a caller has to look at both.
 */
#include "platform/dos/dos_options.h"

namespace vex::platform {

bool parse_dos_option(std::string_view arg, DosOptions& options, std::string& problem) {
    if (arg == "--no-shell") {
        options.no_shell = true;
        return true;
    }
    constexpr std::string_view kTextLines = "--text-lines=";
    if (arg.substr(0, kTextLines.size()) == kTextLines) {
        const std::string_view how = arg.substr(kTextLines.size());
        if (how == "any") options.text_lines = TextLines::kAny;
        else if (how == "dos") options.text_lines = TextLines::kDos;
        else problem = "--text-lines takes dos or any";
        return true;
    }
    constexpr std::string_view kDrive = "--drive=";
    if (arg.substr(0, kDrive.size()) != kDrive) return false;
    const std::string_view spec = arg.substr(kDrive.size());
    char letter = spec.empty() ? 0 : spec[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
    // Three characters is the least that names a folder: "D:" alone is refused, "D:." is accepted.
    if (spec.size() < 3 || letter < 'A' || letter > 'Z' || spec[1] != ':') {
        problem = "--drive wants a drive letter, a colon and a host folder, as in --drive=D:/data";
        return true;
    }
    // "d:/data" stores "/data" at index 3. A second option for the same letter replaces the first.
    options.drive_dirs[letter - 'A'] = std::string(spec.substr(2));
    return true;
}

namespace {

constexpr host::OptionSpec kDosOptions[] = {
    {"drive", true, "=X:DIR", "show host folder DIR as drive X: (C: is the current folder unless given)"},
    {"no-shell", false, "", "the command statement runs nothing"},
    {"text-lines", true, "=any",
     "a lone LF ends a line of a text file as CR LF does (files made on Linux);\n"
     "default dos: only CR ends a line, an LF stays in it"},
};

}  // namespace

host::OptionSpecs dos_option_specs() { return kDosOptions; }

}  // namespace vex::platform
