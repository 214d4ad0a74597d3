/*
 * Turns the code bytes of a program image into assembly text, either as a whole listing or one
 * statement at a time. For a listing, a first printer without labels helps split the code into
 * statements, procedure headers and raw bytes, and then collects the targets those statements
 * show. Targets that meet the start of a line become labels, and a second printer with those
 * labels writes the text. A parse step that fails returns nullopt, and the caller falls back to
 * raw bytes. StatementText uses the same printer with an empty label set, so its targets stay
 * numbers.
 */
#include "tools/disasm/code_printer.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "runtime/core/function_table.h"
#include "runtime/core/opcode_table.h"
#include "runtime/core/statement_layout.h"
#include "tools/vexasm/asm_syntax.h"

namespace vex::disasm {
namespace {

using vexasm::ImageParts;

// Bounds the recursion in operand(), because subscripts and arguments are operands themselves.
// Anything nested deeper counts as not parsing.
constexpr int kMaxNesting = 64;
constexpr int kMaxHeaderPasses = 32;

enum class ItemKind { Statement, Header, Raw };

// A half-open range [at, end) of code offsets. decode() makes the items adjoin in ascending order,
// so together they cover the code without a gap.
struct Item {
    ItemKind kind;
    size_t at;
    size_t end;
};

// The first table entry of each value: `#5` stands for entry k only when k
// is where the assembler's look-up would find 5.
struct ConstantIndex {
    std::map<int16_t, size_t> ints;
    std::map<int32_t, size_t> longs;
    // Bits rather than floats as the key keep 0.0 and -0.0 apart, and let a NaN be a key without
    // upsetting the order of the map.
    std::map<uint32_t, size_t> reals;  // by bit pattern
    std::map<std::string, size_t> strings;
};

// High byte first: 0x01 0x2C gives 300. The caller must have checked that two bytes are there.
uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reads parts, view and labels by reference, so all three must outlive the printer. The constant
// index is built once, so the constant tables must not change afterwards.
class Printer {
public:
    Printer(const ImageParts& parts, const CodeView& view, const std::set<size_t>& labels)
        : parts_(parts), view_(view), labels_(labels) {
        build_index();
    }

    // Every target the printer shows is remembered, for the label lines.
    std::string target(size_t offset) const {
        // Recorded even if the statement later fails to parse, which is why list_code() clears the
        // set before it gathers the targets that count.
        seen_targets_.insert(offset);
        return labels_.count(offset) ? "L" + std::to_string(offset) : std::to_string(offset);
    }

    // Operand at pc; full: with its subscripts or arguments. nullopt when it does not parse.
    std::optional<std::string> operand(size_t& pc, bool full, int depth = 0) const {
        // An operand takes at least three bytes: the kind and a two-byte index. After a failure
        // further in, pc may already have moved, so callers give up instead of reading on.
        if (depth > kMaxNesting || pc + 3 > view_.size) return std::nullopt;
        const uint8_t kind = view_.code[pc];
        const uint16_t index = word_at(view_.code + pc + 1);
        pc += 3;
        std::string text;
        switch (kind) {
        case 1: text = real_constant(index, full); break;
        case 8: text = int_constant(index, full); break;
        case 12: text = long_constant(index, full); break;
        case 31: text = string_constant(index, full); break;
        // Temporaries return at once, so the subscript and argument steps below never apply to
        // them.
        case 32: return "tr" + std::to_string(index);
        case 33: return "ts" + std::to_string(index);
        case 34: return "ti" + std::to_string(index);
        default: {
            const char* prefix = vexasm::kind_prefix(kind);
            // A kind without a known prefix still prints by its number: kind 9 with index 3 would
            // become k9:3.
            text = prefix ? std::string(prefix) + ":" : "k" + std::to_string(kind) + ":";
            text += std::to_string(index);
        }
        }
        // The bare form stops after the three bytes and leaves pc there. Subscripts or arguments
        // that follow are not consumed.
        if (!full) return text;
        if (is_array_kind(kind)) {
            if (pc >= view_.size) return std::nullopt;
            // A count byte comes first, then that many full operands. A count of zero gives empty
            // brackets.
            const unsigned count = view_.code[pc++];
            text += "[";
            for (unsigned i = 0; i < count; ++i) {
                auto sub = operand(pc, true, depth + 1);
                if (!sub) return std::nullopt;
                text += (i ? ", " : "") + *sub;
            }
            return text + "]";
        }
        if (kind == kFunctionKind) {
            // The code holds no argument count for a function, so it is looked up by index.
            // Without it the end of the operand is unknown and the parse must fail.
            auto count = function_argument_count(view_, index);
            if (!count) return std::nullopt;
            const FunctionInfo* fn = builtin_function(index);
            text = fn ? std::string(fn->name) : "fn:" + std::to_string(index);
            text += "(";
            for (unsigned i = 0; i < *count; ++i) {
                auto arg = operand(pc, true, depth + 1);
                if (!arg) return std::nullopt;
                text += (i ? ", " : "") + *arg;
            }
            return text + ")";
        }
        return text;
    }

