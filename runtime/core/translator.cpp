// Translation of one statement into threaded instructions. Assignments of
// numbers, string assignments from a built-in, counted-loop steps, jumps and
// planned calls are translated; numeric built-ins with plain arguments may
// stand as record operands. A statement of any other kind, or one with an
// operand the translator does not resolve (string records, user functions,
// subscripts that are not plain operands, indices outside their tables),
// becomes a call of its handler.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/core_statements.h"
#include "runtime/core/expression_cache.h"
#include "runtime/core/function_table.h"
#include "runtime/core/operands.h"
#include "runtime/core/runtime.h"
#include "runtime/core/statement_layout.h"
#include "runtime/core/threaded_code.h"
#include "runtime/core/threaded_ops.h"

namespace vex {
namespace {

using Code = std::vector<ThreadedInsn>;

inline uint16_t word_at(const Runtime& rt, size_t at) {
    return static_cast<uint16_t>(rt.code[at] << 8 | rt.code[at + 1]);
}

// A 16-bit local read as a real and stored gives the same value as read and
// stored as an integer (every 16-bit value is exact in a single), so it is
// an integer source here.
bool is_integer_source(uint8_t kind) {
    switch (kind) {
    case kIntVar:
    case kIntConst:
    case kIntTemp:
    case kIntElem:
    case kIntElemF:
    case kIntVarF: return true;
    default: return false;
    }
}

// The numeric kinds an assignment reads as a real (all numbers but the above).
bool is_real_source(uint8_t kind) {
    switch (kind) {
    case kRealConst:
    case kRealVar:
    case kRealTemp:
    case kRealVarF:
    case kLongVar:
    case kLongConst:
    case kLongVarF:
    case kRealElem:
    case kRealElemF:
    case kLongElem:
    case kLongElemF: return true;
    default: return false;
    }
}

// An element of a global array with one 16-bit entry as its subscript, in
// the typed form the threaded loop reads inline; any other operand as it is.
FastOperand plain_element(const Runtime& rt, FastOperand o) {
    if (o.type != FastOperand::Element) return o;
    const ElementRef& e = *static_cast<const ElementRef*>(o.p);
    if (e.count != 1 || (e.kind & kFrame) || e.subscripts[0].type != FastOperand::Int16 || e.array >= rt.arrays.size())
        return o;
    switch (e.kind) {
    case kIntElem: o.type = FastOperand::PlainInt16Elem; break;
    case kLongElem: o.type = FastOperand::PlainInt32Elem; break;
    case kRealElem: o.type = FastOperand::PlainFloatElem; break;
    default: break;
    }
    return o;
}

class Translator {
public:
    // Room for what most statements become, so the run does not grow one
    // instruction at a time (the arena keeps an exact copy).
    // `code` is where the instructions are made: kept from one statement to
    // the next, so that translating makes no heap block per statement.
    Translator(Runtime& rt, uint16_t statement, Code& code) : rt_(rt), statement_(statement), code_(code) {
        code_.clear();
    }

    // Whether the statement is now in `code`; false when it runs by its handler.
    bool translate() {
        const uint8_t opcode = rt_.code[statement_];
        bool done = false;
        switch (opcode) {
        case 61: done = assignment(); break;
        case 240:
            emit(kTLoopStep);
            done = true;
            break;
        case 51: done = procedure_call(); break;
        case 52: {
            // The return: its handler where the fast return does not apply.
            ThreadedInsn& insn = emit(kTReturn);
            insn.handler = statement_handler(opcode);
            done = true;
            break;
        }
        case 50:
        case 49:
        case 201: done = jump(opcode != 50); break;
        case 47:
        case 48:
        case 202: done = conditional_jump(opcode); break;
        default: break;
        }
        return done;
    }

private:
    ThreadedInsn& emit(uint16_t op) {
        ThreadedInsn& insn = code_.emplace_back();
        insn.op = op;
        insn.statement = statement_;
        return insn;
    }

    bool fits(size_t end) const { return end <= rt_.code_size && end <= 0xFFFF; }

