// Where operands, expression arguments and whole statements end in the code.
// The runtime uses it to resume after a trapped error, the disassembler to
// walk any code, and the assembler's tests to check what it wrote.
//
// Layout tokens (opcode_table.cpp):
//   e   expression argument: 0xFF, operation records, 0xFE, result operand
//   o   operand with its trailing data: subscripts after an array kind,
//       arguments after a function operand
//   O   bare operand: 3 bytes, nothing follows
//   b   one byte
//   w   16-bit word that the runtime skips or uses as a value
//   t   16-bit code offset (a jump target)
//   N   count byte, then that many expression arguments
//   *j47, *j48, *data   statements whose shape depends on their own bytes
//
// Other subsystems add their own starred forms in statement_layout.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vex {

struct UserFunctionEntry {
    uint16_t entry_offset;
    uint16_t result_kind;
};

struct CodeView {
    const uint8_t* code;
    size_t size;                       // bytes that may be read
    const UserFunctionEntry* functions;
    size_t function_count;
};

// Operand kinds of array elements (followed by subscript data) and of functions.
constexpr bool is_array_kind(uint8_t kind) {
    return kind == 4 || kind == 5 || kind == 7 || kind == 11 || kind == 68 || kind == 69 ||
           kind == 71 || kind == 75;
}
constexpr uint8_t kFunctionKind = 253;
constexpr uint8_t kExprLead = 0xFF;
constexpr uint8_t kExprEnd = 0xFE;

// How many argument operands follow a function operand, or nullopt when the
// code is not a function (or a user function's header lies outside the code).
std::optional<unsigned> function_argument_count(const CodeView& view, uint16_t code);

// Each returns the offset just past the item, or nullopt when it would run past
// the end of the view or does not parse.
std::optional<size_t> skip_operand(const CodeView& view, size_t pc);
std::optional<size_t> skip_expression(const CodeView& view, size_t pc);
// The block alone: lead byte, records and end marker, not the result operand.
std::optional<size_t> skip_block(const CodeView& view, size_t pc);
// pc is the offset of the opcode byte.
std::optional<size_t> skip_statement(const CodeView& view, size_t pc);

}  // namespace vex