    std::optional<std::string> expression(size_t& pc) const {
        // An expression is the lead byte, any number of records, the end byte, and then the
        // operand that holds the result. The shortest one takes five bytes: lead, end and a
        // three-byte operand.
        if (pc >= view_.size || view_.code[pc] != kExprLead) return std::nullopt;
        ++pc;
        std::string text;
        for (;;) {
            if (pc >= view_.size) return std::nullopt;
            const uint8_t op = view_.code[pc];
            if (op == kExprEnd) {
                ++pc;
                break;
            }
            if (pc + 3 > view_.size) return std::nullopt;
            const uint8_t mode = view_.code[pc + 1];
            const uint8_t result = view_.code[pc + 2];
            pc += 3;
            // The kind is peeked before operand() moves pc past it, because result_letter() needs
            // both kinds. At the end of the code the 0 is harmless, since operand() then fails.
            const uint8_t left_kind = pc < view_.size ? view_.code[pc] : 0;
            auto left = operand(pc, true);
            if (!left) return std::nullopt;
            const uint8_t right_kind = pc < view_.size ? view_.code[pc] : 0;
            auto right = operand(pc, true);
            if (!right) return std::nullopt;
            const char* name = vexasm::operator_name(op);
            text += "{t";
            text += result_letter(op, mode, left_kind, right_kind, view_.code + pc);
            text += std::to_string(result) + " = " + (name ? std::string(name) : "op" + std::to_string(op));
            // The suffix carries the mode byte and the letter before it does not: a record can
            // write an 'i' temporary with mode 0, and then has no suffix.
            if (mode == 1) text += ".i";
            else if (mode != 0) text += ".m" + std::to_string(mode);
            text += " " + *left + ", " + *right + "} ";
        }
        auto result = operand(pc, true);
        if (!result) return std::nullopt;
        return text + *result;
    }

