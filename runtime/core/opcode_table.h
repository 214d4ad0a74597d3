// The one opcode table: every opcode byte 0..255, its mnemonic in the assembly
// language, the layout of the bytes that follow it, and the handler that runs it.
#pragma once
#include <cstdint>
#include <string_view>

namespace vex {

struct Runtime;
using StatementHandler = void (*)(Runtime&);

struct OpcodeInfo {
    const char* mnemonic;      // nullptr: the byte is not a statement (runtime error 999)
    const char* layout;        // argument layout (statement_layout.h); nullptr: not known yet
    StatementHandler handler;  // nullptr: a statement this build does not run yet
    const char* subsystem;     // who owns the statement: core, console, files, ...
    const char* summary;       // what the statement does, for listings and messages
};

const OpcodeInfo& opcode_info(uint8_t opcode);

// The opcode of a mnemonic, or -1.
int opcode_by_mnemonic(std::string_view mnemonic);

}  // namespace vex
