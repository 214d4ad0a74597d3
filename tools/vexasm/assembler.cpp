/*
 * Translates assembly source into a program image in one pass over the lines, followed by a
 * patching step. Statements append their bytes to the code at once, while constants, strings and
 * header fields collect in the same ImageParts object. A name whose value is not yet known leaves
 * a zero placeholder and a Fixup, and finish() fills these in after the last line, before it
 * derives the header fields that the source did not set. An error ends the current line but not
 * the run, so one call can report several; with one or more errors the result is empty.
 */
#include "tools/vexasm/assembler.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "runtime/core/function_table.h"
#include "runtime/core/opcode_table.h"
#include "runtime/core/statement_layout.h"
#include "tools/vexasm/asm_syntax.h"
#include "tools/vexasm/image_parts.h"
#include "tools/vexasm/launcher_stub.h"
#include "tools/vexasm/source_cursor.h"

namespace vex::vexasm {
namespace {

// Slots 0 to 19 give the function codes 80 to 99, or 180 to 199 for string results, so the two
// ranges do not meet.
constexpr size_t kMaxUserFunctions = 20;

// Where a 16-bit value is patched once its symbol is known.
struct Fixup {
    // Code patches two bytes of the code, FunctionOffset the 32-bit offset of a function table
    // entry, and Field a whole 32-bit header field.
    enum class Place { Code, FunctionOffset, Field } place;
    size_t at;  // code offset, function slot or field number
    std::string symbol;
    // Chooses the table that is searched. A .func name stands in both: as a label it means the
    // header's offset, as a function it means its call code.
    bool function_code;  // the symbol names a user function, not a label
    // Kept because unknown symbols are reported after the last line has been read, when line_ no
    // longer points at the use.
    int line;
};

// One namespace of variables (per type) with the next free index.
struct VariableSet {
    std::map<std::string, uint16_t, std::less<>> names;
    // Numbering continues after an explicit index: starting from 1, "a b=5 c" gives a 1, b 5 and c
    // 6.
    unsigned next;
    // Unlike next, this does not go down when a later name takes a lower explicit index.
    unsigned used = 0;  // highest index + 1

    explicit VariableSet(unsigned first) : next(first) {}

    uint16_t declare(std::string_view name, std::optional<unsigned> index) {
        const unsigned at = index ? *index : next;
        if (at > 0xFFFF) fail("variable index above 65535");
        // Only names must be unique; two names may share an index. The insertion comes before next
        // and used change, so a rejected duplicate leaves the numbering alone.
        if (!names.emplace(std::string(name), static_cast<uint16_t>(at)).second) {
            fail("'" + std::string(name) + "' is declared twice");
        }
        next = at + 1;
        if (at + 1 > used) used = at + 1;
        return static_cast<uint16_t>(at);
    }
    std::optional<uint16_t> find(std::string_view name) const {
        auto it = names.find(name);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
};

// Variables by type: int, long, real, string, then the arrays.
enum TypeSlot { kInt, kLong, kReal, kString, kArray, kTypeCount };

// One set per TypeSlot. Scalars start at the given first index, 1 for globals and 0 for locals,
// while arrays start at 0 in both and share one set whatever their element type.
struct Scope {
    std::array<VariableSet, kTypeCount> sets;
    explicit Scope(unsigned first)
        : sets{VariableSet(first), VariableSet(first), VariableSet(first), VariableSet(first),
               VariableSet(0)} {}
};

int type_slot_of_kind(int kind) {
    // Clearing bit 64 maps a frame kind to the same slot as its global form: 70 becomes 6 and so
    // kInt. Constants, temporaries and functions have no slot and give -1.
    switch (kind & ~64) {
    case 6: return kInt;
    case 10: return kLong;
    case 3: return kReal;
    case 2: return kString;
    case 4: case 5: case 7: case 11: return kArray;
    default: return -1;
    }
}

// The procedure or function whose header is being written.
struct OpenProcedure {
    size_t header;  // code offset of the header
    Scope locals{0};
    // An empty entry means that close_procedure derives the count from the declared locals. The
    // order must match kKeys in open_procedure and kAt in close_procedure.
    std::array<std::optional<uint16_t>, 5> counts;  // ints arrays strings longs reals
};

// Overwrites two existing bytes, high byte first; the placeholder must already have been appended.
void put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v >> 8);
    out[at + 1] = static_cast<char>(v & 0xFF);
}
void append16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}

uint16_t to_u16(int64_t v, const char* what) {
    // The range joins the signed and unsigned 16-bit ranges, so -1 and 65535 both give 0xFFFF.
    // to_u8 and to_u32 do the same for their widths.
    if (v < -32768 || v > 65535) fail(std::string(what) + " out of 16-bit range");
    return static_cast<uint16_t>(v & 0xFFFF);
}
uint8_t to_u8(int64_t v, const char* what) {
    if (v < -128 || v > 255) fail(std::string(what) + " out of byte range");
    return static_cast<uint8_t>(v & 0xFF);
}
uint32_t to_u32(int64_t v, const char* what) {
    if (v < -2147483648LL || v > 0xFFFFFFFFLL) fail(std::string(what) + " out of 32-bit range");
    return static_cast<uint32_t>(v & 0xFFFFFFFF);
}

class Assembler {
public:
    Assembler(const AssembleOptions& options, std::vector<Diagnostic>& diagnostics)
        : options_(options), diagnostics_(diagnostics) {
        // These fields are not among those finish() computes, so they need a starting value here;
        // .screen, .version and .field can replace them.
        parts_.field(Field::screen_left) = 1;
        parts_.field(Field::screen_top) = 1;
        parts_.field(Field::screen_right) = 80;
        parts_.field(Field::screen_bottom) = 25;
        parts_.field(Field::version) = kVersionTag;
    }

    std::string run(std::string_view source) {
        size_t pos = 0;
        while (pos <= source.size()) {
            size_t end = source.find('\n', pos);
            if (end == std::string_view::npos) end = source.size();
            ++line_;
            try {
                // Catching per line lets the later lines be checked as well. Bytes emitted before
                // the error stay in the code, which does no harm because the output is then
                // dropped.
                line(strip_comment(source.substr(pos, end - pos)));
            } catch (const SyntaxError& e) {
                error(e.message);
            }
            pos = end + 1;
        }
        try {
            // Closes a procedure that has no .endp before the end of the source. This must precede
            // finish(), while the header can still receive its counts.
            close_procedure();
        } catch (const SyntaxError& e) {
            error(e.message);
        }
        finish();
        if (!diagnostics_.empty()) return {};
        // In raw mode the result is the code bytes alone; the tables, fields and tail are not part
        // of it.
        std::string image = raw_ ? parts_.code : serialize_image(parts_);
        if (options_.image_only) return image;
        return launcher_stub() + image;
    }

private:
    void error(std::string message) { error_at(line_, std::move(message)); }
    void error_at(int line, std::string message) {
        diagnostics_.push_back({options_.file_name, line, std::move(message)});
    }

