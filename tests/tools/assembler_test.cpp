// vexasm: the bytes it writes for headers, tables, statements, labels,
// procedures and DATA chains, its diagnostics, and the command.
#include <gtest/gtest.h>

#include "core/image_builder.h"
#include "runtime/core/loader.h"
#include "support/test_support.h"
#include "tests/tools/tools_helpers.h"
#include "tools/vexasm/launcher_stub.h"

namespace vex::test {
namespace {

using vexasm::Field;

// The core tests build images byte by byte with their own writer: the two
// must agree on every field and table.
TEST(Assembler, WholeFileMatchesTheIndependentImageWriter) {
    // The constant 12 is printed first and last with other values between, so the two uses must
    // share one pool entry while the pools keep the order of first use.
    const std::string source = R"(
.name "PEER"
.screen 1 1 40 25
.shared int 2 long 1 real 3 array 0 string 1
.vars int 4 long 2 real 5 string 3 array 1
.fnentry 7 3
    print #12
    print #-7
    print #100000L
    print #2.5
    print #-0.125
    print #"hi"
    print #"there"
    print #12
    end
)";
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string file = vexasm::assemble(source, {}, diagnostics);
    ASSERT_TRUE(diagnostics.empty());

    Image peer;
    peer.bounds[2] = 40;
    peer.name = "PEER";
    const uint16_t shared[5] = {2, 1, 3, 0, 1};
    std::copy(shared, shared + 5, peer.shared);
    peer.functions = {{7, 3}};
    peer.ints = 4, peer.longs = 2, peer.reals = 5, peer.strings = 3, peer.arrays = 1;
    // The last print #12 adds nothing here and refers back to index 0.
    peer.int_consts = {12, -7};
    peer.long_consts = {100000};
    peer.real_consts = {2.5, -0.125};
    peer.string_consts = {"hi", "there"};
    auto print = [&](uint8_t kind, uint16_t index) { peer.code.op(200).value(kind, index); };
    // The first argument is the operand kind: 8 for an int constant, 12 for a long, 1 for a real,
    // 31 for a string. Number constants count from 0 but strings from 1, so "hi" is 31, 1 and
    // "there" is 31, 2.
    print(8, 0), print(8, 1), print(12, 0), print(1, 0), print(1, 1), print(31, 1), print(31, 2), print(8, 0);
    peer.code.op(0);
    const std::string expected = peer.bytes();
    // The sizes cover the whole file, while the byte comparison starts at kImageOffset and leaves
    // the launcher's content to the launcher test below.
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_EQ(file.substr(kImageOffset), expected.substr(kImageOffset));
}

TEST(Assembler, HeaderFieldsStandAtTheirOffsets) {
    // The name has exactly 30 characters, so it fills its field with no room for a terminator.
    // Values whose bytes all differ, such as 0x01020304, would show up a wrong byte order.
    const std::string img = image_of(R"(
.name "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"
.screen 2 3 132 43
.shared int 1 long 2 real 3 array 4 string 5
.version "xyzR"
.field reserved 0x01020304
.field int_const_count 0x00010000
)");
    EXPECT_EQ(be32(img, 0), 0x01020304u);
    EXPECT_EQ(be32(img, 4), 2u);
    EXPECT_EQ(be32(img, 8), 3u);
    EXPECT_EQ(be32(img, 12), 132u);
    EXPECT_EQ(be32(img, 16), 43u);
    EXPECT_EQ(img.substr(20, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    // Five big-endian words from offset 50, in the order int, long, real, array, string: i = 4
    // reads offset 66 and expects the string count 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(be32(img, 50 + 4 * i), uint32_t(i + 1));
    // Six counts follow at 74 to 94, four bytes apart, which puts the int constant count at 98.
    EXPECT_EQ(be32(img, 70), 0u);  // no user functions
    // int, long, real, reserved, string, array counts, then the constant count
    // with its (ignored) high bytes as written.
    EXPECT_EQ(be32(img, 98), 0x00010000u);
    EXPECT_EQ(img.substr(106, 4), "xyzR");

    const std::string short_name = image_of(".name \"AB\"\n");
    // A short name is filled up with zero bytes: 2 letters and 28 zeros.
    EXPECT_EQ(short_name.substr(20, 30), std::string("AB") + std::string(28, '\0'));
    const std::string defaults = image_of("");
    // With no directives at all the screen is 80 by 25 and the version text is three spaces and an
    // R.
    EXPECT_EQ(be32(defaults, 12), 80u);
    EXPECT_EQ(be32(defaults, 16), 25u);
    EXPECT_EQ(defaults.substr(106, 4), "   R");
}

TEST(Assembler, VariableCountsFollowTheDeclarations) {
    // The declaration err=0 takes index 0 by hand and the reals after it go on from 1, so their
    // count of 2 is the highest index in use, not the number of names. The two arrays share one
    // numbering although their element types differ.
    const auto p = parts_of(image_of(R"(
.int a b c
.long big
.real err=0
.real x y
.string s$
.array int grid
.array string names
)"));
    EXPECT_EQ(p.field(Field::int_count), 3u);   // a b c are 1..3
    EXPECT_EQ(p.field(Field::long_count), 1u);
    EXPECT_EQ(p.field(Field::real_count), 2u);  // err is 0, x and y 1 and 2
    EXPECT_EQ(p.field(Field::string_count), 1u);
    EXPECT_EQ(p.field(Field::array_count), 2u);  // arrays count from 0
    EXPECT_EQ(p.field(Field::reserved17), 0u);
}

TEST(Assembler, ConstantsArePooledInTheirTextForms) {
    // The .iconst line puts 5 into the pool before any statement is read, so 5 has index 0 and 7
    // has index 1 although #7 is printed first.
    const auto p = parts_of(image_of(R"(
.iconst 5
    print #7
    print #5
    print #7
    print #-32768
    print #2147483647L
    print #1e3
    print #1000.0
    print #"same"
    print #"same"
    print #""
)"));
    // Four int prints leave three entries because 7 repeats. An int is right-aligned in 10
    // characters; a long takes 15 and a real 13.
    ASSERT_EQ(p.int_consts.size(), 3u);
    EXPECT_EQ(p.int_consts[0], "         5");
    EXPECT_EQ(p.int_consts[1], "         7");
    EXPECT_EQ(p.int_consts[2], "    -32768");
    ASSERT_EQ(p.long_consts.size(), 1u);
    EXPECT_EQ(p.long_consts[0], "     2147483647");
    // #1e3 and #1000.0 turn into the same text and so share one entry: the stored form decides,
    // not the spelling in the source.
    ASSERT_EQ(p.real_consts.size(), 1u);
    EXPECT_EQ(p.real_consts[0], " 1.000000e+03");
    // Entry 0 unused, then "same" and "" (an empty string has an entry of its own).
    EXPECT_EQ(p.pool, "same");
    // Six bytes an entry, a three-byte pool offset and a three-byte length: "same" has offset 0
    // and length 4, and the empty string offset 4 and length 0.
    EXPECT_EQ(to_hex(p.strtab), "00 00 00 00 00 00 00 00 00 00 00 04 00 00 04 00 00 00");
    const std::string code = p.code;
    // Six bytes a print: opcode C8, then FF FE, kind 08 and a two-byte index. The indexes 1, 0, 1
    // stand for 7, 5, 7.
    EXPECT_EQ(to_hex(code.substr(0, 18)), "C8 FF FE 08 00 01 C8 FF FE 08 00 00 C8 FF FE 08 00 01");
}

struct CodeCase {
    const char* source;
    const char* bytes;
};

// Statement layouts as the runtime reads them, written out by hand.
TEST(Assembler, StatementsAndOperandsAsBytes) {
    // Declarations emit no code, so the bytes compared are the statement's alone. The indexes
    // below follow from here: a is int 1 and b int 2, x, n and s are 1 in their own kinds, and the
    // arrays g and names are 0 and 1.
    const char* prelude =
        ".int a b\n.real x\n.long n\n.string s\n.array int g\n.array string names\n";
    // An expression starts with FF, goes through its braced steps, and ends with FE and the result
    // operand. A step is operator, mode, destination index, then operands: {ti0 = add.i i:a, #1}
    // gives 2B 01 00, 06 00 01, 08 00 00. The destination carries no type; the operand that reads
    // it supplies one, 22 for ti0 and 20 for tr3. A subscripted operand adds a count and its
    // subscripts. A function call is FD, a two-byte code and the arguments, with no count.
    const CodeCase cases[] = {
        {"print i:a", "C8 FF FE 06 00 01"},
        {"print.semi r:x", "CE FF FE 03 00 01"},
        {"print.comma l:n", "D1 FF FE 0A 00 01"},
        {"newline", "D3"},
        {"let {ti0 = add.i i:a, #1} ti0, i:b",
         "3D FF 2B 01 00 06 00 01 08 00 00 FE 22 00 00 FF FE 06 00 02"},
        {"let #0, ai:g[ti1, #0]", "3D FF FE 08 00 00 FF FE 07 00 00 02 22 00 01 08 00 00"},
        {"print {tr3 = div r:x, #2.0} {ti4 = ge.m7 tr3, ti3} tr3",
         "C8 FF 2F 00 03 03 00 01 01 00 00 D9 07 04 20 00 03 22 00 03 FE 20 00 03"},
        {"print {ts0 = add s:s, #\"x\"} ts0", "C8 FF 2B 00 00 02 00 01 1F 00 01 FE 21 00 00"},
        {"print {t1 = op77 fi:2, fr:3} tr1", "C8 FF 4D 00 01 46 00 02 43 00 03 FE 20 00 01"},
        {"print fs:1", "C8 FF FE 42 00 01"},
        {"print fal:2[fi:0]", "C8 FF FE 4B 00 02 01 46 00 00"},
        {"print mid(s:s, ti0, ti1)", "C8 FF FE FD 00 68 02 00 01 22 00 00 22 00 01"},
        {"print len(left(s:s, ti2))", "C8 FF FE FD 00 05 FD 00 67 02 00 01 22 00 02"},
        {"print rnd()", "C8 FF FE FD 00 0F"},
        {"print fn:80(ti0, ti1)", "C8 FF FE FD 00 50 22 00 00 22 00 01"},
        {"print k9:5", "C8 FF FE 09 00 05"},
        {"print ic:7", "C8 FF FE 08 00 07"},
        {"print sc:0", "C8 FF FE 1F 00 00"},
        {"print i:300", "C8 FF FE 06 01 2C"},
        {"dim ai:g, #10, #3", "CF 07 00 00 02 FF FE 08 00 00 FF FE 08 00 01"},
        {"dim as:names", "CF 05 00 01 00"},
        {"for #1, #3, #1, i:a, 0x40", "EF FF FE 08 00 00 FF FE 08 00 01 FF FE 08 00 00 06 00 01 00 00 00 40"},
        {"next", "F0"},
        {"jmp 0x1234", "32 00 00 12 34"},
        {"jmp 0x1234, w=0xABCD", "32 AB CD 12 34"},
        {"jmpx 3", "31 00 00 00 03"},
        {"gosub 9", "D4 00 00 00 09"},
        {"jif 1, 0x20, ti0", "2F 01 00 00 00 20 FF FE 22 00 00"},
        {"jif 7", "2F 07"},
        {"jnot 0, 5", "30 00 00 00 00 05"},
        {"jnot 2, 5, ti0, w=1", "30 02 00 01 00 05 FF FE 22 00 00"},
        {"jifv ti0, 6", "CA FF FE 22 00 00 00 00 00 06"},
        {"call 0x10, #1, i:a", "33 00 00 00 10 02 FF FE 08 00 00 FF FE 06 00 01"},
        {"call 0x10", "33 00 00 00 10 00"},
        {"open #\"F\", #1, #0, 2, 0, 255", "E5 FF FE 1F 00 01 FF FE 08 00 00 FF FE 08 00 01 02 00 FF"},
        {"line 1, #0, #0, 0, #9, #9, #15, 2, #0", "15 01 FF FE 08 00 00 FF FE 08 00 00 00 FF FE 08 00 01 FF FE "
                                                  "08 00 01 FF FE 08 00 02 02 FF FE 08 00 00"},
        {"paint 0, #1, #2, i:a, #3, i:b", "18 00 FF FE 08 00 00 FF FE 08 00 01 06 00 01 FF FE 08 00 02 06 00 02"},
        {"gput 0, #1, #2, ai:g[#0], 3", "1C 00 FF FE 08 00 00 FF FE 08 00 01 07 00 00 01 08 00 02 03"},
        {"nop 1, 2, 3", "01 01 02 03"},
        {"nop.31 w=1, w=2", "1F 00 01 00 02"},
        {"tone #440, #18", "26 FF FE 08 00 00 FF FE 08 00 01"},
        {"op 38 e #440, e #18", "26 FF FE 08 00 00 FF FE 08 00 01"},
        {"op 9", "09"},
        {"op 200 e ti0, b 0x12 \"A\", w 0x0102, t 3, O ai:g, o ai:g[]",
         "C8 FF FE 22 00 00 12 41 01 02 00 03 07 00 00 07 00 00 00"},
        {"bytes 1 0x02 \"AB\" -1", "01 02 41 42 FF"},
    };
    // Each case is assembled on its own with empty constant pools, so the first number constant is
    // 0 and the first string 1 again. In the line case #0, #9 and #15 become entries 0, 1 and 2,
    // and repeated values reuse them.
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.source);
        // Sending the expected text through hex and to_hex evens out its spacing, so only byte
        // values count. Jump targets take four bytes, and w= fills the upper two: jmp 0x1234,
        // w=0xABCD ends in AB CD 12 34.
        EXPECT_EQ(to_hex(code_of(std::string(prelude) + "    " + c.source + "\n")), to_hex(hex(c.bytes)));
    }
}

TEST(Assembler, LabelsResolveForwardAndBackward) {
    // The nop takes 4 bytes, jmp and gosub 5 each, so ahead is 4 + 5 + 5 = 14, written as 0E by a
    // jmp that stands before the label. The second label on that line, again, has the same
    // address.
    const std::string code = code_of(R"(
top:
    nop 0, 0, 0
    jmp ahead
    gosub top
ahead: again:
    jmp again
    restore top
end_of_code:
.field data_start end_of_code
)");
    EXPECT_EQ(to_hex(code), "01 00 00 00 32 00 00 00 0E D4 00 00 00 00 32 00 00 00 0E E0 00 00 00 00");
    // The end statement is one byte, so y is address 1. A label with no statement after it can
    // still fill a header field.
    const auto p = parts_of(image_of("x:\n    end\ny:\n.field data_start y\n"));
    EXPECT_EQ(p.field(Field::data_start), 1u);
}

TEST(Assembler, DataStatementsAreLinkedInOrder) {
    // The four DATA statements start at 6, 16, 27 and 34. They try a plain text, a text with
    // quotes and a word of its own, a link given by hand, and an empty text.
    const auto p = parts_of(image_of(R"(
    read i:0
first:
    data "1,2"
    end
    data "\"a,b\"", w=0x0102
    data "x", link=first
    data ""
)"));
    const std::string& c = p.code;
    // read (6 bytes), then DATA at 6: 223, "1,2", 0, the skipped word, the link.
    ASSERT_EQ(uint8_t(c[6]), 223);
    EXPECT_EQ(c.substr(7, 4), std::string("1,2\0", 4));
    EXPECT_EQ(be16(c, 11), 0u);
    EXPECT_EQ(be16(c, 13), 16u);  // the next DATA statement, after `end` at 15
    ASSERT_EQ(uint8_t(c[16]), 223);
    // The inner quotes are stored as part of the text: five characters and the zero byte fill 17
    // to 22, which puts the word at 23 and the link at 25.
    EXPECT_EQ(c.substr(17, 6), std::string("\"a,b\"\0", 6));
    EXPECT_EQ(be16(c, 23), 0x0102u);
    EXPECT_EQ(be16(c, 25), 27u);
    // The label first is the DATA statement at 6. Setting this link does not disturb the others:
    // the statement after it still ends the chain.
    EXPECT_EQ(be16(c, 32), 6u);  // the link given by hand
    ASSERT_EQ(uint8_t(c[34]), 223);
    EXPECT_EQ(be16(c, 38), 0u);  // the last one ends the chain
    EXPECT_EQ(c.size(), 40u);
    // Links name the opcode of the next statement, but this field is one further on: 6 + 1 = 7.
    EXPECT_EQ(p.field(Field::data_start), 7u);  // the first item, just past the opcode

    // A program without DATA leaves the field at 0.
    EXPECT_EQ(parts_of(image_of("    end\n")).field(Field::data_start), 0u);
}

TEST(Assembler, ProceduresGetHeadersAndFunctionsTheirTableEntries) {
    const auto p = parts_of(image_of(R"(
    call show, #5
    print twice(#2.0)
    print {ts0 = add name(), #"!"} ts0
    end
.proc show(int a, string[] list, real r)
.local int tmp
.local long big
.local string s1 s2
    endproc
.endp
.func twice real(real v)
    endfn
.func name string()
    endfn
.endp
.proc bare(fi:7, k2:1) ints=9 reals=8 lead=0x0102030405 gap=0x0A0B
)"));
    const std::string& c = p.code;
    // The call stands at 0: its opcode, then four target bytes at 1 to 4. The lower two, at 3, are
    // the offset of the procedure.
    const size_t show = be16(c, 3);
    // Without this stop a wrong target would let the reads below run past the code.
    ASSERT_LT(show + 27, c.size());
    // 5 unused bytes, ints 2, arrays 1, strings 2, longs 1, gap, reals 1, 3 parameters.
    EXPECT_EQ(to_hex(c.substr(show, 18)), "00 00 00 00 00 00 02 00 01 00 02 00 01 00 00 00 01 03");
    // Each parameter is a three-byte operand: fi:0, fas:0, fr:0. Parameters also count among the
    // locals of their type, which is why the header above has 2 ints, for a and tmp.
    EXPECT_EQ(to_hex(c.substr(show + 18, 9)), "46 00 00 45 00 00 43 00 00");
    EXPECT_EQ(uint8_t(c[show + 27]), 52);  // endproc

    ASSERT_EQ(p.functions.size(), 2u);
    const size_t twice = p.functions[0].offset;
    // Kind 3 marks a real result, kind 2 a string.
    EXPECT_EQ(p.functions[0].kind, 3u);
    EXPECT_EQ(p.functions[1].kind, 2u);
    // The procedure show takes 18 header bytes, 9 for its parameters and 1 for endproc, so the
    // next one follows at 28.
    EXPECT_EQ(twice, show + 28);
    // The result is real local 0, the parameter real local 1.
    EXPECT_EQ(to_hex(c.substr(twice + 5, 16)), "00 00 00 00 00 00 00 00 00 00 00 02 01 43 00 01");
    // Function codes: 80 + slot for numbers, 180 + slot for strings.
    EXPECT_EQ(to_hex(c.substr(14, 3)), "FD 00 50");
    // 0xB5 is 181, slot 1: number and string functions share one table, so the first string
    // function here is not 180.
    EXPECT_EQ(to_hex(c.substr(25, 3)), "FD 00 B5");

    // With no parameters, name is 18 header bytes and one endfn, so bare starts 19 bytes after it.
    // Values given by hand stand as written: lead in the first five bytes, ints=9 and reals=8 in
    // their words, and gap just before the reals.
    const size_t bare = p.functions[1].offset + 19;
    EXPECT_EQ(to_hex(c.substr(bare, 24)),
              "01 02 03 04 05 00 09 00 00 00 00 00 00 0A 0B 00 08 02 46 00 07 02 00 01");
}

TEST(Assembler, WholeArraysPassedAndLocalsResolved) {
    // Inside p the prefix decides where a name is looked up: fi: and fas: reach the locals, i: the
    // global n. The parameter count takes int local 0, so the local i becomes 1.
    const std::string code = code_of(R"(
.array string names
.int n
    call p, as:names[], i:n
.proc p(string[] list, int count)
.local int i
    print fas:list[fi:i]
    print fi:count
    print i:n
    endproc
)");
    // as:names[] passes the whole array as an operand with a subscript count of 0. The call is 17
    // bytes long, so p starts at 0x11.
    EXPECT_EQ(to_hex(code.substr(0, 17)), "33 00 00 00 11 02 FF FE 05 00 00 00 FF FE 06 00 01");
    // The 24 bytes skipped are the header of p: 18 and two parameters of 3 each.
    EXPECT_EQ(to_hex(code.substr(17 + 24)), "C8 FF FE 45 00 00 01 46 00 01 C8 FF FE 46 00 00 C8 FF FE 06 00 01 34");
}

TEST(Assembler, ErrorsNameTheLine) {
    // Lines count from 1, and message need only be a part of the first diagnostic's text.
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    // Several cases stand just past a limit: 31 characters in a name that holds 30, or 256 for a
    // byte. An int without L cannot hold 40000. In the .proc case print i:a fails because a
    // parameter is reached through fi:, and jnot 1 needs the expression that jnot 0 does without.
    const Case cases[] = {
        {"\n    frobnicate #1\n", 2, "unknown statement"},
        {"    jmp nowhere\n", 1, "unknown label 'nowhere'"},
        {"x:\nx:\n", 2, "defined twice"},
        {"    print i:missing\n", 1, "not declared"},
        {"    print #40000\n", 1, "out of range"},
        {"    locate #1, #2\n", 1, "locate expects"},
        {"    print #1, #2\n", 1, "takes 1 arguments"},
        {"    print mid(#\"a\", #1)\n", 1, "mid takes 3 arguments"},
        {"    print nosuch(#1)\n", 1, "unknown function 'nosuch'"},
        {"    print ai:0\n", 1, "subscripts"},
        {"    print {ti0 = frob #1, #2} ti0\n", 1, "unknown operator"},
        {"    print #\"open\n", 1, "not closed"},
        {".nosuch 1\n", 1, "unknown directive"},
        {".field nosuch 1\n", 1, "unknown field"},
        {".name \"0123456789012345678901234567890\"\n", 1, "at most 30"},
        {".proc p(int a)\n    print i:a\n", 2, "is a local"},
        {"    data \"a\\0b\"\n", 1, "zero byte"},
        {"    bytes 256\n", 1, "byte range"},
        {".iconst \"12\"\n", 1, "must be 10 bytes"},
        {"    jnot 1, 0\n", 1, "expects an expression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto diagnostics = errors_of(c.source);
        // The first entry is read next, so an empty list must end the test here.
        ASSERT_FALSE(diagnostics.empty());
        EXPECT_EQ(diagnostics[0].line, c.line);
        EXPECT_NE(diagnostics[0].message.find(c.message), std::string::npos) << diagnostics[0].message;
    }
    // Every bad line is reported, not just the first.
    EXPECT_EQ(errors_of("    frob\n    print #1\n    frob\n").size(), 2u);
}

TEST(Assembler, TwentyUserFunctionsAtMost) {
    std::string source;
    for (int i = 0; i < 21; ++i) source += ".func f" + std::to_string(i) + " int()\n    endfn\n";
    const auto diagnostics = errors_of(source);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].line, 41);
}

TEST(Assembler, LinuxLauncherAndBareImage) {
    const std::string source = ".name \"L\"\n    end\n";
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string file = vexasm::assemble(source, {}, diagnostics);
    // A second run must give the same bytes, so nothing that varies between runs may get into the
    // file.
    const std::string again = vexasm::assemble(source, {}, diagnostics);
    ASSERT_TRUE(diagnostics.empty());
    EXPECT_EQ(file, again);
    // substr throws when its start lies past the end, so the size is settled first.
    ASSERT_GT(file.size(), kImageOffset);
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    EXPECT_EQ(file.substr(0, 4), "\x7f" "ELF");
    EXPECT_NE(file.substr(0, kImageOffset).find("Runtime library RUNVEX.EXE not found"), std::string::npos);
    EXPECT_TRUE(vexasm::is_launcher_stub(reinterpret_cast<const unsigned char*>(file.data()), file.size()));
    // Behind the launcher stands the same image that image_only returns alone.
    EXPECT_EQ(file.substr(kImageOffset), image_of(source));
}

TEST(Assembler, RawImageIsExactlyItsBytes) {
    // With .raw no header or tables are added, so the result is just the four bytes given.
    EXPECT_EQ(to_hex(image_of(".raw\n    bytes 1 2 3\n    bytes \"R\"\n")), "01 02 03 52");
    // Bytes from .tail are kept apart by parse_image, so they do not show up as code or table
    // entries.
    const auto p = parts_of(image_of("    end\n.tail 0xAA 0xBB\n"));
    EXPECT_EQ(to_hex(p.tail), "AA BB");
}

TEST(Assembler, CommandWritesTheFileOrReportsFileAndLine) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/good.vas", "    print #\"hi\"\n    end\n");
    write_file(dir + "/bad.vas", "    end\n    jmp missing\n");
    const auto good = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir + "/good.vas") + " -o " +
                                  shell_quote(dir + "/GOOD.EXE"));
    EXPECT_EQ(good.exit_status, 0) << good.err;
    std::vector<vexasm::Diagnostic> diagnostics;
    // The command must write what the library call returns. The call is given no file name, so the
    // path of the source must leave no trace in the output.
    EXPECT_EQ(read_file(dir + "/GOOD.EXE"), vexasm::assemble("    print #\"hi\"\n    end\n", {}, diagnostics));

    const auto image = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir + "/good.vas") + " --image-only -o " +
                                   shell_quote(dir + "/GOOD.IMG"));
    EXPECT_EQ(image.exit_status, 0);
    // The --image-only output is the plain output without its first kImageOffset bytes.
    EXPECT_EQ(read_file(dir + "/GOOD.IMG"), read_file(dir + "/GOOD.EXE").substr(kImageOffset));

    const auto bad = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir + "/bad.vas") + " -o " +
                                 shell_quote(dir + "/BAD.EXE"));
    // A source error gives status 1 and a path:line: message on the error stream; the bad jump is
    // on the second line of bad.vas.
    EXPECT_EQ(bad.exit_status, 1);
    EXPECT_NE(bad.err.find(dir + "/bad.vas:2: unknown label 'missing'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace vex::test
