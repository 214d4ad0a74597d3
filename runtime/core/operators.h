// The operators of expression records, applied to operand values already
// fetched: shared by the record reader and the decoded-block evaluator.
#pragma once
#include <cstdint>

#include "runtime/core/operands.h"

namespace vex {

// Integer mode: 16-bit operands, result in integer temporary `result`.
void apply_integer(Runtime& rt, uint8_t op, uint8_t result, int16_t a, int16_t b);

// Real mode on numbers; the operand kinds as they stand in the record decide
// between an integer and a real result.
void apply_real(Runtime& rt, uint8_t op, uint8_t result, double a, double b, uint8_t left_kind,
                uint8_t right_kind);

// One record read from the code at the program counter (operands and their
// trailing data), strings included.
void run_record_from_code(Runtime& rt, uint8_t op, uint8_t mode, uint8_t result);

// Records read from the code up to and including the end marker.
void eval_block_from_code(Runtime& rt);

// Shorter is less; equal lengths compare bytewise, unsigned.
int compare_strings(const StrBuf& a, const StrBuf& b);

}  // namespace vex