    std::string& code() { return parts_.code; }

    // ---- lines -------------------------------------------------------------

    void line(std::string_view text) {
        Cursor c(text);
        if (c.at_end()) return;
        // A label: a word, a colon, then a blank or the end ("i:3" is an operand).
        std::string_view w;
        // Loops so that several labels can stand before one statement, as in "a: b: stmt", where
        // both get the same offset.
        for (;;) {
            const size_t start = c.position();
            w = c.word();
            if (w.empty() || c.peek_raw() != ':') break;
            c.set_position(c.position() + 1);
            const char after = c.peek_raw();
            if (after != '\0' && after != ' ' && after != '\t' && after != '\r') {
                // The colon belonged to an operand-like text, so the cursor goes back and the word
                // is read again. That leaves w set and the cursor just before the colon.
                c.set_position(start);
                w = c.word();
                break;
            }
            define_label(w);
            if (c.at_end()) return;
        }
        // The two tests accept the dot whether the word reader stops in front of it or returns it
        // as part of the word.
        if (w.empty() && c.peek() == '.') {
            c.set_position(c.position() + 1);
            std::string_view name = c.word();
            directive(name, c);
            return;
        }
        if (w.empty()) fail("expected a statement, a directive or a label");
        if (w[0] == '.') {
            directive(w.substr(1), c);
            return;
        }
        // "bytes" and "op" are matched before the opcode table, so a mnemonic with either spelling
        // could not be reached.
        if (w == "bytes") {
            raw_bytes(c.rest(), code());
            return;
        }
        if (w == "op") {
            generic_statement(c);
            return;
        }
        const int op = opcode_by_mnemonic(w);
        if (op < 0) fail("unknown statement '" + std::string(w) + "'");
        statement(static_cast<uint8_t>(op), c.rest());
    }

    void define_label(std::string_view name) {
        // The label's value is the offset of the next byte to be emitted. Procedure names pass
        // through here too, so they share one namespace with labels.
        if (!labels_.emplace(std::string(name), static_cast<uint32_t>(code().size())).second) {
            fail("label '" + std::string(name) + "' defined twice");
        }
    }

    // ---- raw bytes -----------------------------------------------------------

    void raw_bytes(std::string_view text, std::string& out) {
        // The target is a parameter because .strbytes and .tail fill other buffers than the code.
        // Commas are optional: 1, 255 "AB" appends 01 FF 41 42.
        Cursor c(text);
        while (!c.at_end()) {
            if (c.peek() == '"') {
                out += c.string_literal();
            } else if (c.at_number()) {
                out.push_back(static_cast<char>(to_u8(c.number(), "byte")));
            } else {
                fail("expected a byte value or a string");
            }
            c.eat(',');
        }
    }

    // ---- statements ----------------------------------------------------------

    struct Args {
        std::vector<std::string_view> positional;
        // Word values are kept apart from the positional arguments, so they may stand anywhere in
        // the list and may be left out.
        std::vector<std::string_view> words;  // w=...
        std::optional<std::string_view> link;
    };

    Args split(std::string_view text) {
        Args a;
        for (std::string_view piece : split_arguments(text)) {
            if (piece.empty()) fail("empty argument");
            // The prefixes are matched exactly at the start of a piece, so a space before the
            // equals sign makes it a positional argument.
            if (piece.substr(0, 2) == "w=") a.words.push_back(piece.substr(2));
            else if (piece.substr(0, 5) == "link=") a.link = piece.substr(5);
            else a.positional.push_back(piece);
        }
        return a;
    }

    // Encodes one statement by walking the layout string of its opcode; each token takes its input
    // from the positional arguments or the w= values and appends bytes. With layout "bw", argument
    // 7 and w=300 the code grows by the opcode, then 07, then 01 2C. The checks at the end reject
    // input that no token took.
    void statement(uint8_t op, std::string_view text) {
        const OpcodeInfo& info = opcode_info(op);
        if (!info.layout) fail(std::string("statement '") + info.mnemonic + "' has no known layout; use op");
        Args a = split(text);
        size_t next_word = 0;
        // Words missing from the source are written as 0, so a listing needs w= only for nonzero
        // words, or for zeros that stand before a nonzero one.
        auto word_value = [&]() -> uint16_t {
            if (next_word < a.words.size()) return to_u16(parse_number(a.words[next_word++], "w="), "w=");
            return 0;
        };
        // The opcode goes out before the arguments are read; the data layout relies on it being
        // the last byte of the code at that point.
        code().push_back(static_cast<char>(op));
        std::string_view layout = info.layout;
        size_t k = 0;
        // Hands out the positional arguments in order. k is shared with the N token and the final
        // count check, so both see what has been taken.
        auto need = [&](const char* what) -> std::string_view {
            if (k >= a.positional.size()) {
                fail(std::string(info.mnemonic) + " expects " + what + " as argument " +
                     std::to_string(k + 1) + " (layout \"" + std::string(layout) + "\")");
            }
            return a.positional[k++];
        };
        if (!layout.empty() && layout[0] == '*') {
            special_statement(info, layout, a, k, word_value, need);
        } else {
            for (char token : layout) {
                switch (token) {
                case 'e': expression(need("an expression")); break;
                // Lower-case o also encodes subscripts or function arguments; capital O writes
                // just the kind and index.
                case 'o': operand_text(need("an operand"), true); break;
                case 'O': operand_text(need("an operand"), false); break;
                case 'b': code().push_back(static_cast<char>(to_u8(parse_number(need("a byte"), "byte"), "byte"))); break;
                case 'w': append16(code(), word_value()); break;
                case 't': target(need("a jump target")); break;
                // Takes the remaining positional arguments and writes their number as one byte in
                // front, so no token after it can have a positional argument.
                case 'N': {
                    const size_t count = a.positional.size() - k;
                    if (count > 255) fail("more than 255 arguments");
                    code().push_back(static_cast<char>(count));
                    while (k < a.positional.size()) expression(a.positional[k++]);
                    break;
                }
                default: fail("layout token not supported by the assembler");
                }
            }
        }
        if (k < a.positional.size()) {
            fail(std::string(info.mnemonic) + " takes " + std::to_string(k) + " arguments, " +
                 std::to_string(a.positional.size()) + " given");
        }
        // Reached after the layout is done, so a leftover value here has no word to go to.
        if (next_word < a.words.size()) fail("more w= values than the statement has words");
        if (a.link && std::string_view(layout) != "*data") fail("link= belongs to data");
    }