    // The statement at item.at, or nullopt when it cannot be shown.
    std::optional<std::string> statement(size_t at, size_t data_link_auto) const {
        // This read is unchecked, so at must lie below the code size. The layout string of the
        // opcode then drives the rest of the parse.
        const uint8_t op = view_.code[at];
        const OpcodeInfo& info = opcode_info(op);
        if (!info.mnemonic || !info.layout) return std::nullopt;
        std::string_view layout = info.layout;
        size_t pc = at + 1;
        std::vector<std::string> args;
        std::vector<uint16_t> words;
        // Words are kept apart from the other arguments because they print after them as w= items,
        // wherever they stood in the code.
        auto word = [&]() -> bool {
            if (pc + 2 > view_.size) return false;
            words.push_back(word_at(view_.code + pc));
            pc += 2;
            return true;
        };
        auto push = [&](std::optional<std::string> s) {
            if (!s) return false;
            args.push_back(std::move(*s));
            return true;
        };
        auto target_arg = [&]() -> bool {
            if (pc + 2 > view_.size) return false;
            args.push_back(target(word_at(view_.code + pc)));
            pc += 2;
            return true;
        };
        std::string extra;
        // Both layouts start with a mode byte. With *j48 a word and a target always follow; with
        // *j47 they follow only for modes 1 and 2. In both, an expression comes last for modes 1
        // and 2 only.
        if (layout == "*j47" || layout == "*j48") {
            if (pc >= view_.size) return std::nullopt;
            const uint8_t mode = view_.code[pc++];
            args.push_back(std::to_string(mode));
            const bool tests = mode == 1 || mode == 2;
            if (layout == "*j48" || tests) {
                if (!word() || !target_arg()) return std::nullopt;
                if (tests && !push(expression(pc))) return std::nullopt;
            }
        } else if (layout == "*data") {
            // The text runs to the first zero byte, then come a word and a two-byte link. Without
            // a zero byte in the rest of the code the statement cannot be shown.
            const void* zero = std::memchr(view_.code + pc, 0, view_.size - pc);
            if (!zero) return std::nullopt;
            const size_t text_end = static_cast<size_t>(static_cast<const uint8_t*>(zero) - view_.code);
            args.push_back(vexasm::quote_bytes(
                std::string_view(reinterpret_cast<const char*>(view_.code + pc), text_end - pc)));
            pc = text_end + 1;
            if (!word()) return std::nullopt;
            if (pc + 2 > view_.size) return std::nullopt;
            const uint16_t link = word_at(view_.code + pc);
            pc += 2;
            // The link is shown, and remembered as a target, only when it differs from the
            // automatic one. It waits in extra so that it lands behind the w= items.
            if (link != data_link_auto) extra = ", link=" + target(link);
        } else {
            // One letter per part, in code order: e an expression, o a full operand, O a bare one,
            // b a byte, w a word, t a jump target, N a count byte and that many expressions. An
            // unknown letter fails the whole statement.
            for (char token : layout) {
                bool ok = true;
                switch (token) {
                case 'e': ok = push(expression(pc)); break;
                case 'o': ok = push(operand(pc, true)); break;
                case 'O': ok = push(operand(pc, false)); break;
                case 'b':
                    ok = pc < view_.size;
                    if (ok) args.push_back(std::to_string(view_.code[pc++]));
                    break;
                case 'w': ok = word(); break;
                case 't': ok = target_arg(); break;
                case 'N': {
                    ok = pc < view_.size;
                    if (!ok) break;
                    const unsigned count = view_.code[pc++];
                    for (unsigned i = 0; i < count && ok; ++i) ok = push(expression(pc));
                    break;
                }
                default: ok = false;
                }
                if (!ok) return std::nullopt;
            }
        }
        std::string text = info.mnemonic;
        for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : " ") + args[i];
        // Zero words at the end are dropped, but a zero before a nonzero word stays to keep the
        // positions: 0, 5, 0 prints as w=0, w=5.
        size_t last = words.size();
        while (last > 0 && words[last - 1] == 0) --last;
        for (size_t i = 0; i < last; ++i) text += std::string(args.empty() && i == 0 ? " " : ", ") + "w=" + std::to_string(words[i]);
        return text + extra;
    }

    // ".proc Lnnn(params) counts" for a header at `at`, or nullopt when it does not fit.
    std::optional<std::pair<std::string, size_t>> header(size_t at) const {
        // A header has 18 fixed bytes, the last of them the parameter count, then three bytes for
        // each parameter. Two parameters make 24 bytes.
        if (at + 18 > view_.size) return std::nullopt;
        const uint8_t* h = view_.code + at;
        const unsigned params = h[17];
        const size_t end = at + 18 + 3 * size_t{params};
        if (end > view_.size) return std::nullopt;
        // The line names its own label, so list_code() writes no separate label line for a header.
        std::string text = ".proc L" + std::to_string(at) + "(";
        size_t pc = at + 18;
        for (unsigned i = 0; i < params; ++i) {
            // The bare form is needed here: a full operand could read subscripts and run past the
            // three bytes of the parameter.
            auto p = operand(pc, false);
            if (!p) return std::nullopt;
            text += (i ? ", " : "") + *p;
        }
        text += ") ints=" + std::to_string(word_at(h + 5)) + " arrays=" + std::to_string(word_at(h + 7)) +
                " strings=" + std::to_string(word_at(h + 9)) + " longs=" + std::to_string(word_at(h + 11)) +
                " reals=" + std::to_string(word_at(h + 15));
        // The five lead bytes are packed into one 40-bit number and shown as ten hex digits. They
        // and the gap word appear only when nonzero, so unusual values are not lost from the
        // listing.
        uint64_t lead = 0;
        for (int i = 0; i < 5; ++i) lead = lead << 8 | h[i];
        if (lead) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " lead=0x%010llX", static_cast<unsigned long long>(lead));
            text += buf;
        }
        if (word_at(h + 13)) text += " gap=" + std::to_string(word_at(h + 13));
        return std::make_pair(text, end);
    }

