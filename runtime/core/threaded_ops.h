// The internal instructions of the threaded code, shared by the translator
// and the threaded loop.
#pragma once
#include <cstdint>

namespace vex {

// The typed real records: each operand a single-precision entry (F), a double
// temporary (D), a long entry (L), a 16-bit entry (I), an element of a
// global 16-bit array with a 16-bit entry as its subscript (E), or the
// temporary the instruction just before wrote (A), taken from the loop's own
// copy of it so that a chain of records does not wait on memory. The order
// is the translator's: base + 6 * left + right.
// The tables below are laid out to be read as tables.
// clang-format off
#define VEX_REAL_TYPED_ROW(X, op, a) X(op##a##F) X(op##a##D) X(op##a##L) X(op##a##I) X(op##a##E) X(op##a##A)
#define VEX_REAL_TYPED_OPS(X, op)                                                                 \
    VEX_REAL_TYPED_ROW(X, op, F) VEX_REAL_TYPED_ROW(X, op, D) VEX_REAL_TYPED_ROW(X, op, L)       \
    VEX_REAL_TYPED_ROW(X, op, I) VEX_REAL_TYPED_ROW(X, op, E) VEX_REAL_TYPED_ROW(X, op, A)
inline constexpr int kRealTypedKinds = 6;

// Control: a statement run by its handler, the step to a statement, jumps,
// the counted loop's step, a planned procedure call (CallDirect: all its
// arguments 16-bit entries), the procedure return. Records: integer-mode operators on any operands
// (I*) and on two 16-bit entries (I*PP, with ...Store also copying the result
// into an entry: a variable updated from itself; IAddStore, ISubStore: any
// operands, the result stored as the assignment stores it; IAddLocalsStore,
// ISubLocalsStore: the same on a procedure's 16-bit locals only, CopyLocal16: one
// such local copied to another, each with one bounds check of the frame), real-mode operators to a
// real or an integer temporary (R*FF to R*EE: typed operands, above, to a
// real temporary), and the general record.
// Assignment: a value loaded, then stored; a 16-bit entry copied to another;
// a real temporary stored into a single-precision or a long entry (MoveDF,
// MoveDL; MoveAF, MoveAL when the instruction before wrote it); and the
// statements a sum is made of, record and store in one: a long plus an
// element (E) or a 16-bit entry (I) into a long, the temporary just written
// plus a single-precision entry into one; and RMulAddFToF, the product of two
// single-precision entries before such a sum, the pair run as one.
// Functions: a built-in's value into a double of its own (FnNumber: through
// the function itself; FnLen, FnAsc: of a string variable; FnFix: of a
// resolved number), and a string assignment from a built-in (StoreStrFn;
// StoreLeft, StoreMid: of a string variable, counts resolved numbers).
// AppendStr: a string variable built from itself and more strings (string_append.h).
#define VEX_THREADED_OPS(X)                                                                              \
    X(Handler) X(Continue) X(Jump) X(Branch) X(LoopStep) X(Call) X(CallDirect) X(Return)                        \
    X(IAdd) X(ISub) X(IMul) X(IDiv) X(IMod) X(IOr) X(IAnd) X(ILt) X(IEq) X(IGt) X(IGe) X(ILe) X(INe)     \
    X(IAddPP) X(ISubPP) X(IMulPP) X(IModPP)                                                              \
    X(IAddPPStore) X(ISubPPStore) X(IMulPPStore) X(IModPPStore) X(IAddStore) X(ISubStore)                \
    X(IAddLocalsStore) X(ISubLocalsStore) X(CopyLocal16)                                                 \
    X(IRecord)                                                                                           \
    X(RAdd) X(RSub) X(RMul) X(RDiv) X(RAddI) X(RSubI) X(RMulI) X(RDivI) X(RRecord)                      \
    VEX_REAL_TYPED_OPS(X, RAdd) VEX_REAL_TYPED_OPS(X, RSub) VEX_REAL_TYPED_OPS(X, RMul)                  \
    X(LoadI) X(LoadR) X(StoreI) X(StoreR) X(MoveI) X(MoveR) X(CopyI16) X(MoveDF) X(MoveDL) X(MoveAF) X(MoveAL)   \
    X(RAddLEToL) X(RAddLIToL) X(RAddAFToF) X(RMulAddFToF)                                                \
    X(FnNumber) X(FnLen) X(FnAsc) X(FnFix) X(StoreStrFn) X(StoreLeft) X(StoreMid) X(AppendStr)

enum ThreadedOp : uint16_t {
#define VEX_THREADED_ENUM(name) kT##name,
    VEX_THREADED_OPS(VEX_THREADED_ENUM)
#undef VEX_THREADED_ENUM
    kThreadedOpCount
};
// clang-format on

// The threaded loop's label of each instruction (nullptr in the switch form).
const void* const* threaded_labels();

}  // namespace vex