    template <typename WordValue, typename Need>
    void special_statement(const OpcodeInfo& info, std::string_view layout, Args& a, size_t& k,
                           WordValue& word_value, Need& need) {
        // Both layouts start with a mode byte, then a word and a jump target, and in modes 1 and 2
        // an expression. They differ in other modes: *j47 ends after the mode byte, while *j48
        // still writes the word and the target.
        if (layout == "*j47" || layout == "*j48") {
            const uint8_t mode = to_u8(parse_number(need("a mode byte"), "mode"), "mode");
            code().push_back(static_cast<char>(mode));
            const bool tests = mode == 1 || mode == 2;
            if (layout == "*j47" && !tests) return;
            append16(code(), word_value());
            target(need("a jump target"));
            if (tests) expression(need("an expression"));
            return;
        }
        if (layout == "*data") {
            std::string_view text = need("the items as a string");
            Cursor c(text);
            const std::string items = c.string_literal();
            if (!c.at_end()) fail("data takes one string with the items");
            // The items are stored with a zero byte as terminator, so a zero inside them would end
            // them early.
            if (items.find('\0') != std::string::npos) fail("data items cannot hold a zero byte");
            // The statement has emitted just its opcode so far, so size minus 1 is the opcode's
            // offset. This must run before the items are appended.
            data_opcodes_.push_back(code().size() - 1);
            code() += items;
            code().push_back('\0');
            append16(code(), word_value());
            if (a.link) {
                // An explicit link may be a label or a number. The statement is still listed in
                // data_opcodes_, so the DATA statement before it can link to it.
                target(*a.link);
            } else {
                // Remembers which DATA statement this is and where its link lies, because the next
                // statement's offset is not known yet; finish() fills in the placeholder.
                data_auto_links_.emplace_back(data_opcodes_.size() - 1, code().size());
                append16(code(), 0);
            }
            return;
        }
        fail(std::string("statement '") + info.mnemonic + "' has a layout the assembler does not know");
    }

    // op N item, item ...: items are "e EXPR", "o OPERAND", "O OPERAND",
    // "b BYTES", "w VALUE", "t TARGET".
    void generic_statement(Cursor& c) {
        // Writes a statement from its parts without consulting the opcode table, so the number and
        // order of items are up to the source. Bytes written this way do not join the automatic
        // DATA chain, which special_statement maintains.
        if (!c.at_number()) fail("op needs an opcode number");
        code().push_back(static_cast<char>(to_u8(c.number(), "opcode")));
        for (std::string_view item : split_arguments(c.rest())) {
            Cursor ic(item);
            std::string_view type = ic.word();
            std::string_view body = ic.rest();
            if (type == "e") expression(body);
            else if (type == "o") operand_text(body, true);
            else if (type == "O") operand_text(body, false);
            else if (type == "b") raw_bytes(body, code());
            else if (type == "w") append16(code(), to_u16(parse_number(body, "w"), "w"));
            else if (type == "t") target(body);
            else fail("op items start with e, o, O, b, w or t");
        }
    }

    void target(std::string_view text) {
        text = trim(text);
        if (text.empty()) fail("expected a jump target");
        // A target that does not start like a word is a number and is written at once. A name goes
        // through a fixup even if its label is already defined, so forward and backward jumps take
        // the same path.
        if (!is_word_start(text[0])) {
            append16(code(), to_u16(parse_number(text, "target"), "target"));
            return;
        }
        Cursor c(text);
        std::string_view name = c.word();
        if (!c.at_end()) fail("unexpected text after the target");
        // The current size is the offset of the placeholder, so the fixup has to be recorded
        // before the two bytes are appended.
        fixups_.push_back({Fixup::Place::Code, code().size(), std::string(name), false, line_});
        append16(code(), 0);
    }

    // ---- expressions and operands ---------------------------------------------

    void expression(std::string_view text) {
        // Writes the lead byte, the operation records, the end marker and the operand that holds
        // the result. In "{ti0 = add i:1, #2} ti0" the record becomes 43, mode 0, temporary 0,
        // then 06 00 01 for i:1 and 08 with the index of constant 2. After it come the end marker
        // and 34 00 00 for ti0. An expression without records is just a lead, an end marker and an
        // operand.
        Cursor c(text);
        code().push_back(static_cast<char>(kExprLead));
        while (c.peek() == '{') {
            c.eat('{');
            record(c);
            c.expect('}', "to close the operation record");
        }
        code().push_back(static_cast<char>(kExprEnd));
        operand(c, true);
        if (!c.at_end()) fail("unexpected text after the expression's result operand");
    }

    // {tN = op[.i|.mN] left, right}
    void record(Cursor& c) {
        std::string_view result = c.word();
        c.expect('=', "after the result temporary");
        // Finds where the number starts: after "ti", "tr" or "ts" it is the third character, and
        // in a bare "t5" the second. The type letter is not encoded; the record keeps just the
        // number.
        size_t digits = 1;
        if (result.size() >= 2 && (result[1] == 'i' || result[1] == 'r' || result[1] == 's')) digits = 2;
        if (result.empty() || result[0] != 't' || result.size() <= digits) {
            fail("an operation record starts with its result temporary (ti0 = ...)");
        }
        // The temporary has one byte in a record, although the same temporary used as an operand
        // has a 16-bit index.
        const uint8_t number = to_u8(parse_number(result.substr(digits), "result temporary"), "result temporary");
        std::string_view name = c.word();
        uint8_t mode = 0;
        // The suffix becomes the mode byte: add gives 0, add.i gives 1 and add.m3 gives 3.
        const size_t dot = name.find('.');
        if (dot != std::string_view::npos) {
            std::string_view suffix = name.substr(dot + 1);
            name = name.substr(0, dot);
            if (suffix == "i") mode = 1;
            else if (suffix.size() > 1 && suffix[0] == 'm') mode = to_u8(parse_number(suffix.substr(1), "mode"), "mode");
            else fail("operator suffix is .i (integer mode) or .mN");
        }
        int op = operator_by_name(name);
        // An operator without a name can be written by number, so op200 emits code 200. Named
        // operators are looked up first.
        if (op < 0 && name.size() > 2 && name.substr(0, 2) == "op") {
            op = to_u8(parse_number(name.substr(2), "operator"), "operator");
        }
        if (op < 0) fail("unknown operator '" + std::string(name) + "'");
        // The end marker stands where the next record's operator would, so an operator with that
        // code would cut the expression short.
        if (op == kExprEnd) fail("operator 254 is the end marker");
        // The fixed order is operator, mode, temporary number, left operand, right operand.
        code().push_back(static_cast<char>(op));
        code().push_back(static_cast<char>(mode));
        code().push_back(static_cast<char>(number));
        operand(c, true);
        c.expect(',', "between the two operands");
        operand(c, true);
    }

    void operand_text(std::string_view text, bool full) {
        Cursor c(text);
        operand(c, full);
        if (!c.at_end()) fail("unexpected text after the operand");
    }