private:
    // Which temporary a record writes, for the reader's sake only: the byte
    // is the same whatever letter the listing shows.
    static char result_letter(uint8_t op, uint8_t mode, uint8_t left, uint8_t right, const uint8_t*) {
        // The tests run from the certain to the narrow: mode 1 and these operators give 'i'
        // whatever the operands are, then the kinds decide, and 'r' is what remains.
        const bool comparison = op == 60 || op == 61 || op == 62 || op == 217 || op == 219 || op == 220;
        if (mode == 1 || comparison || op == 92 || op == 199 || op == 216 || op == 218) return 'i';
        const bool left_string = left == 2 || left == 5 || left == 31 || left == 33 || left == 66 || left == 69;
        if (op == 43 && left_string) return 's';
        auto in = [](uint8_t k, std::initializer_list<uint8_t> set) {
            for (uint8_t s : set) {
                if (k == s) return true;
            }
            return false;
        };
        if (op == 42 && in(left, {6, 7, 34, 71}) && in(right, {6, 7, 34, 71})) return 'i';
        // Operator 43 also takes kind 8, an integer constant, where operator 42 does not: kinds 6
        // and 8 in mode 0 give 'i' for 43 but 'r' for 42.
        if (op == 43 && in(left, {6, 7, 8, 34, 71}) && in(right, {6, 7, 8, 34, 71})) return 'i';
        if ((op == 45 || op == 47) && in(left, {6, 7, 71}) && in(right, {6, 7, 71})) return 'i';
        return 'r';
    }

    void build_index() {
        // emplace keeps an existing key, so the lowest entry wins. With the constants 5, 7, 5 the
        // value 5 maps to entry 0; entry 0 then prints as #5 and entry 2 as ic:2.
        for (size_t i = 0; i < parts_.int_consts.size(); ++i) index_.ints.emplace(vexasm::int_const_value(parts_.int_consts[i]), i);
        for (size_t i = 0; i < parts_.long_consts.size(); ++i) index_.longs.emplace(vexasm::long_const_value(parts_.long_consts[i]), i);
        for (size_t i = 0; i < parts_.real_consts.size(); ++i) {
            const float v = vexasm::real_const_value(parts_.real_consts[i]);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            index_.reals.emplace(bits, i);
        }
        const auto* t = reinterpret_cast<const uint8_t*>(parts_.strtab.data());
        // Entry 0 is skipped, as string_constant() never shows it as a literal. An entry holds its
        // pool offset in bytes 1 and 2 and its length in bytes 4 and 5, high byte first.
        for (size_t k = 1; (k + 1) * vexasm::kStringEntrySize <= parts_.strtab.size(); ++k) {
            const uint8_t* e = t + k * vexasm::kStringEntrySize;
            const size_t off = size_t{e[1]} << 8 | e[2];
            const size_t len = size_t{e[4]} << 8 | e[5];
            // An entry that reaches outside the pool is not indexed. string_constant() makes the
            // same test before it calls at(), which would throw on a missing key; the two tests
            // must stay alike.
            if (off + len <= parts_.pool.size()) index_.strings.emplace(parts_.pool.substr(off, len), k);
        }
    }

    std::string int_constant(uint16_t index, bool full) const {
        if (full && index < parts_.int_consts.size()) {
            const int16_t v = vexasm::int_const_value(parts_.int_consts[index]);
            // The value was indexed by build_index() from the same table, so at() finds it. A
            // later duplicate falls through to its entry number.
            if (index_.ints.at(v) == index) return "#" + std::to_string(v);
        }
        return "ic:" + std::to_string(index);
    }
    std::string long_constant(uint16_t index, bool full) const {
        if (full && index < parts_.long_consts.size()) {
            const int32_t v = vexasm::long_const_value(parts_.long_consts[index]);
            if (index_.longs.at(v) == index) return "#" + std::to_string(v) + "L";
        }
        return "lc:" + std::to_string(index);
    }
    std::string real_constant(uint16_t index, bool full) const {
        if (full && index < parts_.real_consts.size()) {
            const float v = vexasm::real_const_value(parts_.real_consts[index]);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            auto lit = vexasm::real_literal(v);
            // A value for which real_literal() gives nothing is shown by entry number, as is a
            // duplicate.
            if (lit && index_.reals.at(bits) == index) return "#" + *lit;
        }
        return "rc:" + std::to_string(index);
    }
    std::string string_constant(uint16_t index, bool full) const {
        const size_t at = size_t{index} * vexasm::kStringEntrySize;
        if (full && index > 0 && at + vexasm::kStringEntrySize <= parts_.strtab.size()) {
            const auto* e = reinterpret_cast<const uint8_t*>(parts_.strtab.data()) + at;
            const size_t off = size_t{e[1]} << 8 | e[2];
            const size_t len = size_t{e[4]} << 8 | e[5];
            if (off + len <= parts_.pool.size()) {
                const std::string text = parts_.pool.substr(off, len);
                if (index_.strings.at(text) == index) return "#" + vexasm::quote_bytes(text);
            }
        }
        return "sc:" + std::to_string(index);
    }

    const ImageParts& parts_;
    const CodeView& view_;
    const std::set<size_t>& labels_;
    ConstantIndex index_;