    // The records of the block whose lead byte is at `at`; the offset of its
    // result operand, or nothing when a record cannot be translated.
    std::optional<size_t> block(size_t at) {
        if (!fits(at + 2)) return std::nullopt;
        const DecodedBlock* decoded = decoded_block(rt_, static_cast<uint16_t>(at));
        if (decoded == ExpressionCache::kUndecodable) return std::nullopt;
        for (const DecodedRecord& r : decoded->records) {
            if (!r.from_code) {
                record(r);
                continue;
            }
            const auto with_values = function_record(r);
            if (!with_values) return std::nullopt;
            record(*with_values);
        }
        return decoded->result_pc;
    }

    // A record with built-in functions among its operands: an instruction for
    // each function, in the order the record reads its operands, and the
    // record on the values they leave. Nothing when the record reads code
    // for any other reason, reads a string, or an operand read before a
    // function could fail or change (the function would run first here).
    std::optional<DecodedRecord> function_record(const DecodedRecord& r) {
        const CodeView view = rt_.code_view();
        const size_t left_at = r.operands_pc;
        const auto left_end = skip_operand(view, left_at);
        if (!left_end || !fits(*left_end + 3)) return std::nullopt;
        const Operand lo = operand_at(left_at), ro = operand_at(*left_end);
        if (is_string_operand(lo) || is_string_operand(ro)) return std::nullopt;
        const bool left_fn = lo.kind == kFunction, right_fn = ro.kind == kFunction;
        // A trapped math error in the function writes real variable 0 and
        // goes on, so that one is not read after the function here.
        const bool error_variable = lo.kind == kRealVar && lo.index == 0;
        if (!left_fn && (is_array_kind(lo.kind) || !cannot_fail(r.left) || error_variable)) return std::nullopt;
        if (!right_fn && is_array_kind(ro.kind)) return std::nullopt;
        DecodedRecord out = r;
        out.from_code = false;
        if (left_fn) {
            const auto v = function_value(left_at);
            if (!v || *v != *left_end) return std::nullopt;
            out.left = value_operand();
        }
        if (right_fn) {
            const auto v = function_value(*left_end);
            if (!v || *v != r.end_pc) return std::nullopt;
            out.right = value_operand();
        }
        return out;
    }

    static bool is_local16(const FastOperand& o) { return o.type == FastOperand::FrameInt16; }

    static bool cannot_fail(const FastOperand& o) {
        return o.type == FastOperand::Int16 || o.type == FastOperand::Int32 || o.type == FastOperand::Float32 ||
               o.type == FastOperand::Float64;
    }

    Operand operand_at(size_t at) const { return Operand{rt_.code[at], word_at(rt_, at + 1)}; }

    // The double the last function instruction writes, as a record reads it.
    FastOperand value_operand() const {
        FastOperand o;
        o.type = FastOperand::Float64;
        o.kind = kFunction;
        o.p = code_.back().out;
        return o;
    }

    // The built-in at `at` whose arguments are all plain operands; its end,
    // or nothing for a user function, a string function, a function this
    // build lacks and arguments that read code.
    std::optional<size_t> plain_function(size_t at, char result) {
        const Operand fn = operand_at(at);
        const FunctionInfo* info = builtin_function(fn.index);
        if (fn.kind != kFunction || !info || !info->handler || info->result != result) return std::nullopt;
        size_t end = at + 3;
        for (const char* a = info->args; *a; ++a, end += 3) {
            if (*a == 'a' || !fits(end + 3)) return std::nullopt;
            const Operand arg = operand_at(end);
            if (arg.kind == kFunction || is_array_kind(arg.kind)) return std::nullopt;
        }
        const auto skipped = skip_operand(rt_.code_view(), at);
        if (!skipped || *skipped != end || !fits(end)) return std::nullopt;
        return end;
    }

    // The instruction that computes the numeric built-in at `at`; its end.
    std::optional<size_t> function_value(size_t at) {
        const auto end = plain_function(at, 'n');
        if (!end) return std::nullopt;
        const uint16_t code = word_at(rt_, at + 1);
        const Operand arg = operand_at(at + 3);
        uint16_t op = kTFnNumber;
        FastOperand a;
        if ((code == 5 || code == 1) && arg.kind == kStringVar) {
            op = code == 5 ? kTFnLen : kTFnAsc;
            a.index = arg.index;
        } else if (code == 25 && !is_string_operand(arg)) {
            a = resolve_operand(rt_, arg);
            if (cannot_fail(a)) op = kTFnFix;
        }
        ThreadedInsn& insn = emit(op);
        insn.imm = static_cast<int16_t>(code);
        insn.pc = static_cast<uint16_t>(at + 3);
        insn.a = a;
        insn.out = &rt_.threaded.function_values.emplace_back();
        return end;
    }