    void emit_operand(uint8_t kind, uint16_t index) {
        // An operand head is three bytes: the kind and a big-endian index. parameter() reads this
        // form back, and the fixup offsets rely on the index starting one byte after the kind.
        code().push_back(static_cast<char>(kind));
        append16(code(), index);
    }

    // full: array kinds take their subscripts and functions their arguments.
    void operand(Cursor& c, bool full) {
        // The form is chosen by what follows: # starts a constant, a colon directly after the word
        // marks a prefix, a parenthesis marks a call, and what is left must be a temporary.
        // Because the call is tested first, a function may have a name that looks like a
        // temporary.
        if (c.eat('#')) {
            constant(c);
            return;
        }
        std::string_view w = c.word();
        if (w.empty()) fail("expected an operand");
        if (c.peek_raw() == ':') {
            c.set_position(c.position() + 1);
            prefixed_operand(c, w, full);
            return;
        }
        if (c.peek() == '(') {
            function_call(c, w, full);
            return;
        }
        if (w.size() >= 3 && w[0] == 't' && (w[1] == 'i' || w[1] == 'r' || w[1] == 's')) {
            // Temporaries have no prefix in the shared table, so their kinds are chosen here from
            // the type letter: ti3 becomes 34 00 03.
            const uint8_t kind = w[1] == 'i' ? 34 : w[1] == 'r' ? 32 : 33;
            emit_operand(kind, to_u16(parse_number(w.substr(2), "temporary"), "temporary"));
            return;
        }
        fail("unknown operand '" + std::string(w) + "'");
    }

    void prefixed_operand(Cursor& c, std::string_view prefix, bool full) {
        int kind = kind_by_prefix(prefix);
        // Kinds without a prefix are written by number, so k9:3 emits 09 00 03.
        if (kind < 0 && prefix.size() > 1 && prefix[0] == 'k') {
            kind = to_u8(parse_number(prefix.substr(1), "kind"), "kind");
        }
        if (kind < 0) fail("unknown operand prefix '" + std::string(prefix) + ":'");
        uint16_t index = 0;
        // Taken before emit_operand runs, so it must skip the kind byte to reach the index.
        size_t fixup_at = code().size() + 1;
        std::optional<std::string> pending_function;
        if (c.at_number()) {
            index = to_u16(c.number(), "index");
        } else {
            std::string_view name = c.word();
            if (name.empty()) fail("expected an index or a name after '" + std::string(prefix) + ":'");
            if (kind == kFunctionKind) {
                // A user function already defined gives its code, then the built-in names are
                // tried. A name found in neither waits for a later .func.
                if (auto code = user_function_code(name)) index = *code;
                else if (function_by_name(name) >= 0) index = static_cast<uint16_t>(function_by_name(name));
                else pending_function = std::string(name);
            } else {
                index = variable_index(static_cast<uint8_t>(kind), name);
            }
        }
        emit_operand(static_cast<uint8_t>(kind), index);
        if (pending_function) fixups_.push_back({Fixup::Place::Code, fixup_at, *pending_function, true, line_});
        // Without full, the operand ends after its three bytes, even for arrays and functions.
        if (!full) return;
        if (is_array_kind(static_cast<uint8_t>(kind))) {
            c.expect('[', "with the subscripts of an array element");
            // The count is known after the subscripts have been read, so a zero byte holds its
            // place. It is reached by offset because nested operands append to the code and may
            // move its storage. For example, ai:2[i:1, i:4] gives 07 00 02, count 02, then 06 00
            // 01 and 06 00 04.
            const size_t count_at = code().size();
            code().push_back(0);
            unsigned count = 0;
            // Empty brackets are accepted and leave a count of 0.
            if (!c.eat(']')) {
                do {
                    operand(c, true);
                    ++count;
                } while (c.eat(','));
                c.expect(']', "after the subscripts");
            }
            if (count > 255) fail("more than 255 subscripts");
            code()[count_at] = static_cast<char>(count);
        } else if (kind == kFunctionKind) {
            arguments(c);
        }
    }

    // Emits the argument operands one after another and returns how many there were. Unlike
    // subscripts, no count is written into the code.
    unsigned arguments(Cursor& c) {
        c.expect('(', "with the function's arguments");
        unsigned count = 0;
        if (c.eat(')')) return 0;
        do {
            operand(c, true);
            ++count;
        } while (c.eat(','));
        c.expect(')', "after the arguments");
        return count;
    }

    void function_call(Cursor& c, std::string_view name, bool full) {
        const int builtin = function_by_name(name);
        if (builtin >= 0) {
            emit_operand(kFunctionKind, static_cast<uint16_t>(builtin));
            if (!full) fail("a function call cannot stand here");
            const unsigned count = arguments(c);
            // The built-in's args string has one character per argument, so its length is the
            // number required.
            const size_t expected = std::strlen(builtin_function(static_cast<uint16_t>(builtin))->args);
            if (count != expected) {
                fail(std::string(name) + " takes " + std::to_string(expected) + " arguments, " +
                     std::to_string(count) + " given");
            }
            return;
        }
        const size_t at = code().size() + 1;
        // The code of a .func is registered once its header line has been read, so calls in its
        // own body resolve here.
        if (auto fn = user_function_code(name)) {
            emit_operand(kFunctionKind, *fn);
        } else {
            emit_operand(kFunctionKind, 0);
            // A call ahead of the definition gets index 0 for now. The flag true makes finish()
            // look for a function code; if no such function turns up, the error names this line.
            fixups_.push_back({Fixup::Place::Code, at, std::string(name), true, line_});
        }
        if (!full) fail("a function call cannot stand here");
        arguments(c);
    }

    std::optional<uint16_t> user_function_code(std::string_view name) const {
        auto it = function_codes_.find(name);
        if (it == function_codes_.end()) return std::nullopt;
        return it->second;
    }

    uint16_t variable_index(uint8_t kind, std::string_view name) {
        const int slot = type_slot_of_kind(kind);
        // Constants, temporaries and functions have no set of names, so they can be written here
        // by number alone.
        if (slot < 0) fail("operands of kind " + std::to_string(kind) + " take a number, not a name");
        if (kind & 64) {
            if (proc_) {
                if (auto i = proc_->locals.sets[slot].find(name)) return *i;
            }
        }
        if (auto i = globals_.sets[slot].find(name)) return *i;
        // The name exists as a local but was used with a global kind. Saying so is more helpful
        // than "not declared": for i:n the message suggests fi:. Kinds with a slot all have a
        // prefix, so kind_prefix does not return nullptr here.
        if (!(kind & 64) && proc_ && proc_->locals.sets[slot].find(name)) {
            fail("'" + std::string(name) + "' is a local: use the frame form (f" + kind_prefix(kind) + ":)");
        }
        fail("'" + std::string(name) + "' is not declared");
    }

