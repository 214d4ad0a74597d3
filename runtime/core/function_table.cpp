#include "runtime/core/function_table.h"

#include <array>

namespace vex {
namespace {

struct Row {
    uint16_t code;
    FunctionInfo info;
};

// args: one letter per argument operand that follows the function operand.
// A row whose handler is nullptr is a function this build does not compute yet.
constexpr Row kRows[] = {
    {1, {"asc", "s", 'n', nullptr, "functions"}},
    {3, {"floor", "n", 'n', nullptr, "functions"}},
    {5, {"len", "s", 'n', nullptr, "functions"}},
    {11, {"val", "s", 'n', nullptr, "functions"}},
    {12, {"csrlin", "", 'n', nullptr, "console"}},
    {13, {"pos", "n", 'n', nullptr, "console"}},
    {15, {"rnd", "", 'n', nullptr, "functions"}},
    {18, {"eof", "n", 'n', nullptr, "files"}},
    {19, {"fre", "", 'n', nullptr, "functions"}},
    {20, {"timer", "", 'n', nullptr, "functions"}},
    {21, {"one", "", 'n', nullptr, "functions"}},
    {22, {"instr3", "nss", 'n', nullptr, "functions"}},
    {23, {"instr", "ss", 'n', nullptr, "functions"}},
    {24, {"abs", "n", 'n', nullptr, "functions"}},
    {25, {"fix", "n", 'n', nullptr, "functions"}},
    {26, {"loc", "n", 'n', nullptr, "files"}},
    {27, {"comstat", "n", 'n', nullptr, "files"}},
    {28, {"mousereset", "", 'n', nullptr, "console"}},
    {29, {"mousex", "", 'n', nullptr, "console"}},
    {30, {"mousey", "", 'n', nullptr, "console"}},
    {31, {"mousebutton", "", 'n', nullptr, "console"}},
    {32, {"point", "nn", 'n', nullptr, "graphics"}},
    {33, {"gpos", "n", 'n', nullptr, "graphics"}},
    {34, {"fontmetric", "n", 'n', nullptr, "graphics"}},
    {35, {"sysinfo", "n", 'n', nullptr, "functions"}},
    {36, {"textwidth", "s", 'n', nullptr, "graphics"}},
    {37, {"cos", "n", 'n', nullptr, "functions"}},
    {38, {"sin", "n", 'n', nullptr, "functions"}},
    {39, {"tan", "n", 'n', nullptr, "functions"}},
    {40, {"atn", "n", 'n', nullptr, "functions"}},
    {41, {"bmpheader", "sa", 'n', nullptr, "functions"}},
    {42, {"bmppalette", "sa", 'n', nullptr, "functions"}},
    {43, {"zero", "n", 'n', nullptr, "functions"}},
    {44, {"rndint", "nn", 'n', nullptr, "functions"}},
    {45, {"soundstatus", "n", 'n', nullptr, "sound"}},
    {46, {"zero.46", "n", 'n', nullptr, "functions"}},
    {47, {"sqr", "n", 'n', nullptr, "functions"}},
    {100, {"inkey", "", 's', nullptr, "console"}},
    {101, {"chr", "n", 's', nullptr, "functions"}},
    {102, {"right", "sn", 's', nullptr, "functions"}},
    {103, {"left", "sn", 's', nullptr, "functions"}},
    {104, {"mid", "snn", 's', nullptr, "functions"}},
    {105, {"str", "n", 's', nullptr, "functions"}},
    {106, {"string", "nx", 's', nullptr, "functions"}},
    {107, {"space", "n", 's', nullptr, "functions"}},
    {108, {"time", "", 's', nullptr, "functions"}},
    {109, {"date", "", 's', nullptr, "functions"}},
    {110, {"dirnext", "", 's', nullptr, "files"}},
    {111, {"dir", "s", 's', nullptr, "files"}},
    {112, {"dirkind", "sn", 's', nullptr, "files"}},
    {113, {"ucase", "s", 's', nullptr, "functions"}},
    {114, {"tab", "n", 's', nullptr, "console"}},
    {115, {"cominput0", "n", 's', nullptr, "files"}},
    {116, {"cominput", "nn", 's', nullptr, "files"}},
    {117, {"sysname", "x", 's', nullptr, "functions"}},
    {118, {"command", "", 's', nullptr, "functions"}},
    {119, {"dialogitem", "n", 's', nullptr, "windows"}},
    {120, {"curdir", "", 's', nullptr, "functions"}},
    {121, {"drivedir", "s", 's', nullptr, "functions"}},
};

constexpr std::array<FunctionInfo, 122> build_table() {
    std::array<FunctionInfo, 122> table{};
    for (const Row& row : kRows) table[row.code] = row.info;
    return table;
}

constexpr std::array<FunctionInfo, 122> kTable = build_table();

}  // namespace

const FunctionInfo* builtin_function(uint16_t code) {
    if (code >= kTable.size() || kTable[code].name == nullptr) return nullptr;
    return &kTable[code];
}

int function_by_name(std::string_view name) {
    for (size_t code = 0; code < kTable.size(); ++code) {
        if (kTable[code].name && name == kTable[code].name) return static_cast<int>(code);
    }
    return -1;
}

}  // namespace vex