    // A string variable assigned a built-in string function's value, with
    // nothing between the source and the destination.
    bool string_assignment(size_t source_at) {
        const auto source_end = plain_function(source_at, 's');
        if (!source_end || !fits(*source_end + 5)) return false;
        if (rt_.code[*source_end + 1] != kExprEnd) return false;
        const size_t dest_at = *source_end + 2;
        const Operand dest = operand_at(dest_at);
        if (dest.kind != kStringVar && dest.kind != kStringVarF) return false;
        const uint16_t code = word_at(rt_, source_at + 1);
        ThreadedInsn& insn = emit(kTStoreStrFn);
        insn.imm = static_cast<int16_t>(code);
        const Operand string = operand_at(source_at + 3);
        if ((code == 103 || code == 104) && string.kind == kStringVar) {
            // The counts as resolved entries that cannot fail, else the call.
            const FastOperand first = resolve_operand(rt_, operand_at(source_at + 6));
            const FastOperand second =
                code == 104 ? resolve_operand(rt_, operand_at(source_at + 9)) : FastOperand{FastOperand::Float64};
            if (!is_string_operand(operand_at(source_at + 6)) && cannot_fail(first) &&
                (code == 103 || (!is_string_operand(operand_at(source_at + 9)) && cannot_fail(second)))) {
                insn.op = code == 103 ? kTStoreLeft : kTStoreMid;
                insn.source = string.index;
                insn.a = first;
                insn.b = second;
            }
        }
        insn.pc = static_cast<uint16_t>(source_at + 3);
        insn.dst.kind = dest.kind;
        insn.dst.index = dest.index;
        insn.next = static_cast<uint16_t>(dest_at + 3);
        insn.target = static_cast<uint16_t>(dest_at + 3);
        return true;
    }

    void record(const DecodedRecord& r) {
        const bool integer_mode = r.mode == 1;
        const bool fits_temps = integer_mode ? r.result < rt_.int_temps.size() : r.result < rt_.real_temps.size();
        if (!fits_temps) {
            general_record(r, integer_mode);
            return;
        }
        if (integer_mode) {
            const bool entries = r.left.type == FastOperand::Int16 && r.right.type == FastOperand::Int16;
            uint16_t op;
            switch (r.op) {
            case 42: op = entries ? kTIMulPP : kTIMul; break;
            case 43: op = entries ? kTIAddPP : kTIAdd; break;
            case 45: op = entries ? kTISubPP : kTISub; break;
            case 47:
            case 92: op = kTIDiv; break;
            case 199: op = entries ? kTIModPP : kTIMod; break;
            case 216: op = kTIOr; break;
            case 218: op = kTIAnd; break;
            case 60: op = kTILt; break;
            case 61: op = kTIEq; break;
            case 62: op = kTIGt; break;
            case 217: op = kTIGe; break;
            case 219: op = kTILe; break;
            case 220: op = kTINe; break;
            default: general_record(r, true); return;
            }
            ThreadedInsn& insn = operation(op, r);
            insn.out = &rt_.int_temps[r.result];
            return;
        }
        if (r.result >= rt_.int_temps.size()) {  // an integer result would not fit
            general_record(r, false);
            return;
        }
        const bool integer_result = integer_result_kinds(r.op, r.left.kind, r.right.kind);
        uint16_t op;
        switch (r.op) {
        case 42: op = integer_result ? kTRMulI : kTRMul; break;
        case 43: op = integer_result ? kTRAddI : kTRAdd; break;
        case 45: op = integer_result ? kTRSubI : kTRSub; break;
        case 47: op = integer_result ? kTRDivI : kTRDiv; break;
        default: general_record(r, false); return;
        }
        if (!integer_result && r.op != 47) {
            op = typed_real(op, plain_element(rt_, r.left), plain_element(rt_, r.right), just_written(r.left),
                            just_written(r.right));
        }
        ThreadedInsn& insn = operation(op, r);
        insn.out = integer_result ? static_cast<void*>(&rt_.int_temps[r.result]) : &rt_.real_temps[r.result];
    }