    void constant(Cursor& c) {
        if (c.peek() == '"') {
            // Kind 31 is the string constant; its index refers to the string table and not to the
            // pool.
            emit_operand(31, string_constant(c.string_literal()));
            return;
        }
        // The literal runs to the next separator.
        c.skip_space();
        // Blanks are skipped first so that start is the position of the literal itself and start +
        // n is its end.
        const size_t start = c.position();
        std::string_view rest = c.rest();
        size_t n = 0;
        while (n < rest.size() && rest[n] != ',' && rest[n] != ')' && rest[n] != ']' && rest[n] != '}' &&
               rest[n] != ' ' && rest[n] != '\t') {
            ++n;
        }
        c.set_position(start + n);
        std::string_view lit = rest.substr(0, n);
        if (lit.empty()) fail("expected a constant after '#'");
        // The literal's form selects the table: #7 is an integer, #7L a long and #7.0 a real.
        if (lit.back() == 'L') {
            const int64_t v = parse_number(lit.substr(0, lit.size() - 1), "long constant");
            if (v < -2147483648LL || v > 2147483647LL) fail("long constant out of range");
            emit_operand(12, long_constant(static_cast<int32_t>(v)));
            return;
        }
        // Hex digits include E, so without this test #0x1E would be taken for a real number with
        // an exponent.
        const bool hex = lit.find("0x") != std::string_view::npos || lit.find("0X") != std::string_view::npos;
        if (!hex && lit.find_first_of(".eE") != std::string_view::npos) {
            std::string s(lit);
            char* end = nullptr;
            const double v = std::strtod(s.c_str(), &end);
            // Both tests are needed: the first rejects text with no number at the front, the
            // second a number followed by other characters.
            if (end == s.c_str() || *end != '\0') fail("bad real constant '" + s + "'");
            emit_operand(1, real_constant(static_cast<float>(v)));
            return;
        }
        const int64_t v = parse_number(lit, "integer constant");
        // The range is strictly signed here, unlike in to_u16, so #40000 is an error and has to be
        // written as #40000L.
        if (v < -32768 || v > 32767) fail("integer constant out of range (use #NL for a long)");
        emit_operand(8, int_constant(static_cast<int16_t>(v)));
    }

    uint16_t table_index(size_t i, const char* what) {
        if (i > 0xFFFF) fail(std::string("too many ") + what);
        return static_cast<uint16_t>(i);
    }

    uint16_t int_constant(int16_t v) {
        for (size_t i = 0; i < parts_.int_consts.size(); ++i) {
            // Compares values and not texts, so an entry that .iconst added with other spacing is
            // reused. The first match wins if the table holds duplicates.
            if (int_const_value(parts_.int_consts[i]) == v) return table_index(i, "integer constants");
        }
        parts_.int_consts.push_back(int_const_text(v));
        return table_index(parts_.int_consts.size() - 1, "integer constants");
    }
    uint16_t long_constant(int32_t v) {
        for (size_t i = 0; i < parts_.long_consts.size(); ++i) {
            if (long_const_value(parts_.long_consts[i]) == v) return table_index(i, "long constants");
        }
        parts_.long_consts.push_back(long_const_text(v));
        return table_index(parts_.long_consts.size() - 1, "long constants");
    }
    uint16_t real_constant(float v) {
        // Comparing the bits keeps 0.0 and -0.0 as separate constants, which a comparison with ==
        // would merge.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        const std::string text = real_const_text(v);
        for (size_t i = 0; i < parts_.real_consts.size(); ++i) {
            const float have = real_const_value(parts_.real_consts[i]);
            uint32_t have_bits;
            std::memcpy(&have_bits, &have, 4);
            if (have_bits == bits) return table_index(i, "real constants");
        }
        // The stored text has seven significant digits, so some floats do not read back as
        // themselves. 16777213 is stored as 1.677721e+07, which reads as 16777210, and the bit
        // search cannot find it. Comparing texts lets a second use share the entry instead of
        // adding another.
        for (size_t i = 0; i < parts_.real_consts.size(); ++i) {
            if (parts_.real_consts[i] == text) return table_index(i, "real constants");
        }
        parts_.real_consts.push_back(text);
        return table_index(parts_.real_consts.size() - 1, "real constants");
    }

    // Entry k's text, when it lies inside the pool.
    std::optional<std::string_view> string_entry_text(size_t k) const {
        const size_t at = k * kStringEntrySize;
        // The table and pool can be filled piecemeal by .strbytes, .strentry and .pool, so an
        // entry may be cut off or point outside the pool. Such entries give nullopt and are passed
        // over by the search.
        if (at + kStringEntrySize > parts_.strtab.size()) return std::nullopt;
        const auto* e = reinterpret_cast<const uint8_t*>(parts_.strtab.data() + at);
        const size_t offset = size_t{e[1]} << 8 | e[2];
        const size_t length = size_t{e[4]} << 8 | e[5];
        if (offset + length > parts_.pool.size()) return std::nullopt;
        return std::string_view(parts_.pool).substr(offset, length);
    }

    void add_string_entry(size_t offset, size_t length, uint8_t b0 = 0, uint8_t b3 = 0) {
        // The entry is written as b0, a 16-bit offset, b3 and a 16-bit length, which is why both
        // numbers are limited to 65535. string_entry_text reads the same layout.
        if (offset > 0xFFFF || length > 0xFFFF) fail("string pool beyond 65535 bytes");
        parts_.strtab.push_back(static_cast<char>(b0));
        append16(parts_.strtab, static_cast<uint16_t>(offset));
        parts_.strtab.push_back(static_cast<char>(b3));
        append16(parts_.strtab, static_cast<uint16_t>(length));
    }

    uint16_t append_string_constant(const std::string& text) {
        // Adds the placeholder just when the table is empty; a table begun by .strentry or
        // .strbytes keeps the entries it has.
        if (parts_.strtab.empty()) add_string_entry(0, 0);  // entry 0 is never used
        // The entry takes the current pool size as its offset, so it must be added before the
        // text. With empty tables, "ab" becomes entry 1 with offset 0 and length 2, and a
        // following "cd" becomes entry 2 with offset 2.
        add_string_entry(parts_.pool.size(), text.size());
        parts_.pool += text;
        return table_index(parts_.strtab.size() / kStringEntrySize - 1, "string constants");
    }

    uint16_t string_constant(const std::string& text) {
        // Starts at 1 so that a constant is not given the unused entry 0.
        for (size_t k = 1; k * kStringEntrySize < parts_.strtab.size(); ++k) {
            auto have = string_entry_text(k);
            if (have && *have == text) return table_index(k, "string constants");
        }
        return append_string_constant(text);
    }

    // ---- directives ------------------------------------------------------------

    uint32_t value32(std::string_view text, const char* what) {
        return to_u32(parse_number(text, what), what);
    }

    void set_field(Field f, uint32_t v) {
        parts_.field(f) = v;
        // Marks the field as chosen by the source, which keeps finish() from replacing it with the
        // computed value.
        overridden_[static_cast<size_t>(f)] = true;
    }

