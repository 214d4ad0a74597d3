// DATA, READ and RESTORE: items are read straight from the DATA statements' text in the code.
#include <string>

#include "runtime/core/core_statements.h"
#include "runtime/core/decimal.h"
#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

constexpr size_t kMaxItem = 255;

// Offsets past the code read as 0, the byte that also ends DATA text, so the scans for an item's
// end stop there.
inline uint8_t code_at(const Runtime& rt, uint32_t p) { return p < rt.code.size() ? rt.code[p] : 0; }

}  // namespace

void stmt_data(Runtime& rt) {
    uint32_t p = rt.pc;
    while (code_at(rt, p) != 0) ++p;
    // Steps over the zero byte and the four bytes behind it: two that stmt_read skips and the
    // two-byte link. A zero byte at 120 gives 125.
    rt.pc = static_cast<uint16_t>(p + 1 + 4);
}

void stmt_restore(Runtime& rt) {
    rt.pc = static_cast<uint16_t>(rt.pc + 2);
    rt.data_pointer = read_word(rt) + 1u;
}

void stmt_read(Runtime& rt) {
    eval_block(rt);
    const Operand dst = read_operand(rt);
    if (rt.data_pointer == 0) {
        // Reads the element's subscripts before the error is raised.
        if (is_array_kind(dst.kind)) element_address(rt, dst);
        runtime_error(rt, 1006);
    }
    uint32_t p = rt.data_pointer;
    while (code_at(rt, p) == ' ') ++p;
    const bool quoted = code_at(rt, p) == '"';
    if (quoted) ++p;
    std::string item;
    for (;;) {
        const uint8_t c = code_at(rt, p);
        // A comma ends only an unquoted item, a quote ends either sort. Blanks before the comma
        // stay in an unquoted item.
        if (c == 0 || c == '"' || (!quoted && c == ',')) break;
        if (item.size() >= kMaxItem) {
            runtime_error(rt, kErrDataItemTooLong, "a DATA item is longer than 255 characters");
        }
        item.push_back(static_cast<char>(c));
        ++p;
    }
    if (code_at(rt, p) == '"') ++p;
    if (code_at(rt, p) == ',') {
        rt.data_pointer = p + 1;
    } else {
        while (code_at(rt, p) == ' ') ++p;
        p += 1 + 2;  // the zero byte and the two skipped bytes
        // The link is stored high byte first: 0x01, 0x20 gives 0x0120. From data_start upwards it
        // names a DATA opcode, and + 1 moves to its text. data_pointer advances before the value
        // is stored, so an error in storing does not bring the item back.
        const uint32_t link = static_cast<uint32_t>(code_at(rt, p) << 8 | code_at(rt, p + 1));
        rt.data_pointer = link >= rt.data_start ? link + 1 : link;
    }

    switch (dst.kind) {
    case kRealVar: case kRealVarF: case kRealElem: case kRealElemF: case kIntVar: case kIntVarF:
    case kIntElem: case kIntElemF: case kLongElemF:
        numeric_assign(rt, dst, decimal_to_real(item.data(), item.size()));
        break;
    case kLongVar: case kLongVarF: case kLongElem:
        // Stops at the first character that is not a digit: "1E3" gives 1 here but 1000 in a real
        // variable.
        numeric_assign(rt, dst, decimal_to_long(item.data(), item.size()));
        break;
    case kStringVar: case kStringVarF: case kStringElem: case kStringElemF:
        string_assign(rt, dst, reinterpret_cast<const uint8_t*>(item.data()), static_cast<uint32_t>(item.size()));
        break;
    default:
        // Nothing is stored, but an array operand's subscripts are still read.
        if (is_array_kind(dst.kind)) element_address(rt, dst);
        break;
    }
}

}  // namespace vex
