// The lister: listings assemble back to the same bytes, and any input at all
// gives a listing without reading outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "runtime/core/loader.h"
#include "support/test_support.h"
#include "tests/tools/tools_helpers.h"
#include "tools/disasm/lister.h"

namespace vex::test {
namespace {

// Takes a whole program file with its launcher, while list_image_bytes expects data that starts at
// the image.
std::string list_bytes(const std::string& file) {
    return disasm::list_program(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

std::string list_image_bytes(const std::string& image) {
    return disasm::list_image(reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

// Listing -> assembly -> the same bytes; the file is a bare image.
void expect_round_trip(const std::string& image, const std::string& what) {
    // The ASSERT checks below return from this helper alone, not from the test that called it, so
    // loops over many images look at HasFatalFailure after each call.
    const std::string listing = list_image_bytes(image);
    std::vector<vexasm::Diagnostic> diagnostics;
    vexasm::AssembleOptions options;
    options.image_only = true;
    const std::string back = vexasm::assemble(listing, options, diagnostics);
    // The streamed text is built only on failure, so diagnostics[0] is not touched while the list
    // is empty.
    ASSERT_TRUE(diagnostics.empty()) << what << ": " << vexasm::format_diagnostic(diagnostics[0]) << "\n" << listing;
    ASSERT_EQ(to_hex(back), to_hex(image)) << what << "\n" << listing;
}

// Beside ordinary statements this holds values that the listing has to spell out to come back
// exactly: words set with w=, a link that goes backwards, a jump far outside the code, raw bytes,
// and header fields set by hand. The constant text "    12345 " fills its 10 characters with a
// trailing space, unlike the right-aligned form of a plain number.
const char* const kRichProgram = R"(
.name "RICH\x01"
.screen 1 1 40 25
.shared int 2 real 1
.int count k a flag
.real x err=0
.long n
.array int grid
.array string names
.string name$
    for #1, #3, #1, i:k, after
    print.semi i:k
    next
after:
    let {tr0 = mul r:x, #2.5} {ti1 = lt tr0, #10.0} ti1, i:flag
top:
    let {ti0 = add.i i:count, #1} ti0, ai:grid[i:count]
    dim ai:grid, #10, #5
    jmp top, w=0x1234
    jmpx top
    gosub sub1
    jifv {ti0 = eq i:a, #0} ti0, top
    call show, #5, as:names[]
    open #"DATA.TXT", #1, #0, 2, 0, 0
    jif 1, top, ti0
    jif 7
    jnot 0, top
    jnot 2, top, ti0, w=9
first:
    data "1,2,3"
    data "\"a,b\",4", w=3
    data "x\xFF", link=first
    read i:a
    restore first
    op 9
    bytes 0xFF 0x3D 0x00
    print #70000L
    print #-0.0
    print mid(s:name$, #2, #3)
    print twice(#3.5)
    print k9:5
    print {ts3 = add s:name$, #"x"} {ti4 = op77.m5 i:a, #2} ti4
    jmp 60000
sub1:
    return
.proc show(int a, string[] list)
.local int tmp
    print fi:a
    endproc
.func twice real(real v)
    let {tr0 = mul fr:v, #2.0} tr0, fr:result
    endfn
.proc raw(fi:0, k70:2) ints=9 lead=0x0102030405 gap=7
.fnentry raw 0x12345678
.fnentry 0x00010005 0
.iconst "    12345 "
.rconst " 2.500000e+00"
.sconst "zz"
.field reserved 5
.field reserved17 0x00020000
.field data_start 3
.tail 0x01 0x02
)";

TEST(Lister, EveryProgramOfTheRepositoryRoundTrips) {
    namespace fs = std::filesystem;
    // Counted so that the test fails, and does not pass on nothing, when neither folder holds a
    // .vas program.
    size_t programs = 0;
    for (const char* folder : {"tests/programs", "examples"}) {
        const fs::path root = fs::path(VEX_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".vas") continue;
            ++programs;
            const std::string source = read_file(entry.path().string());
            std::vector<vexasm::Diagnostic> diagnostics;
            vexasm::AssembleOptions options;
            options.file_name = entry.path().string();
            options.image_only = true;
            const std::string image = vexasm::assemble(source, options, diagnostics);
            for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
            // A source with errors has already been reported above and has no image to list.
            if (diagnostics.empty()) expect_round_trip(image, entry.path().string());
        }
    }
    EXPECT_GT(programs, 0u);
}

TEST(Lister, RichProgramRoundTripsAndReadsWell) {
    const std::string image = image_of(kRichProgram);
    expect_round_trip(image, "rich program");
    const std::string listing = list_image_bytes(image);
    // The listing shows indexes in place of the source's names: k, the second int, is i:2, and
    // twice, the first function, is fn:80. Labels in the code become names that begin with L,
    // while 60000 lies outside the code and stays a number. The ints=2 of show are a and tmp.
    for (const char* line : {".name \"RICH\\x01\"", ".shared int 2 real 1", ".vars int 4 long 1 real 1 string 1 array 2",
                             "    for #1, #3, #1, i:2, L", "    data \"1,2,3\"", "    print mid(s:1, #2, #3)",
                             "    print fn:80(#3.5)", "    jmp 60000", "{ti1 = lt tr0, #10.0}", "{tr0 = mul r:1, #2.5}",
                             ".proc L", "(fi:0, fas:0) ints=2 arrays=1", "    bytes 0x09", ".field data_start 3",
                             ".field reserved17 0x00020000", ".fnentry 0x00010005 0", ".tail 0x01 0x02"}) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
}

// The listing is exact for damaged images too: single bytes changed anywhere,
// or the image cut at any point.
TEST(Lister, DamagedImagesStillRoundTrip) {
    const std::string image = image_of(kRichProgram);
    // The seed is fixed, so a round number names the same damaged image in each run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 1500; ++round) {
        std::string damaged = image;
        // One to three bytes are overwritten. Positions can repeat and a new byte can equal the
        // old one, so some rounds do less damage.
        const int changes = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < changes; ++i) damaged[rng() % damaged.size()] = static_cast<char>(rng());
        expect_round_trip(damaged, "round " + std::to_string(round));
        // A failure prints a full listing, so the loop stops at the first one.
        if (HasFatalFailure()) return;
    }
    // The cuts run from the empty image to one byte short of the whole, so they fall inside the
    // header as well as the code and tables.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        expect_round_trip(image.substr(0, cut), "cut at " + std::to_string(cut));
        if (HasFatalFailure()) return;
    }
}

TEST(Lister, AnyInputGivesAListing) {
    std::mt19937 rng(99);
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string program = vexasm::assemble(kRichProgram, {}, diagnostics);
    ASSERT_TRUE(diagnostics.empty());
    // The sizes surround kImageOffset: one byte less has no room for an image, the exact size
    // leaves an image of zero bytes, and 3 more leaves just the start of a header.
    for (size_t size : {size_t{0}, size_t{1}, size_t{100}, kImageOffset - 1, kImageOffset, kImageOffset + 3,
                        kImageOffset + 5000, size_t{70000}}) {
        std::string noise(size, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        EXPECT_FALSE(list_bytes(noise).empty());
        std::string zeros(size, '\0');
        EXPECT_FALSE(list_bytes(zeros).empty());
    }
    EXPECT_NE(list_bytes(std::string(100, 'x')).find("too short"), std::string::npos);
    // A launcher that is not ours is named as such; the image is still listed.
    std::string foreign = program;
    // One flipped bit at byte 100 alters the launcher and leaves the image as it was.
    foreign[100] ^= 1;
    const std::string listing = list_bytes(foreign);
    EXPECT_NE(listing.find("not written by vexasm"), std::string::npos);
    EXPECT_NE(listing.find("data \"1,2,3\""), std::string::npos);
}

TEST(Lister, CodeThatDoesNotParseBecomesBytes) {
    struct Case {
        const char* code;
        const char* shown;
    };
    // 0xC8 is the opcode of print and 0xFF opens its expression. The text "    bytes 0xC8" also
    // matches the start of a longer line, so those two cases fix only where the raw bytes begin.
    const Case cases[] = {
        {"    bytes 0xC8 0xFF 0x2A", "    bytes 0xC8 0xFF 0x2A"},           // block cut short
        {"    bytes 0xC8 0xFF 0xFE 0xFD 0x00 0x50", "    bytes 0xC8"},        // user function 80 without an entry
        {"    bytes 0xC8 0xFF 0xFE 0xFD 0x00 0x02", "    bytes 0xC8"},        // 2 is not a function code
        {"    bytes 0xDF 0x31 0x2C 0x32", "    bytes 0xDF 0x31 0x2C 0x32"},  // DATA without its zero byte
        {"    bytes 0x09 0x40 0xFC", "    bytes 0x09 0x40 0xFC"},           // not statements
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string image = image_of(std::string(c.code) + "\n");
        const std::string listing = list_image_bytes(image);
        EXPECT_NE(listing.find(c.shown), std::string::npos) << listing;
        expect_round_trip(image, c.code);
    }
}

// Subscripts nested far deeper than any compiler writes: no stack overflow,
// the bytes are shown raw.
TEST(Lister, DeepNestingIsShownRaw) {
    // A print of int array 0 with one subscript, which is again int array 0 with one subscript,
    // and so on for 5000 levels down to an int constant.
    std::string code = "\xC8\xFF\xFE";
    // The length is passed because the literal holds zero bytes and would otherwise end after the
    // 07.
    for (int i = 0; i < 5000; ++i) code += std::string("\x07\x00\x00\x01", 4);
    code += std::string("\x08\x00\x00", 3);
    // Gives the innermost operand, int constant 0, an entry to refer to, so that only the depth is
    // unusual.
    std::string source = ".iconst 0\n";
    for (size_t i = 0; i < code.size(); i += 64) {
        source += "    bytes";
        // The uint8_t cast keeps bytes above 127 positive: 0xC8 is written as 200, not -56.
        for (size_t k = i; k < code.size() && k < i + 64; ++k) source += " " + std::to_string(uint8_t(code[k]));
        source += "\n";
    }
    const std::string image = image_of(source);
    const std::string listing = list_image_bytes(image);
    EXPECT_NE(listing.find("    bytes 0xC8 0xFF 0xFE 0x07"), std::string::npos);
    expect_round_trip(image, "deep nesting");
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(Lister, OneStatementAtATimeForTraces) {
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string file = vexasm::assemble(".int k\n    let #3, i:k\ntop:\n    jmp top\n    bytes 0x09\n", {}, diagnostics);
    ASSERT_TRUE(diagnostics.empty());
    auto text = disasm::make_statement_text(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    // Stops on null, since the next lines dereference the result.
    ASSERT_TRUE(text);
    // Offsets count from the start of the code, not of the file. The let takes 11 bytes and the
    // jmp 5, so statements start at 0, 11 and 16, and the code ends at 17.
    EXPECT_EQ(disasm::statement_text(*text, 0), "let #3, i:1");
    EXPECT_EQ(disasm::statement_text(*text, 11), "jmp 11");
    EXPECT_EQ(disasm::statement_text(*text, 16), "bytes 0x09");
    EXPECT_EQ(disasm::statement_text(*text, 17), "end    ; past the code");
    // 100 bytes are too few to reach an image, which gives a null result and no text object.
    EXPECT_FALSE(disasm::make_statement_text(reinterpret_cast<const uint8_t*>(file.data()), 100));
}

}  // namespace
}  // namespace vex::test

namespace vex::test {
namespace {

TEST(Lister, RunvexListPrintsTheSameListing) {
    const std::string dir = make_temp_dir();
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string file = vexasm::assemble(kRichProgram, {}, diagnostics);
    ASSERT_TRUE(diagnostics.empty());
    write_file(dir + "/RICH.EXE", file);
    const auto listed = run_process(std::string(VEX_RUNVEX) + " --list " + shell_quote(dir + "/RICH.EXE"));
    EXPECT_EQ(listed.exit_status, 0) << listed.err;
    // Standard output must hold the listing and nothing else, since the next line assembles it as
    // it stands.
    EXPECT_EQ(listed.out, list_bytes(file));
    // With default options the assembler adds its launcher, so the listing brings back the whole
    // file and not just the image.
    EXPECT_EQ(vexasm::assemble(listed.out, {}, diagnostics), file);
}

}  // namespace
}  // namespace vex::test