    // key N key N ... against a table of keys and fields.
    void keyed_fields(Cursor& c, std::initializer_list<std::pair<const char*, Field>> keys, const char* what) {
        while (!c.at_end()) {
            // Keys may come in any order, and a repeated key overwrites the earlier value. A
            // missing key leaves its field as it was.
            std::string_view key = c.word();
            bool found = false;
            for (const auto& [name, field] : keys) {
                if (key == name) {
                    set_field(field, to_u32(c.number(), what));
                    found = true;
                }
            }
            if (!found) fail(std::string("unknown key '") + std::string(key) + "' in " + what);
            c.eat(',');
        }
    }

    void directive(std::string_view name, Cursor& c) {
        if (name == "name") {
            const std::string text = c.string_literal();
            if (text.size() > kProgramNameSize) fail("the program name holds at most 30 bytes");
            // Cleared first, so a shorter name does not keep the end of an earlier one.
            parts_.name.fill(0);
            std::memcpy(parts_.name.data(), text.data(), text.size());
        } else if (name == "screen") {
            for (Field f : {Field::screen_left, Field::screen_top, Field::screen_right, Field::screen_bottom}) {
                set_field(f, to_u32(c.number(), "screen bound"));
            }
        } else if (name == "shared") {
            keyed_fields(c, {{"int", Field::shared_int}, {"long", Field::shared_long}, {"real", Field::shared_real},
                             {"array", Field::shared_array}, {"string", Field::shared_string}}, ".shared");
        } else if (name == "vars") {
            keyed_fields(c, {{"int", Field::int_count}, {"long", Field::long_count}, {"real", Field::real_count},
                             {"string", Field::string_count}, {"array", Field::array_count}}, ".vars");
        } else if (name == "version") {
            if (c.peek() == '"') {
                const std::string tag = c.string_literal();
                if (tag.size() != 4) fail("the version tag is 4 bytes");
                // The first character becomes the highest byte, so "ABCD" gives 0x41424344. The
                // casts to uint8_t prevent sign extension of characters above 127.
                set_field(Field::version, uint32_t{uint8_t(tag[0])} << 24 | uint32_t{uint8_t(tag[1])} << 16 |
                                              uint32_t{uint8_t(tag[2])} << 8 | uint8_t(tag[3]));
            } else {
                set_field(Field::version, to_u32(c.number(), "version"));
            }
        } else if (name == "field") {
            std::string_view fname = c.word();
            const int f = field_by_name(fname);
            if (f < 0) fail("unknown field '" + std::string(fname) + "'");
            std::string_view value = c.rest();
            if (!value.empty() && is_word_start(value[0])) {
                // The field must be marked now, because finish() patches fixups before it computes
                // fields and would otherwise overwrite the label's offset.
                overridden_[static_cast<size_t>(f)] = true;
                fixups_.push_back({Fixup::Place::Field, static_cast<size_t>(f), std::string(value), false, line_});
            } else {
                set_field(static_cast<Field>(f), value32(value, "field value"));
            }
            return;
        } else if (name == "int" || name == "long" || name == "real" || name == "string") {
            declare_names(globals_.sets[type_slot_of_kind(variable_kind_by_type(name))], c);
        } else if (name == "array") {
            // The element type is checked but not stored: arrays of the four types are numbered
            // together, and each use states its type through the prefix.
            std::string_view type = c.word();
            if (array_kind_by_type(type) < 0) fail(".array needs a type: int, long, real or string");
            declare_names(globals_.sets[kArray], c);
        } else if (name == "iconst" || name == "lconst" || name == "rconst") {
            table_constant(name, c);
        } else if (name == "sconst") {
            // Appends without searching, so repeated texts keep separate entries in source order.
            // A #"..." operand instead reuses a matching entry.
            append_string_constant(c.string_literal());
        } else if (name == "pool") {
            // Adds bytes to the pool without an entry; .strentry can then describe them, also with
            // overlapping ranges.
            parts_.pool += c.string_literal();
        } else if (name == "strentry") {
            const int64_t offset = c.number();
            c.eat(',');
            const int64_t length = c.number();
            c.eat(',');
            // The two extra bytes are optional and default to 0, but when the first is given the
            // second is required.
            uint8_t b0 = 0, b3 = 0;
            if (!c.at_end()) {
                b0 = to_u8(c.number(), "byte 0");
                c.eat(',');
                b3 = to_u8(c.number(), "byte 3");
            }
            add_string_entry(to_u16(offset, "offset"), to_u16(length, "length"), b0, b3);
        } else if (name == "strbytes") {
            raw_bytes(c.rest(), parts_.strtab);
        } else if (name == "fnentry") {
            function_entry(c);
        } else if (name == "proc" || name == "func") {
            open_procedure(name == "func", c);
        } else if (name == "local") {
            if (!proc_) fail(".local belongs inside .proc or .func");
            declare_local(c);
        } else if (name == "endp") {
            if (!proc_) fail(".endp without .proc");
            close_procedure();
        } else if (name == "raw") {
            // Raw output is the code alone, so the choice has to be made before the first byte.
            if (!code().empty()) fail(".raw must come before any code");
            raw_ = true;
        } else if (name == "tail") {
            raw_bytes(c.rest(), parts_.tail);
            return;
        } else {
            fail("unknown directive '." + std::string(name) + "'");
        }
        // Catches leftovers for the directives that come this far; .field and .tail return earlier
        // because they take the rest of the line themselves.
        if (!c.at_end()) fail("unexpected text after ." + std::string(name));
    }

    // name name=IDX ...
    void declare_names(VariableSet& set, Cursor& c) {
        if (c.at_end()) fail("expected names to declare");
        while (!c.at_end()) {
            std::string_view n = c.word();
            if (n.empty()) fail("expected a name");
            std::optional<unsigned> index;
            // An explicit index goes to the set, which continues its numbering from there; the
            // commas between names are optional.
            if (c.eat('=')) index = static_cast<unsigned>(to_u16(c.number(), "index"));
            set.declare(n, index);
            c.eat(',');
        }
    }

    void table_constant(std::string_view which, Cursor& c) {
        const size_t width = which == "iconst" ? kIntConstWidth : which == "lconst" ? kLongConstWidth : kRealConstWidth;
        auto& table = which == "iconst" ? parts_.int_consts : which == "lconst" ? parts_.long_consts : parts_.real_consts;
        std::string text;
        if (c.peek() == '"') {
            text = c.string_literal();
            // Quoted text is stored byte for byte, so it must already have the exact width of its
            // table's entries. An unquoted number is formatted to that width instead.
            if (text.size() != width) fail("." + std::string(which) + " text must be " + std::to_string(width) + " bytes");
        } else {
            std::string_view lit = c.rest();
            if (which == "iconst") {
                // The value may be written signed or unsigned: 65535 and -1 both store -1.
                text = int_const_text(static_cast<int16_t>(to_u16(parse_number(lit, "integer"), "integer")));
            } else if (which == "lconst") {
                text = long_const_text(static_cast<int32_t>(to_u32(parse_number(lit, "long"), "long")));
            } else {
                std::string s(lit);
                char* end = nullptr;
                const double v = std::strtod(s.c_str(), &end);
                if (s.empty() || *end != '\0') fail("bad real constant");
                text = real_const_text(static_cast<float>(v));
            }
        }
        // Appended without a search for duplicates, so the index of an entry is its position among
        // the directives and earlier constants.
        table.push_back(text);
    }