    // The form of a real add, subtract or multiply for operands of the typed
    // kinds (threaded_ops.h), else `op` as it is.
    static uint16_t typed_real(uint16_t op, const FastOperand& a, const FastOperand& b, bool a_just, bool b_just) {
        auto type = [](const FastOperand& o, bool just) {
            if (just) return 5;
            switch (o.type) {
            case FastOperand::Float32: return 0;
            case FastOperand::Float64: return 1;
            case FastOperand::Int32: return 2;
            case FastOperand::Int16: return 3;
            case FastOperand::PlainInt16Elem: return 4;
            default: return -1;
            }
        };
        const int ta = type(a, a_just), tb = type(b, b_just);
        if (ta < 0 || tb < 0) return op;
        const uint16_t base = op == kTRAdd ? kTRAddFF : op == kTRSub ? kTRSubFF : kTRMulFF;
        return static_cast<uint16_t>(base + ta * kRealTypedKinds + tb);
    }

    // Whether `o` is the double temporary the last instruction so far wrote
    // as a typed real record (which leaves it in the loop's copy too).
    bool just_written(const FastOperand& o) const {
        if (o.type != FastOperand::Float64 || code_.empty()) return false;
        const ThreadedInsn& last = code_.back();
        return last.op >= kTRAddFF && last.op <= kTRMulAA && last.out == o.p;
    }

    ThreadedInsn& operation(uint16_t op, const DecodedRecord& r) {
        ThreadedInsn& insn = emit(op);
        insn.a = plain_element(rt_, r.left);
        insn.b = plain_element(rt_, r.right);
        insn.pc = r.end_pc;
        insn.flag = r.op;
        insn.result = r.result;
        insn.kinds[0] = r.left.kind;
        insn.kinds[1] = r.right.kind;
        return insn;
    }

    void general_record(const DecodedRecord& r, bool integer_mode) {
        operation(integer_mode ? kTIRecord : kTRRecord, r);
    }

    // A plain numeric operand at `at`: resolved, and `end` set past it.
    std::optional<FastOperand> operand(size_t at, size_t& end) {
        if (!fits(at + 3)) return std::nullopt;
        bool needs_code = false;
        const FastOperand o = resolve_operand_at(rt_, at, end, needs_code);
        if (needs_code || !fits(end)) return std::nullopt;
        return plain_element(rt_, o);
    }

    // `s = s + a + b`: each record adds a plain string (a constant, another
    // global string variable, a built-in string function of plain operands
    // other than s and the temporaries) into the same temporary, the first to
    // a copy of global string variable s, the others to the temporary; then
    // s takes the temporary. Anything else runs the general way.
    bool string_append() {
        const DecodedBlock* decoded = decoded_block(rt_, statement_ + 1u);
        if (!decoded || decoded == ExpressionCache::kUndecodable) return false;
        const std::vector<DecodedRecord>& records = decoded->records;
        // The numeric records before the string ones, as any block's.
        size_t first = 0;
        for (; first < records.size() && !is_string_record(records[first]); ++first) {}
        if (first == records.size()) return false;
        const size_t emitted = code_.size();
        const auto give_up = [&] {
            code_.resize(emitted);
            return false;
        };
        for (size_t i = 0; i < first; ++i) {
            if (!records[i].from_code) {
                record(records[i]);
                continue;
            }
            const auto with_values = function_record(records[i]);
            if (!with_values) return give_up();
            record(*with_values);
        }
        StringAppend plan;
        const Operand string = operand_at(records[first].operands_pc);
        if (string.kind != kStringVar || string.index >= rt_.string_capacity) return give_up();
        plan.variable = string.index;
        const uint8_t temp = records[first].result;
        if (temp >= 200) return give_up();
        plan.temp = temp;
        for (size_t i = first; i < records.size(); ++i) {
            const DecodedRecord& r = records[i];
            const Operand left = operand_at(r.operands_pc);
            const bool left_ok = i == first ? left.kind == kStringVar && left.index == plan.variable
                                            : left.kind == kStringTemp && left.index == temp;
            if (r.op != 43 || r.mode == 1 || r.result != temp || !left_ok) return give_up();
            const size_t at = r.operands_pc + 3u;
            const Operand piece = operand_at(at);
            size_t end = at + 3;
            if (piece.kind == kFunction) {
                const auto fn_end = plain_function(at, 's');
                if (!fn_end) return give_up();
                for (size_t arg = at + 3; arg < *fn_end; arg += 3) {
                    const Operand a = operand_at(arg);
                    if (a.kind == kStringTemp || a.kind == kStringVarF ||
                        (a.kind == kStringVar && a.index == plan.variable))
                        return give_up();
                    if (a.kind == kStringVar) plan.variables.push_back(a.index);
                }
                end = *fn_end;
            } else if (piece.kind == kStringVar && piece.index != plan.variable) {
                plan.variables.push_back(piece.index);
            } else if (piece.kind != kStringConst) {
                return give_up();
            }
            if (end != r.end_pc || !fits(end)) return give_up();
            plan.pieces.push_back({r.operands_pc, static_cast<uint16_t>(at), static_cast<uint16_t>(end), r.mode});
        }
        const size_t result_at = decoded->result_pc;
        if (!fits(result_at + 8)) return give_up();
        const Operand result = operand_at(result_at);
        const Operand dest = operand_at(result_at + 5);
        if (result.kind != kStringTemp || result.index != temp || rt_.code[result_at + 3] != 0xFF ||
            rt_.code[result_at + 4] != kExprEnd || dest.kind != kStringVar || dest.index != plan.variable)
            return give_up();
        plan.next = static_cast<uint16_t>(result_at + 8);
        ThreadedInsn& insn = emit(kTAppendStr);
        insn.out = &rt_.threaded.appends.emplace_back(std::move(plan));
        return true;
    }

