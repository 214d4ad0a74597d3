// Builds launcher files byte by byte for the core's tests, independent of the
// assembler, so that loader and dispatcher faults show on their own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "runtime/core/runtime.h"

namespace vex::test {

// Growing byte string of program code. The appending methods return the object itself, so a
// statement can be written as one chain; nothing checks that the chain forms a valid statement.
struct Code {
    std::vector<uint8_t> b;

    // Take this offset before writing a placeholder word, then hand it to patch_word once the real
    // value is known. Both bytes must already exist, since patch_word overwrites and never
    // appends.
    size_t here() const { return b.size(); }
    Code& byte(uint8_t v) { b.push_back(v); return *this; }
    // High byte first: 0x0154 is stored as 01 54.
    Code& word(uint16_t v) { b.push_back(static_cast<uint8_t>(v >> 8)); b.push_back(static_cast<uint8_t>(v)); return *this; }
    Code& op(uint8_t o) { return byte(o); }
    Code& operand(uint8_t kind, uint16_t index) { byte(kind); return word(index); }
    // An expression argument with an empty block: FF FE, then the operand.
    Code& value(uint8_t kind, uint16_t index) { byte(0xFF); byte(0xFE); return operand(kind, index); }
    Code& block() { return byte(0xFF); }
    Code& record(uint8_t oper, uint8_t mode, uint8_t result) { byte(oper); byte(mode); return byte(result); }
    Code& end_block() { return byte(0xFE); }
    Code& text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
    void patch_word(size_t at, uint16_t v) { b[at] = static_cast<uint8_t>(v >> 8); b[at + 1] = static_cast<uint8_t>(v); }
};

struct Image {
    uint16_t bounds[4] = {1, 1, 80, 25};
    std::string name = "TEST";
    uint16_t shared[5] = {};  // integers, longs, reals, arrays, strings
    std::vector<std::pair<uint16_t, uint8_t>> functions;
    uint16_t ints = 10, longs = 10, reals = 10, strings = 10, arrays = 10;
    std::vector<long> int_consts, long_consts;
    std::vector<double> real_consts;
    std::vector<std::string> string_consts;  // entry 0 is added unused
    uint8_t version = 'R';
    uint16_t data_start = 0;
    Code code;

    std::string bytes() const {
        // The file starts with 19697 zero bytes, and the fields follow without any tags, so the
        // order of the writes below is the format itself. Each field is four bytes, high byte
        // first.
        std::string out(19697, '\0');
        auto field = [&](uint32_t v) {
            out.push_back(static_cast<char>(v >> 24)); out.push_back(static_cast<char>(v >> 16));
            out.push_back(static_cast<char>(v >> 8)); out.push_back(static_cast<char>(v));
        };
        field(0);
        for (uint16_t v : bounds) field(v);
        std::string n = name;
        n.resize(30, '\0');
        out += n;
        for (uint16_t v : shared) field(v);
        field(static_cast<uint32_t>(functions.size()));
        for (auto& f : functions) { field(f.first); field(f.second); }
        field(ints); field(longs); field(reals); field(0); field(strings); field(arrays);
        char buf[64];
        field(static_cast<uint32_t>(int_consts.size()));
        // The width is a minimum, so a number longer than 10 characters would shift everything
        // after it; the long constants get 15.
        for (long v : int_consts) { std::snprintf(buf, sizeof buf, "%10ld", v); out += buf; }
        field(static_cast<uint32_t>(long_consts.size()));
        for (long v : long_consts) { std::snprintf(buf, sizeof buf, "%15ld", v); out += buf; }
        out += "   "; out.push_back(static_cast<char>(version));
        field(static_cast<uint32_t>(real_consts.size()));
        // Cuts to 13 characters to keep entries equally wide: -1e100 prints as 14, with its
        // three-digit exponent.
        for (double v : real_consts) { std::snprintf(buf, sizeof buf, "%13.6e", v); out += std::string(buf).substr(0, 13); }
        std::string pool, table(6, '\0');
        for (const auto& s : string_consts) {
            // An entry is a zero byte, a two-byte pool offset, another zero byte and a two-byte
            // length. The offset is the pool's size before the text is added: "HELLO" then "" give
            // offset 0 length 5, and offset 5 length 0.
            table += std::string(1, '\0') + static_cast<char>(pool.size() >> 8) + static_cast<char>(pool.size()) +
                     std::string(1, '\0') + static_cast<char>(s.size() >> 8) + static_cast<char>(s.size());
            pool += s;
        }
        field(static_cast<uint32_t>(pool.size())); out += pool;
        field(static_cast<uint32_t>(table.size())); out += table;
        field(data_start);
        field(static_cast<uint32_t>(code.b.size()));
        out.append(code.b.begin(), code.b.end());
        return out;
    }
};

// Runs an image in-process with recorded standard I/O.
struct InProcessRun {
    // Must stay declared before rt, which is constructed from it. It also owns the recorder that
    // stdio points to, so out() works only while the machine keeps that recorder.
    platform::Machine machine;
    platform::MemoryStdio* stdio;
    Runtime rt;
    RunResult result;

    // Loads and runs the program to its end before returning. Recorder and free memory are set
    // first because the load depends on them; later changes to the image have no effect on this
    // run.
    explicit InProcessRun(const Image& image, std::string input = {}, uint32_t free_memory = 600000,
                          std::optional<std::string> argument = std::nullopt)
        : stdio(nullptr), rt(machine, RunOptions{1000000, false}) {
        auto recorder = std::make_unique<platform::MemoryStdio>(std::move(input));
        stdio = recorder.get();
        machine.stdio = std::move(recorder);
        machine.free_memory = free_memory;
        result = run_program_bytes(rt, image.bytes(), argument);
    }
    const std::string& out() const { return stdio->output; }
};

}  // namespace vex::test