    void function_entry(Cursor& c) {
        FunctionEntry entry{0, 0};
        std::optional<std::string> label;
        if (c.at_number()) {
            entry.offset = to_u32(c.number(), "entry offset");
        } else {
            std::string_view name = c.word();
            if (name.empty()) fail(".fnentry needs an entry offset or a label");
            label = std::string(name);
        }
        c.eat(',');
        entry.kind = to_u32(c.number(), "result kind");
        // Uses the table size before the push, which is the slot the new entry is about to take.
        // Such an entry uses up a slot, so later .func codes move up by one.
        if (label) fixups_.push_back({Fixup::Place::FunctionOffset, parts_.functions.size(), *label, false, line_});
        parts_.functions.push_back(entry);
    }

    // ---- procedures ------------------------------------------------------------

    void open_procedure(bool is_function, Cursor& c) {
        // A new procedure ends the one before it, so .endp may be left out between them.
        close_procedure();
        std::string_view name = c.word();
        if (name.empty()) fail("expected the procedure's name");
        define_label(name);
        proc_.emplace();
        // Offsets from here: 0 to 4 the lead bytes, 5 ints, 7 arrays, 9 strings, 11 longs, 13 the
        // gap, 15 reals, 17 the parameter count, and from 18 the parameters with three bytes each.
        // The counts stay zero until close_procedure.
        proc_->header = code().size();
        uint32_t kind = 0;
        bool string_result = false;
        if (is_function) {
            std::string_view type = c.word();
            const int k = variable_kind_by_type(type);
            if (k < 0) fail(".func needs a result type: int, long, real or string");
            kind = static_cast<uint32_t>(k);
            string_result = k == 2;
            // The result takes index 0 among the locals of its type, so in ".func int f(int a)"
            // the parameter a gets index 1. It must be declared before the parameters are read.
            proc_->locals.sets[type_slot_of_kind(k)].declare("result", 0);
        }
        // Header: 5 unused bytes, five counts with a gap, parameter count, list.
        code().append(18, '\0');
        std::vector<std::pair<uint8_t, uint16_t>> params;
        if (c.eat('(')) {
            if (!c.eat(')')) {
                do {
                    params.push_back(parameter(c));
                } while (c.eat(','));
                c.expect(')', "after the parameters");
            }
        }
        // The count has one byte in the header.
        if (params.size() > 255) fail("more than 255 parameters");
        code()[proc_->header + 17] = static_cast<char>(params.size());
        for (auto [k, i] : params) emit_operand(k, i);
        while (!c.at_end()) {
            std::string_view key = c.word();
            c.expect('=', "after a header key");
            if (key == "lead") {
                const int64_t v = c.number();
                // Spreads the low 40 bits over five bytes, highest first: lead=0x0102030405 gives
                // 01 02 03 04 05.
                for (int b = 0; b < 5; ++b) code()[proc_->header + b] = static_cast<char>((v >> (8 * (4 - b))) & 0xFF);
                continue;
            }
            if (key == "gap") {
                put16(code(), proc_->header + 13, to_u16(c.number(), "gap"));
                continue;
            }
            if (key == "kind" && is_function) {
                // Changes the kind in the function table, but not string_result, so the call code
                // still follows the type word.
                kind = to_u32(c.number(), "result kind");
                continue;
            }
            static const char* const kKeys[5] = {"ints", "arrays", "strings", "longs", "reals"};
            bool found = false;
            for (int i = 0; i < 5; ++i) {
                if (key == kKeys[i]) {
                    // An explicit count replaces the one that close_procedure would derive from
                    // the locals.
                    proc_->counts[i] = to_u16(c.number(), kKeys[i]);
                    found = true;
                }
            }
            if (!found) fail("unknown header key '" + std::string(key) + "'");
        }
        if (is_function) {
            // The table entry is made after the header keys are read, because kind= can still
            // change what goes into it.
            if (parts_.functions.size() >= kMaxUserFunctions) fail("at most 20 user functions fit the table");
            const uint16_t slot = static_cast<uint16_t>(parts_.functions.size());
            parts_.functions.push_back({static_cast<uint32_t>(proc_->header), kind});
            // The call code is the slot plus 80, or plus 180 for a string result: the third entry
            // of the table gives 82 or 182.
            if (!function_codes_.emplace(std::string(name), static_cast<uint16_t>((string_result ? 180 : 80) + slot)).second) {
                fail("function '" + std::string(name) + "' defined twice");
            }
            // function_call tries built-in names first, so a user function with such a name could
            // not be called by it.
            if (function_by_name(name) >= 0) fail("'" + std::string(name) + "' is a built-in function");
        }
    }

    // "int a", "real[] v" (a new local) or a bare operand such as fi:0.
    std::pair<uint8_t, uint16_t> parameter(Cursor& c) {
        const size_t start = c.position();
        std::string_view type = c.word();
        const int kind = variable_kind_by_type(type);
        // A type word followed directly by a colon is not a declaration and is read again as an
        // operand.
        if (kind >= 0 && c.peek_raw() != ':') {
            bool array = false;
            if (c.eat('[')) {
                c.expect(']', "in an array parameter's type");
                array = true;
            }
            std::string_view name = c.word();
            if (name.empty()) fail("expected the parameter's name");
            const int k = array ? array_kind_by_type(type) : kind;
            const uint16_t index = proc_->locals.sets[type_slot_of_kind(k)].declare(name, std::nullopt);
            // Parameters live in the frame, so bit 64 is added: "int a" gets kind 70 and "real[]
            // v" kind 68.
            return {static_cast<uint8_t>(k | 64), index};
        }
        c.set_position(start);
        // Uses the end of the code as scratch space: operand() appends its three bytes, they are
        // read back as kind and index, and the code is cut to its former size. Passing false
        // matters, as subscripts would add more bytes. fi:0 returns the pair 70, 0.
        const size_t before = code().size();
        operand(c, false);
        const uint8_t k = static_cast<uint8_t>(code()[before]);
        const uint16_t index = static_cast<uint16_t>(uint8_t(code()[before + 1]) << 8 | uint8_t(code()[before + 2]));
        code().resize(before);
        return {k, index};
    }

