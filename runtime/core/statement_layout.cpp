/*
 * Measures code without running it: each skip function takes an offset and returns the one just
 * behind the item there, or nothing when the item is malformed or runs past the end. A statement
 * is walked by its opcode's layout string, one token at a time, down through expressions and
 * blocks to operands, which may hold further operands. Nothing is changed, so a failed walk leaves
 * no trace.
 */
#include "runtime/core/statement_layout.h"

#include <cstring>

#include "runtime/core/function_table.h"
#include "runtime/core/opcode_table.h"

namespace vex {
namespace {

// Operands nest through subscripts and function arguments; compiled code
// stays shallow, so a deep nest only comes from damaged or hostile bytes.
constexpr int kMaxNesting = 64;

std::optional<size_t> skip_operand_at(const CodeView& v, size_t pc, int depth);

std::optional<size_t> skip_operands(const CodeView& v, size_t pc, unsigned count, int depth) {
    for (unsigned i = 0; i < count; ++i) {
        // One level deeper for each subscript or argument list, not for each operand in it, so a
        // long list does not use up the nesting limit.
        auto next = skip_operand_at(v, pc, depth + 1);
        if (!next) return std::nullopt;
        pc = *next;
    }
    return pc;
}

std::optional<size_t> skip_operand_at(const CodeView& v, size_t pc, int depth) {
    if (depth > kMaxNesting || pc + 3 > v.size) return std::nullopt;
    const uint8_t kind = v.code[pc];
    const uint16_t index = static_cast<uint16_t>(v.code[pc + 1] << 8 | v.code[pc + 2]);
    pc += 3;
    if (is_array_kind(kind)) {
        if (pc >= v.size) return std::nullopt;
        // The subscript count is a byte in the code. An array operand with two plain subscripts
        // takes 3 + 1 + 2 * 3 = 10 bytes.
        const unsigned subscripts = v.code[pc++];
        return skip_operands(v, pc, subscripts, depth);
    }
    if (kind == kFunctionKind) {
        // A function operand carries no count, so it comes from the function itself; without it
        // the end cannot be found.
        auto count = function_argument_count(v, index);
        if (!count) return std::nullopt;
        return skip_operands(v, pc, *count, depth);
    }
    return pc;
}

std::optional<size_t> skip_word(const CodeView& v, size_t pc) {
    if (pc + 2 > v.size) return std::nullopt;
    return pc + 2;
}

std::optional<size_t> skip_data_statement(const CodeView& v, size_t pc) {
    const void* zero = std::memchr(v.code + pc, 0, v.size - pc);
    if (!zero) return std::nullopt;
    // Behind the closing zero byte come four more bytes. With text at 10 and its zero at 12, the
    // next statement starts at 17.
    const size_t after = static_cast<size_t>(static_cast<const uint8_t*>(zero) - v.code) + 1 + 4;
    if (after > v.size) return std::nullopt;
    return after;
}

// Conditional jumps 47 and 48 read more only for the modes that test a value.
std::optional<size_t> skip_conditional(const CodeView& v, size_t pc, bool inverted) {
    if (pc >= v.size) return std::nullopt;
    const uint8_t mode = v.code[pc++];
    if (!inverted) {
        // For other modes 47 ends right after the mode byte, while 48 has its four bytes in every
        // mode. With the mode at 10, mode 0 ends at 11 for 47 and at 15 for 48.
        if (mode != 1 && mode != 2) return pc;
        if (pc + 4 > v.size) return std::nullopt;
        return skip_expression(v, pc + 4);
    }
    if (pc + 4 > v.size) return std::nullopt;
    pc += 4;
    if (mode == 1 || mode == 2) return skip_expression(v, pc);
    return pc;
}

}  // namespace

std::optional<unsigned> function_argument_count(const CodeView& v, uint16_t code) {
    if (const FunctionInfo* fn = builtin_function(code)) {
        // The argument string has one character per argument, so its length is the count.
        return static_cast<unsigned>(std::strlen(fn->args));
    }
    if (!is_user_function_code(code)) return std::nullopt;
    const size_t slot = code < 180 ? code - 80u : code - 180u;
    if (slot >= v.function_count) return std::nullopt;
    const size_t header = v.functions[slot].entry_offset;
    // The parameter count is the last of the header's first 18 bytes, so all 18 must lie inside
    // the code.
    if (header + 18 > v.size) return std::nullopt;
    return v.code[header + 17];
}

std::optional<size_t> skip_operand(const CodeView& view, size_t pc) {
    return skip_operand_at(view, pc, 0);
}

std::optional<size_t> skip_expression(const CodeView& v, size_t pc) {
    const auto block_end = skip_block(v, pc);
    if (!block_end) return std::nullopt;
    return skip_operand_at(v, *block_end, 0);
}

// A block is a lead byte, any number of records and an end marker, so an empty one takes two
// bytes. Each record is three bytes and two operands. The step over the three bytes may pass the
// end of the code; skip_operand_at then refuses.
std::optional<size_t> skip_block(const CodeView& v, size_t pc) {
    if (pc >= v.size || v.code[pc] != kExprLead) return std::nullopt;
    ++pc;
    for (;;) {
        if (pc >= v.size) return std::nullopt;
        if (v.code[pc] == kExprEnd) {
            ++pc;
            break;
        }
        pc += 3;  // operator, mode, result number
        auto left = skip_operand_at(v, pc, 0);
        if (!left) return std::nullopt;
        auto right = skip_operand_at(v, *left, 0);
        if (!right) return std::nullopt;
        pc = *right;
    }
    return pc;
}

std::optional<size_t> skip_statement(const CodeView& v, size_t pc) {
    if (pc >= v.size) return std::nullopt;
    const OpcodeInfo& info = opcode_info(v.code[pc]);
    ++pc;
    // An opcode without a layout cannot be measured, so the walk stops here.
    if (!info.layout) return std::nullopt;
    const char* layout = info.layout;
    if (layout[0] == '*') {
        if (std::strcmp(layout, "*j47") == 0) return skip_conditional(v, pc, false);
        if (std::strcmp(layout, "*j48") == 0) return skip_conditional(v, pc, true);
        if (std::strcmp(layout, "*data") == 0) return skip_data_statement(v, pc);
        return std::nullopt;
    }
    std::optional<size_t> at = pc;
    for (const char* token = layout; *token && at; ++token) {
        switch (*token) {
        case 'e': at = skip_expression(v, *at); break;
        case 'o': at = skip_operand_at(v, *at, 0); break;
        // Unlike 'o', this takes the operand's three bytes alone, without subscripts or arguments
        // behind them.
        case 'O': at = (*at + 3 <= v.size) ? std::optional<size_t>(*at + 3) : std::nullopt; break;
        case 'b': at = (*at + 1 <= v.size) ? std::optional<size_t>(*at + 1) : std::nullopt; break;
        case 'w':
        case 't': at = skip_word(v, *at); break;
        // A count byte, then that many expressions; a count of 0 takes just the byte.
        case 'N': {
            if (*at >= v.size) return std::nullopt;
            unsigned count = v.code[*at];
            at = *at + 1;
            for (unsigned i = 0; i < count && at; ++i) at = skip_expression(v, *at);
            break;
        }
        default: return std::nullopt;
        }
    }
    return at;
}

}  // namespace vex