public:
    // Mutable because the const printing methods add to it, and public because list_code() clears
    // and reads it.
    mutable std::set<size_t> seen_targets_;
};

// Decodes the code into items. Procedure headers are found at the user
// functions' entries and at the targets of call statements.
std::vector<Item> decode(const Printer& printer, const CodeView& view, std::set<size_t>& headers) {
    std::vector<Item> items;
    // A call can lead to a header at an offset this pass has already decoded as something else,
    // such as a call at 200 to a procedure at 50. So decoding starts over with the larger set
    // until a pass adds nothing or the limit is reached.
    for (int pass = 0; pass < kMaxHeaderPasses; ++pass) {
        items.clear();
        bool more = false;
        size_t pc = 0;
        while (pc < view.size) {
            // An offset in the set where no header fits is still tried as a statement, and then as
            // a raw byte.
            if (headers.count(pc)) {
                if (auto h = printer.header(pc)) {
                    items.push_back({ItemKind::Header, pc, h->second});
                    pc = h->second;
                    continue;
                }
            }
            auto end = skip_statement(view, pc);
            // Both must succeed: skip_statement() gives the end, and the printer must be able to
            // show the text. list_code() relies on this when it prints without checking again.
            if (end && printer.statement(pc, 0)) {
                if (view.code[pc] == 51 && pc + 5 <= view.size) {
                    // The procedure offset of a call is the word in bytes 3 and 4 of the
                    // statement.
                    const size_t callee = word_at(view.code + pc + 3);
                    if (headers.insert(callee).second) more = true;
                }
                items.push_back({ItemKind::Statement, pc, *end});
                pc = *end;
                continue;
            }
            // Adjoining raw bytes are merged into one item. Only one byte is given up at a time,
            // so decoding resumes at the first offset that parses.
            if (!items.empty() && items.back().kind == ItemKind::Raw && items.back().end == pc) {
                items.back().end = pc + 1;
            } else {
                items.push_back({ItemKind::Raw, pc, pc + 1});
            }
            ++pc;
        }
        if (!more) break;
    }
    return items;
}

}  // namespace

std::string CodeListing::target_text(size_t offset) const {
    return labels.count(offset) ? "L" + std::to_string(offset) : std::to_string(offset);
}