    void declare_local(Cursor& c) {
        std::string_view type = c.word();
        bool array = false;
        if (c.eat('[')) {
            c.expect(']', "in an array type");
            array = true;
        }
        const int kind = array ? array_kind_by_type(type) : variable_kind_by_type(type);
        if (kind < 0) fail(".local needs a type: int, long, real, string or an array type such as int[]");
        // Locals may be declared anywhere before the procedure closes, since their counts enter
        // the header at the end. They continue the numbering that the result and parameters began.
        declare_names(proc_->locals.sets[type_slot_of_kind(kind)], c);
    }

    void close_procedure() {
        // Does nothing without an open procedure, so callers need not check first.
        if (!proc_) return;
        const auto& sets = proc_->locals.sets;
        const unsigned computed[5] = {sets[kInt].used, sets[kArray].used, sets[kString].used, sets[kLong].used,
                                      sets[kReal].used};
        // Offsets within the header, in the order of computed and counts. The step from 11 to 15
        // leaves out the gap word at 13.
        static const size_t kAt[5] = {5, 7, 9, 11, 15};
        for (int i = 0; i < 5; ++i) {
            // A count is the highest index plus 1. In ".func int f(int a)" with ".local int b",
            // result, a and b have 0, 1 and 2, so ints becomes 3.
            const unsigned v = proc_->counts[i] ? *proc_->counts[i] : computed[i];
            put16(code(), proc_->header + kAt[i], static_cast<uint16_t>(v));
        }
        // Forgets the local names, so the next procedure can use them again from index 0.
        proc_.reset();
    }

    // ---- the end ----------------------------------------------------------------

    std::optional<uint32_t> symbol_value(const Fixup& f) {
        // Reports an unknown symbol at the line that used it and returns nullopt, so finish() can
        // go on and report the others too.
        if (f.function_code) {
            if (auto code = user_function_code(f.symbol)) return *code;
            error_at(f.line, "unknown function '" + f.symbol + "'");
            return std::nullopt;
        }
        auto it = labels_.find(f.symbol);
        if (it == labels_.end()) {
            error_at(f.line, "unknown label '" + f.symbol + "'");
            return std::nullopt;
        }
        return it->second;
    }

    void finish() {
        for (const Fixup& f : fixups_) {
            auto v = symbol_value(f);
            if (!v) continue;
            switch (f.place) {
            case Fixup::Place::Code:
                // The limit applies to code alone, where the value has 16 bits; function offsets
                // and fields take the full 32.
                if (*v > 0xFFFF) error_at(f.line, "'" + f.symbol + "' lies beyond offset 65535");
                put16(code(), f.at, static_cast<uint16_t>(*v));
                break;
            case Fixup::Place::FunctionOffset: parts_.functions[f.at].offset = *v; break;
            case Fixup::Place::Field: parts_.fields[f.at] = *v; break;
            }
        }
        // With DATA opcodes at offsets 10, 40 and 90, the links become 40, 90 and 0. Links given
        // by link= are not in this list and stay as written.
        for (auto [i, at] : data_auto_links_) {
            // Each DATA statement links to the next one; the last one ends the chain.
            const size_t next = i + 1 < data_opcodes_.size() ? data_opcodes_[i + 1] : 0;
            put16(code(), at, static_cast<uint16_t>(next));
        }
        if (code().size() > 0xFFFF) error_at(line_, "the code is larger than 65535 bytes");
        if (parts_.pool.size() > 0xFFFF) error_at(line_, "the string pool is larger than 65535 bytes");
        // Fills a field unless the source set it, so .vars, .field and the like win over what was
        // counted.
        auto computed = [&](Field f, size_t v) {
            if (!overridden_[static_cast<size_t>(f)]) parts_.field(f) = static_cast<uint32_t>(v);
        };
        computed(Field::function_count, parts_.functions.size());
        // Scalar globals start at index 1, so the highest index is stored and not used itself: a
        // and b take 1 and 2, used is 3 and the field becomes 2. The test avoids wrapping below
        // zero when there are none.
        computed(Field::int_count, globals_.sets[kInt].used ? globals_.sets[kInt].used - 1 : 0);
        computed(Field::long_count, globals_.sets[kLong].used ? globals_.sets[kLong].used - 1 : 0);
        computed(Field::real_count, globals_.sets[kReal].used ? globals_.sets[kReal].used - 1 : 0);
        computed(Field::string_count, globals_.sets[kString].used ? globals_.sets[kString].used - 1 : 0);
        // Arrays start at index 0, so here the highest index plus 1 is stored without the
        // subtraction.
        computed(Field::array_count, globals_.sets[kArray].used);
        computed(Field::int_const_count, parts_.int_consts.size());
        computed(Field::long_const_count, parts_.long_consts.size());
        computed(Field::real_const_count, parts_.real_consts.size());
        computed(Field::pool_size, parts_.pool.size());
        computed(Field::strtab_size, parts_.strtab.size());
        // Points one past the first DATA opcode, at the start of its items, while the links
        // between DATA statements hold opcode offsets.
        computed(Field::data_start, data_opcodes_.empty() ? 0 : data_opcodes_.front() + 1);
        computed(Field::code_size, code().size());
    }

    // Held by reference, so the options and the diagnostics list must outlive the object;
    // assemble() uses it for one run.
    const AssembleOptions& options_;
    std::vector<Diagnostic>& diagnostics_;
    int line_ = 0;
    ImageParts parts_;
    std::array<bool, kFieldCount> overridden_{};
    bool raw_ = false;
    std::map<std::string, uint32_t, std::less<>> labels_;
    std::map<std::string, uint16_t, std::less<>> function_codes_;
    std::vector<Fixup> fixups_;
    // The 1 is the first index for scalar globals, and the field computation in finish() depends
    // on it.
    Scope globals_{1};
    std::optional<OpenProcedure> proc_;
    // Offsets in source order, which the automatic links and data_start rely on.
    std::vector<size_t> data_opcodes_;
    std::vector<std::pair<size_t, size_t>> data_auto_links_;  // DATA statement number, link offset
};

}  // namespace

std::string assemble(std::string_view source, const AssembleOptions& options,
                     std::vector<Diagnostic>& diagnostics) {
    const size_t before = diagnostics.size();
    // run() gives up its output when its list is not empty, so it gets a fresh one; messages the
    // caller already had must not count against this source.
    std::vector<Diagnostic> own;
    Assembler assembler(options, own);
    std::string out = assembler.run(source);
    diagnostics.insert(diagnostics.end(), own.begin(), own.end());
    // An empty string can also be a valid result, for raw source without code when only the image
    // is wanted, so callers should tell failure by the added diagnostics.
    if (diagnostics.size() != before) return {};
    return out;
}

std::string format_diagnostic(const Diagnostic& d) {
    return d.file + ":" + std::to_string(d.line) + ": " + d.message;
}

}  // namespace vex::vexasm