    // A record the general path runs as a string record (its left operand a string).
    bool is_string_record(const DecodedRecord& r) const {
        return r.mode != 1 && is_string_operand(operand_at(r.operands_pc));
    }

    bool assignment() {
        if (string_append()) return true;
        const auto source_at = block(statement_ + 1u);
        if (!source_at || !fits(*source_at + 3)) return false;
        if (rt_.code[*source_at] == kFunction && is_string_function_code(word_at(rt_, *source_at + 1)))
            return string_assignment(*source_at);
        size_t source_end = 0;
        const auto source = operand(*source_at, source_end);
        if (!source) return false;
        const bool integer = is_integer_source(source->kind);
        if (!integer && !is_real_source(source->kind)) return false;

        const size_t records = code_.size();
        Code source_records = code_;
        const auto dest_at = block(source_end);
        if (!dest_at) return false;
        const bool dest_block_empty = code_.size() == records;
        size_t dest_end = 0;
        const auto dest = operand(*dest_at, dest_end);
        if (!dest) return false;
        switch (dest->kind) {
        case kIntVar:
        case kLongVar:
        case kRealVar:
            if (dest->type == FastOperand::Fetch) return false;  // outside its table: the handler says so
            break;
        case kIntVarF:
        case kLongVarF:
        case kRealVarF:
        case kIntElem:
        case kIntElemF:
        case kRealElem:
        case kRealElemF:
        case kLongElem:
        case kLongElemF: break;
        default: return false;
        }

        if (dest_block_empty) {
            code_ = std::move(source_records);
            move(*source, source_end, *dest, dest_end, integer);
            return true;
        }
        // Source, destination block, store: the value is read before the destination's block runs.
        code_.clear();
        code_ = std::move(source_records);
        ThreadedInsn& load = emit(integer ? kTLoadI : kTLoadR);
        load.a = *source;
        load.pc = static_cast<uint16_t>(source_end);
        block(source_end);  // decoded before: the same records again
        ThreadedInsn& store = emit(integer ? kTStoreI : kTStoreR);
        store.dst = *dest;
        store.pc = static_cast<uint16_t>(dest_end);
        store.target = static_cast<uint16_t>(dest_end);
        return true;
    }

