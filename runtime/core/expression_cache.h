// Expression blocks decoded once, the first time they run: their records with
// operands resolved to the table entries they name. A block is only an
// ordinary reading of immutable code, so decoding changes nothing a program
// can see; records whose operands carry trailing data (subscripts, function
// arguments) or strings are still read from the code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/core/code_slots.h"

namespace vex {

struct FastOperand {
    enum Type : uint8_t {
        Fetch,
        Int16,
        Int32,
        Float32,
        Float64,
        Element,
        FrameInt16,
        FrameInt32,
        FrameFloat32,
        PlainInt16Elem,
        PlainInt32Elem,
        PlainFloatElem
    };
    uint8_t type = Fetch;  // Fetch: a look-up through the operand at run time
                           // Frame*: a procedure local, indexed from the current base
                           // Plain*Elem: an Element of a global array with one 16-bit
                           // entry as its subscript (only in threaded code)
    uint8_t kind = 0;
    uint16_t index = 0;
    const void* p = nullptr;  // the entry, or the ElementRef of an Element
};

// A numeric array element whose subscripts are plain operands.
struct ElementRef {
    static constexpr unsigned kMaxSubscripts = 4;
    uint16_t pc = 0;  // offset of the operand in the code
    uint8_t kind = 0;
    uint16_t array = 0;
    uint8_t count = 0;
    FastOperand subscripts[kMaxSubscripts];
};

struct Runtime;
struct DecodedRecord;
// Runs one record; true when the code was replaced meanwhile (a chain in a
// user function), so the rest of the block must be read from the new code.
using RecordRunner = bool (*)(Runtime&, const DecodedRecord&);

struct DecodedRecord {
    RecordRunner run = nullptr;
    int16_t* int_result = nullptr;  // integer temporary [result], for the specialised runners
    uint8_t op = 0, mode = 0, result = 0;
    bool from_code = false;  // read from the code at run time
    uint16_t operands_pc = 0;  // offset of the left operand
    uint16_t end_pc = 0;       // offset after the right operand and its data
    FastOperand left, right;
};

struct DecodedBlock {
    std::vector<DecodedRecord> records;
    uint16_t result_pc = 0;  // offset of the result operand behind the end marker
};

struct Operand;
// An operand without trailing data resolved to the table entry it names
// (Fetch when there is none), and its value through that resolution.
FastOperand resolve_operand(const Runtime& rt, const Operand& op);
// An operand at code offset `pc` (an element's subscripts follow it); Fetch
// when it cannot be resolved, and `end` is set past its trailing data.
FastOperand resolve_operand_at(Runtime& rt, size_t pc, size_t& end, bool& needs_code);
uint32_t fast_element_address(Runtime& rt, const FastOperand& o);
// Whether a real-mode record of operator `op` (42, 43, 45, 47) on operands of
// kinds `a` and `b` gives an integer result.
bool integer_result_kinds(uint8_t op, uint8_t a, uint8_t b);

// The decoded block whose lead byte is at `pc`, decoded now if need be; or
// ExpressionCache::kUndecodable.
const DecodedBlock* decoded_block(Runtime& rt, uint16_t pc);
// Runs a block decoded_block gave, with the program counter on its lead byte.
void run_decoded_block(Runtime& rt, const DecodedBlock* block);

struct ExpressionCache {
    // By the number of the lead byte's offset: the decoded block, nullptr
    // when not decoded yet, or kUndecodable for a block read from the code
    // each time.
    static inline const DecodedBlock* const kUndecodable = reinterpret_cast<const DecodedBlock*>(uintptr_t{1});
    CodeSlots slots;  // numbers the offsets of this code for every cache kept beside it
    SlotEntries<const DecodedBlock*> by_slot;
    std::deque<DecodedBlock> blocks;  // a deque: blocks never move once decoded
    std::deque<ElementRef> elements;
    uint32_t generation = 0;          // changes whenever the code is replaced

    // New code of `code_size` bytes: decoded blocks no longer apply. `release`
    // frees them, which is only safe while no block is being evaluated.
    void reset(uint16_t code_size, bool release);
};

}  // namespace vex
