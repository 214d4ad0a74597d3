// The statement that builds a string variable from itself followed by more
// strings, `s = s + a + b`: one temporary takes a copy of s and each piece
// in turn, then s takes the temporary's text. Done the general way each copy
// releases a chain and takes a new one; once the two chains are known to lie
// where those copies would put them again, the pieces are written at the
// ends of both chains instead, which leaves every byte of the heap, both
// descriptors and the hint as the general way leaves them.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace vex {

struct Runtime;

struct StringAppend {
    struct Piece {
        uint16_t record = 0;   // the record's left operand
        uint16_t operand = 0;  // its right operand
        uint16_t end = 0;      // the offset after it, where the record builds
        uint8_t mode = 0;
    };
    uint16_t variable = 0;  // the global string variable built from itself
    uint8_t temp = 0;       // the temporary every record builds
    uint16_t next = 0;      // the statement after this one
    std::vector<Piece> pieces;
    std::vector<uint16_t> variables;  // the string variables the pieces read, for their table check

    // What the last run left, when no other change of the heap came since.
    bool known = false;
    bool served = false;  // a run went in place since the layout was learnt
    uint64_t heap_writes = 0;
    uint32_t hint = 0;
    uint32_t var_last = 0, temp_last = 0;
    std::array<uint8_t, 6> var_desc{}, temp_desc{};
    // Layouts that did not fit in a row, and the runs to let go by before the next look.
    uint8_t misses = 0;
    uint16_t wait = 0;
};

// Runs the statement's string records and its store (the numeric records
// before them have run): at the ends of the chains when the heap lies as the
// last run left it, else the general way, after which it looks at where the
// chains lie for the next run.
void run_string_append(Runtime& rt, StringAppend& plan);

}  // namespace vex