CodeListing list_code(const ImageParts& parts) {
    CodeListing listing;
    std::vector<UserFunctionEntry> functions;
    for (const auto& fn : parts.functions) {
        functions.push_back({vexasm::low16(fn.offset), vexasm::low16(fn.kind)});
    }
    // The view points into the functions vector, which therefore has to be complete before this
    // line and must not grow later.
    const CodeView view{reinterpret_cast<const uint8_t*>(parts.code.data()), parts.code.size(),
                        functions.data(), functions.size()};
    std::set<size_t> no_labels;
    Printer probe(parts, view, no_labels);
    std::set<size_t> headers;
    for (const auto& fn : parts.functions) {
        // Targets in the code are two-byte words, so an entry above 0xFFFF cannot be one of them
        // and gets no header or label.
        if (fn.offset <= 0xFFFF) headers.insert(fn.offset);
    }
    const std::vector<Item> items = decode(probe, view, headers);

    // Labels go where a target meets the start of a line (or the end of the code).
    std::set<size_t> starts{view.size};
    std::set<size_t> targets;
    std::vector<size_t> data_statements;
    for (const Item& item : items) {
        starts.insert(item.at);
        if (item.kind == ItemKind::Raw) {
            // A raw run can be broken before any of its bytes, so each of them may carry a label.
            for (size_t at = item.at; at < item.end; ++at) starts.insert(at);
            continue;
        }
        if (item.kind == ItemKind::Statement && view.code[item.at] == 223) data_statements.push_back(item.at);
    }
    std::map<size_t, size_t> next_data;  // DATA statement -> the link vexasm would write
    for (size_t i = 0; i < data_statements.size(); ++i) {
        // DATA statements form a chain in code order: with statements at 10, 40 and 90 the links
        // are 40, 90 and 0.
        next_data[data_statements[i]] = i + 1 < data_statements.size() ? data_statements[i + 1] : 0;
    }
    auto auto_link = [&](size_t at) -> size_t {
        auto it = next_data.find(at);
        return it == next_data.end() ? 0 : it->second;
    };
    // Decoding also recorded targets from passes that were thrown away, and links compared with 0
    // instead of their automatic value. Only the loop below, over the final items, may count.
    probe.seen_targets_.clear();
    for (const Item& item : items) {
        if (item.kind == ItemKind::Statement) probe.statement(item.at, auto_link(item.at));
    }
    targets = probe.seen_targets_;
    for (const auto& fn : parts.functions) {
        if (fn.offset <= 0xFFFF) targets.insert(fn.offset);
    }
    for (size_t t : targets) {
        // A target inside a statement has no line to carry a label, so it stays a number.
        if (starts.count(t)) listing.labels.insert(t);
    }
    // Points just past the opcode of the first DATA statement, unlike the links, which hold the
    // opcode's own offset: a first statement at 10 gives 11.
    listing.data_start = data_statements.empty() ? 0 : static_cast<uint32_t>(data_statements.front() + 1);

    Printer printer(parts, view, listing.labels);
    std::string& out = listing.text;
    auto label_line = [&](size_t at) {
        if (listing.labels.count(at)) out += "L" + std::to_string(at) + ":\n";
    };
    for (const Item& item : items) {
        switch (item.kind) {
        case ItemKind::Header: {
            auto h = printer.header(item.at);
            out += h->first + "\n";
            break;
        }
        case ItemKind::Statement: {
            label_line(item.at);
            auto text = printer.statement(item.at, auto_link(item.at));
            // The dereference relies on decode() having accepted this statement. A different
            // automatic link changes only the text, not whether it parses.
            out += "    " + *text;
            out += "    ; " + std::to_string(item.at) + "\n";
            break;
        }
        case ItemKind::Raw: {
            size_t at = item.at;
            while (at < item.end) {
                label_line(at);
                out += "    bytes";
                size_t n = 0;
                // The test comes last because the label of the first byte is already written. A
                // run from 100 to 140 with a label at 110 gives lines starting at 100, 110 and
                // 126.
                do {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, " 0x%02X", view.code[at]);
                    out += buf;
                    ++at;
                    ++n;
                } while (at < item.end && n < 16 && !listing.labels.count(at));
                out += "\n";
            }
            break;
        }
        }
    }
    // A target equal to the code size gets its label after the last line.
    label_line(view.size);
    return listing;
}

// The view and the printer hold pointers and references to the other members, so the whole set
// lives in one heap object that does not move with its owner.
struct StatementText::Impl {
    ImageParts parts;
    std::vector<UserFunctionEntry> functions;
    CodeView view;
    std::set<size_t> no_labels;
    std::unique_ptr<Printer> printer;
};

StatementText::StatementText(ImageParts parts) : impl_(std::make_unique<Impl>()) {
    // The parts must be in their final place before the view and the printer take addresses from
    // them.
    impl_->parts = std::move(parts);
    for (const auto& fn : impl_->parts.functions) {
        impl_->functions.push_back({vexasm::low16(fn.offset), vexasm::low16(fn.kind)});
    }
    impl_->view = CodeView{reinterpret_cast<const uint8_t*>(impl_->parts.code.data()), impl_->parts.code.size(),
                           impl_->functions.data(), impl_->functions.size()};
    impl_->printer = std::make_unique<Printer>(impl_->parts, impl_->view, impl_->no_labels);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
StatementText::~StatementText() = default;

std::string StatementText::at(size_t pc) const {
    const CodeView& v = impl_->view;
    if (pc >= v.size) return "end    ; past the code";
    // The same double test as in decode(), but procedure headers are not looked for. With 0 as the
    // automatic link, a DATA statement shows any nonzero link.
    if (skip_statement(v, pc)) {
        if (auto text = impl_->printer->statement(pc, 0)) return *text;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v.code[pc]);
    return std::string("bytes ") + buf;
}

}  // namespace vex::disasm