    // The assignment with nothing between the source's read and the store.
    void move(const FastOperand& source, size_t source_end, const FastOperand& dest, size_t dest_end, bool integer) {
        const bool entries = source.type == FastOperand::Int16 && dest.type == FastOperand::Int16;
        if (entries && source.kind == kIntTemp && !code_.empty()) {
            // A variable computed from entries: the last record writes it too.
            ThreadedInsn& last = code_.back();
            const uint16_t fused = last.op == kTIAddPP   ? kTIAddPPStore
                                   : last.op == kTISubPP ? kTISubPPStore
                                   : last.op == kTIMulPP ? kTIMulPPStore
                                   : last.op == kTIModPP ? kTIModPPStore
                                                         : 0;
            if (fused && last.out == source.p) {
                last.op = fused;
                last.dst = dest;
                ThreadedInsn& next = emit(kTContinue);
                next.target = static_cast<uint16_t>(dest_end);
                return;
            }
        }
        if (integer && source.kind == kIntTemp && source.type == FastOperand::Int16 && !code_.empty()) {
            // An integer sum or difference and its store: one instruction.
            ThreadedInsn& last = code_.back();
            const uint16_t fused = last.op == kTIAdd ? kTIAddStore : last.op == kTISub ? kTISubStore : 0;
            if (fused && last.out == source.p) {
                last.op = fused;
                if (is_local16(last.a) && is_local16(last.b) && is_local16(dest)) {
                    last.op = fused == kTIAddStore ? kTIAddLocalsStore : kTISubLocalsStore;
                    last.source = std::max({last.a.index, last.b.index, dest.index});
                }
                last.dst = dest;
                last.next = static_cast<uint16_t>(dest_end);
                last.target = static_cast<uint16_t>(dest_end);
                return;
            }
        }
        if (fuse_sum_store(source, dest, dest_end)) return;
        if (source.type == FastOperand::Float64 &&
            (dest.type == FastOperand::Float32 || dest.type == FastOperand::Int32)) {
            const bool just = just_written(source);
            ThreadedInsn& copy =
                emit(dest.type == FastOperand::Float32 ? (just ? kTMoveAF : kTMoveDF) : (just ? kTMoveAL : kTMoveDL));
            copy.a = source;
            copy.dst = dest;
            copy.target = static_cast<uint16_t>(dest_end);
            return;
        }
        if (entries) {
            ThreadedInsn& copy = emit(kTCopyI16);
            copy.a = source;
            copy.dst = dest;
            copy.target = static_cast<uint16_t>(dest_end);
            return;
        }
        ThreadedInsn& insn = emit(integer ? kTMoveI : kTMoveR);
        if (integer && is_local16(source) && is_local16(dest)) {
            insn.op = kTCopyLocal16;
            insn.source = std::max(source.index, dest.index);
        }
        insn.a = source;
        insn.dst = dest;
        insn.pc = static_cast<uint16_t>(source_end);
        insn.next = static_cast<uint16_t>(dest_end);
        insn.target = static_cast<uint16_t>(dest_end);
    }

    // The last record and the store of its result as one instruction, where
    // they are a sum of the kinds the threaded loop has that for.
    bool fuse_sum_store(const FastOperand& source, const FastOperand& dest, size_t dest_end) {
        if (source.type != FastOperand::Float64 || code_.empty()) return false;
        ThreadedInsn& last = code_.back();
        if (last.out != source.p) return false;
        uint16_t fused = 0;
        bool swap = false;
        if (dest.type == FastOperand::Int32) {
            switch (last.op) {
            case kTRAddLE: fused = kTRAddLEToL; break;
            case kTRAddLI: fused = kTRAddLIToL; break;
            case kTRAddEL:
                fused = kTRAddLEToL;
                swap = true;
                break;  // a sum either way round
            case kTRAddIL:
                fused = kTRAddLIToL;
                swap = true;
                break;
            default: return false;
            }
        } else if (dest.type == FastOperand::Float32 && last.op == kTRAddAF) {
            fused = kTRAddAFToF;
        } else {
            return false;
        }
        if (swap) std::swap(last.a, last.b);
        last.op = fused;
        last.dst = dest;
        last.target = static_cast<uint16_t>(dest_end);
        // A product of entries just before (the sum's left operand): the two run as one.
        if (fused == kTRAddAFToF && code_.size() >= 2 && code_[code_.size() - 2].op == kTRMulFF)
            code_[code_.size() - 2].op = kTRMulAddFToF;
        return true;
    }

    // A call with plain numeric arguments: its plan found once, here.
    bool procedure_call() {
        const CallPlan* plan = call_plan(rt_, statement_);
        if (!plan) return false;
        ThreadedInsn& insn = emit(plan->direct_entry ? kTCallDirect : kTCall);
        insn.out = const_cast<CallPlan*>(plan);
        return true;
    }

