// The code part of a listing: statements in the assembly language, procedure
// headers, labels for every jump target that starts a line, raw bytes where
// the code does not parse.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "tools/vexasm/image_parts.h"

namespace vex::disasm {

struct CodeListing {
    std::string text;
    uint32_t data_start = 0;     // the DATA start vexasm derives from the DATA statements shown
    std::set<size_t> labels;     // offsets that have a label line

    // "L123" when the offset has a label, else the number.
    std::string target_text(size_t offset) const;
};

CodeListing list_code(const vexasm::ImageParts& parts);

// One statement at a time (jump targets as numbers), for traces.
class StatementText {
public:
    explicit StatementText(vexasm::ImageParts parts);
    ~StatementText();
    // The statement whose opcode is at pc; "bytes 0x.." when it does not parse.
    std::string at(size_t pc) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vex::disasm