    bool jump(bool leaving_loops) {
        if (!fits(statement_ + 5u)) return false;
        ThreadedInsn& insn = emit(kTJump);
        insn.target = word_at(rt_, statement_ + 3u);
        insn.flag = leaving_loops;
        return true;
    }

    // jif and jnot: mode, 2 skipped, target, value; jifv: value, 2 skipped, target.
    bool conditional_jump(uint8_t opcode) {
        int16_t fall_through = 0;
        uint16_t target = 0;
        size_t value_at = 0;
        if (opcode == 202) {
            value_at = statement_ + 1u;
            fall_through = -1;
        } else {
            if (!fits(statement_ + 6u)) return false;
            const uint8_t mode = rt_.code[statement_ + 1u];
            target = word_at(rt_, statement_ + 4u);
            value_at = statement_ + 6u;
            if (opcode == 48 && mode == 0) {
                ThreadedInsn& insn = emit(kTJump);
                insn.target = target;
                insn.flag = 1;
                return true;
            }
            if (mode == 1) fall_through = opcode == 47 ? -1 : 0;
            else if (mode == 2) fall_through = opcode == 47 ? 0 : -1;
            else return false;  // a mode that leaves the counter inside the statement
        }
        const auto result_at = block(value_at);
        if (!result_at) return false;
        size_t value_end = 0;
        const auto value = operand(*result_at, value_end);
        if (!value || is_string_kind(value->kind)) return false;
        size_t next = value_end;
        if (opcode == 202) {
            if (!fits(value_end + 4)) return false;
            target = word_at(rt_, value_end + 2);
            next = value_end + 4;
        }
        ThreadedInsn& insn = emit(kTBranch);
        insn.a = *value;
        insn.pc = static_cast<uint16_t>(value_end);
        insn.imm = fall_through;
        insn.target = target;
        insn.next = static_cast<uint16_t>(next);
        return true;
    }

    Runtime& rt_;
    uint16_t statement_;
    Code& code_;
};

}  // namespace

const ThreadedInsn* threaded_statement(Runtime& rt, uint16_t offset) {
    ThreadedCode& tc = rt.threaded;
    const void* const* labels = threaded_labels();
    const uint16_t slot = rt.expressions.slots.number(offset);
    if (slot == CodeSlots::kNone) [[unlikely]] {
        // Beyond the code (only zero bytes) or past the last number: run by
        // the handler, not kept.
        tc.outside = ThreadedInsn{};
        tc.outside.op = kTHandler;
        tc.outside.statement = offset;
        tc.outside.handler = statement_handler(rt.code[offset]);
        if (labels) tc.outside.label = labels[kTHandler];
        return &tc.outside;
    }
    Code& code = tc.scratch;
    if (!Translator(rt, offset, code).translate()) {
        code.clear();
        ThreadedInsn& insn = code.emplace_back();
        insn.op = kTHandler;
        insn.statement = offset;
        insn.handler = statement_handler(rt.code[offset]);
    }
    if (labels) {
        for (ThreadedInsn& insn : code) insn.label = labels[insn.op];
    }
    const std::span<ThreadedInsn> stored = tc.statements.emplace_back(tc.arena.place(code));
    ++tc.translated;
    tc.by_slot.keep(slot, stored.data());
    return stored.data();
}

std::span<ThreadedInsn> InsnArena::place(std::span<const ThreadedInsn> code) {
    constexpr size_t kFirstChunk = 64, kLargestChunk = 4096;
    if (capacity_ - used_ < code.size()) {
        const size_t grown = capacity_ == 0 ? kFirstChunk : std::min(capacity_ * 2, kLargestChunk);
        capacity_ = std::max(grown, code.size());
        chunks_.emplace_back(static_cast<ThreadedInsn*>(::operator new(capacity_ * sizeof(ThreadedInsn))));
        used_ = 0;
    }
    ThreadedInsn* at = chunks_.back().get() + used_;
    std::memcpy(static_cast<void*>(at), code.data(), code.size() * sizeof(ThreadedInsn));
    used_ += code.size();
    return {at, code.size()};
}

}  // namespace vex
