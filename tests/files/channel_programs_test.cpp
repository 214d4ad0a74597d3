// File channels as programs use them, checked on the bytes on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/files_run.h"
#include "runtime/core/opcode_table.h"
#include "runtime/files/channels.h"
#include "runtime/files/text_readers.h"

namespace vex::test {
namespace {

// lines.vas: real 1 after; int 1 n; strings 1 line, 2 acc.
TEST(LineInput, FilesMadeByOtherTools) {
    const struct { const char* what; std::string bytes; const char* lines; int count; } cases[] = {
        {"CR LF with marker", "AB\r\nCD\r\n\x1a", "AB|CD|", 2},
        {"CR LF, no marker", "AB\r\nCD\r\n", "AB|CD|", 2},
        {"last line without break or marker keeps its last byte", "AB\r\nCD", "AB|CD|", 2},
        {"one-byte last line", "AB\r\nC", "AB|C|", 2},
        {"blank lines come back empty", "A\r\n\r\n\r\nB\r\n", "A|||B|", 4},
        {"LF-only text: LF stays inside the line", "AB\nCD\n", "AB\nCD|", 1},
        {"LF CR is no line break", "A\n\rB\r\n", "A\n\rB|", 1},
        {"marker inside the file ends the data", "AB\r\n\x1a" "CD\r\n", "AB|", 1},
        {"empty file", "", "", 0},
        {"marker only", "\x1a", "", 0},
        {"CR only", "A\rB\r", "A|B|", 2},
    };
    for (const auto& c : cases) {
        FilesRun r;
        r.put("in.txt", c.bytes);  // a host name in lower case
        r.run("lines.vas");
        ASSERT_EQ(r.result.exit_status, 0) << c.what << r.stdio->output << r.err;
        EXPECT_EQ(r.string(2), c.lines) << c.what;
        EXPECT_EQ(r.integer(1), c.count) << c.what;
        EXPECT_EQ(r.real(1), 1001) << c.what;  // one line input past the end
    }
}

TEST(LineInput, WithTextLinesAnyALoneLfEndsTheLine) {
    const struct {
        const char* what;
        std::string bytes;
        const char* lines;
        int count;
    } cases[] = {
        {"LF-only text", "AB\nCD\n", "AB|CD|", 2},
        {"blank LF lines come back empty", "A\n\nB\n", "A||B|", 3},
        {"CR LF stays one line end", "A\r\nB\r\n", "A|B|", 2},
        {"mixed ends", "A\r\nB\nC\rD", "A|B|C|D|", 4},
        {"LF CR are two line ends", "A\n\rB", "A||B|", 3},
    };
    for (const auto& c : cases) {
        FilesRun r;
        platform::DosOptions o;
        std::string problem;
        ASSERT_TRUE(platform::parse_dos_option("--text-lines=any", o, problem));
        ASSERT_TRUE(r.machine.dos.configure(o, problem)) << problem;
        r.put("IN.TXT", c.bytes);
        r.run("lines.vas");
        ASSERT_EQ(r.result.exit_status, 0) << c.what << r.err;
        EXPECT_EQ(r.string(2), c.lines) << c.what;
        EXPECT_EQ(r.integer(1), c.count) << c.what;
    }
}

TEST(LineInput, LongLinesComeInPiecesOf255) {
    FilesRun r;
    r.put("IN.TXT", std::string(300, 'x') + "\r\nyz\r\n");
    r.run("lines.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.string(2), std::string(255, 'x') + "|" + std::string(45, 'x') + "|yz|");
}

// Every line of a file through the line reader itself, as line input
// statements would read it up to the end flag; for texts longer than a
// string variable holds.
std::vector<std::string> read_all_lines(const std::string& bytes) {
    FilesRun r;
    r.put("IN.TXT", bytes);
    Runtime rt(r.machine);
    files::Channel& c = rt.files.channels[0];
    std::vector<std::string> read;
    if (r.machine.dos.open("IN.TXT", platform::kOpenRead | platform::kOpenBinary, 0x40, c.handle) !=
        platform::DosError::kNone) {
        ADD_FAILURE() << "open";
        return read;
    }
    c.mode = files::kModeInput;
    c.number = 1;
    uint32_t got = 0;  // as the open statement: the first byte, or the end flag
    if (r.machine.dos.files.read(c.handle, &c.lookahead, 1, got) != platform::DosError::kNone || got == 0 ||
        c.lookahead == 26) {
        c.end_flag = 1;
    }
    while (c.end_flag == 0 && read.size() <= bytes.size()) {
        StrBuf line;
        files::read_line(rt, c, line);
        read.emplace_back(line.view());
    }
    EXPECT_TRUE(close_all_channels(rt));
    return read;
}

// The handle reads ahead 4 KB at a time: line breaks split between two
// reads, a break ending a read, a file that ends with its last read.
TEST(LineInput, LineBreaksAtTheEdgesOfTheReadBlocks) {
    std::string bytes;
    std::vector<std::string> lines;
    auto add_line = [&](size_t len) {
        lines.emplace_back(len, static_cast<char>('a' + lines.size() % 26));
        bytes += lines.back() + "\r\n";
    };
    // Lines up to a CR at the given offset; each shorter than 255 bytes,
    // which would come back in two pieces.
    auto fill_to_cr_at = [&](size_t cr) {
        while (cr - bytes.size() > 250) add_line(200 + lines.size() % 40);
        add_line(cr - bytes.size());
    };
    fill_to_cr_at(4095);          // CR last of the first read, LF first of the next
    fill_to_cr_at(8190);          // CR LF the last two of the second read
    add_line(0);                  // an empty line at the start of the third read
    fill_to_cr_at(3 * 4096 - 2);  // the file ends with the end of the third read
    ASSERT_EQ(bytes.size(), 3u * 4096);
    EXPECT_EQ(read_all_lines(bytes), lines);
    EXPECT_EQ(read_all_lines(bytes + "\x1a"), lines);
}

// Lines of every length up to 40, so each kind of byte that stops a line
// falls on every place in a word of eight bytes; pieces of 255 around one.
TEST(LineInput, BytesThatEndOrStayInALineAtEveryPlace) {
    std::string bytes;
    std::vector<std::string> cr_lines, lf_inside;
    for (size_t len = 0; len <= 40; ++len) {
        cr_lines.emplace_back(len, static_cast<char>('A' + len % 26));
        bytes += cr_lines.back() + "\r\n";
    }
    EXPECT_EQ(read_all_lines(bytes), cr_lines);
    for (size_t at = 1; at <= 17; ++at) {
        const std::string line = std::string(at, 'p') + "\n" + std::string(9, 'q');  // LF only: part of the line
        EXPECT_EQ(read_all_lines(line + "\r\n"), std::vector<std::string>{line}) << at;
        // Byte 26 inside a line ends the data: the line stops before it.
        const std::string stopped(at, 'r');
        EXPECT_EQ(read_all_lines(stopped + "\x1a" + "more\r\n"), std::vector<std::string>{stopped}) << at;
    }
    // A piece of 255 bytes right before its line break takes the break with it.
    for (size_t len = 253; len <= 258; ++len) {
        std::vector<std::string> lines = {std::string(std::min<size_t>(len, 255), 'z')};
        if (len > 255) lines.emplace_back(len - 255, 'z');
        lines.emplace_back("end");
        EXPECT_EQ(read_all_lines(std::string(len, 'z') + "\r\nend\r\n"), lines) << len;
    }
}

// items.vas: reals 1 x, 2 after; int 1 k; strings 1 item, 2 acc.
TEST(ItemInput, NumbersStringsQuotesAndPieces) {
    const struct { const char* what; std::string bytes; float x; int k; const char* items; } cases[] = {
        {"blanks after a separator are skipped", "12, 34\r\n hello ,world\r\n\x1a", 12, 34, "hello|world|"},
        {"quotes are dropped, their comma separates", "1.5e1 -7\r\n\"a,b\"\r\n", 15, -7, "a|b|"},
        {"text that is no number gives 0", "abc,9.9\r\nlast", 0, 9, "last|"},
        {"empty items between commas are skipped", "1,2,,,x,,y", 1, 2, "x|y|"},
        {"LF-only lines", "3\n4\nz\n", 3, 4, "z|"},
    };
    for (const auto& c : cases) {
        FilesRun r;
        r.put("ITEMS.TXT", c.bytes);
        r.run("items.vas");
        ASSERT_EQ(r.result.exit_status, 0) << c.what << r.err;
        EXPECT_EQ(r.real(1), c.x) << c.what;
        EXPECT_EQ(r.integer(1), c.k) << c.what;
        EXPECT_EQ(r.string(2), c.items) << c.what;
        EXPECT_EQ(r.real(2), 1001) << c.what;
    }
    {
        FilesRun first;
        first.put("ITEMS.TXT", " hello \r\n");  // a leading blank is kept, a trailing one removed
        first.run("item_first.vas");
        EXPECT_EQ(first.string(1), " hello");
    }
    FilesRun r;
    r.put("ITEMS.TXT", "1,2," + std::string(600, 'q'));
    r.run("items.vas");
    EXPECT_EQ(r.string(2), std::string(256, 'q') + "|" + std::string(256, 'q') + "|" + std::string(88, 'q') + "|");
}

// records.vas: reals 1 e_third, 2 e_put_after_short, 3 e_zero, 4 e_nochannel,
// 5 eof_short, 6 eof_good, 7 loc_after; strings 1 a, 2 b.
TEST(RandomChannel, FieldsRecordsAndTheirErrors) {
    FilesRun r;
    r.run("records.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.real(1), 1019);
    EXPECT_EQ(r.real(2), 1001);
    EXPECT_EQ(r.real(3), 1020);
    EXPECT_EQ(r.real(4), 1002);
    EXPECT_EQ(r.real(5), -1);
    EXPECT_EQ(r.real(6), 0);
    EXPECT_EQ(r.real(7), 60);
    EXPECT_EQ(r.string(1), "0123456789ABCDEF");
    EXPECT_EQ(r.string(2), "xyz" + std::string(17, ' '));
    const std::string record2 = "abc       xyz" + std::string(17, ' ');
    const std::string record3 = "0123456789xyz" + std::string(17, ' ');
    EXPECT_EQ(r.get("REC.DAT"), std::string(30, '\0') + record2 + record3);  // no end marker on random files
}

// binary.vas: reals 1 eof_mid, 2 eof_end, 3 loc_end, 4 e_input; strings 1 got, 2 tail.
TEST(BinaryChannel, BytesAtPositions) {
    FilesRun r;
    r.run("binary.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.get("BIN.DAT"), "HExyO");
    EXPECT_EQ(r.string(1), "Exy");
    EXPECT_EQ(r.real(1), 0);
    EXPECT_EQ(r.string(2), "yO");
    EXPECT_EQ(r.real(2), -1);
    EXPECT_EQ(r.real(3), 5);
    EXPECT_EQ(r.real(4), 1010);
}

// open_errors.vas: reals 1..7 as declared.
TEST(OpenStatement, ErrorsAndSlots) {
    FilesRun r;
    mkdir(r.path("SubDir").c_str(), 0777);
    r.run("open_errors.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    const float expected[] = {1007, 1007, 1008, 1000, 1052, 1052, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(r.real(static_cast<uint16_t>(i + 1)), expected[i]) << i + 1;
    EXPECT_EQ(r.get("A.TXT"), "\x1a");  // an output file closed with nothing written holds the marker
}

// read_only.vas: reals 1..5 the errors of output, append, random, binary, input.
TEST(OpenStatement, ReadOnlyFileRefusesEveryWritingModeWhoeverRuns) {
    FilesRun r;
    r.put("RO.TXT", "keep");
    ASSERT_EQ(chmod(r.path("RO.TXT").c_str(), 0444), 0);
    r.run("read_only.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    const float expected[] = {1052, 1052, 1052, 1052, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.real(static_cast<uint16_t>(i + 1)), expected[i]) << i + 1;
    EXPECT_EQ(r.get("RO.TXT"), "keep");  // not truncated, not appended to, not marked
}

TEST(OutputChannel, EveryByteOnDiskThenOneMarker) {
    FilesRun r;
    r.run("append.vas");  // creates OUT.TXT: just the marker
    ASSERT_EQ(r.get("OUT.TXT"), "\x1a");
    // The channel byte output the print statements use, on an output channel.
    Runtime rt(r.machine);
    int handle = -1;
    ASSERT_EQ(r.machine.dos.open("OUT.TXT", platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate |
                                                platform::kOpenText, 0x40, handle),
              platform::DosError::kNone);
    files::Channel& c = rt.files.channels[0];
    c.handle = handle;
    c.mode = files::kModeOutput;
    c.number = 1;
    for (char ch : std::string("one\ntwo\n")) files::channel_byte_output(rt, c, static_cast<uint8_t>(ch));
    EXPECT_TRUE(close_all_channels(rt));
    EXPECT_EQ(r.get("OUT.TXT"), "one\r\ntwo\r\n\x1a");
    r.run("append.vas");  // the marker is replaced, not doubled
    EXPECT_EQ(r.get("OUT.TXT"), "one\r\ntwo\r\n\x1a");
    r.put("OTHER.TXT", "made elsewhere");
    r.put("OUT.TXT", "no marker");
    r.run("append.vas");  // a last byte that is data is kept
    EXPECT_EQ(r.get("OUT.TXT"), "no marker\x1a");
}

TEST(OutputChannel, PrintAndWriteStatementsOnDisk) {
    if (!opcode_info(232).handler || !opcode_info(250).handler) GTEST_SKIP() << "channel print statements not built";
    FilesRun r;
    r.run("output.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.get("OUT.TXT"), "one\r\ntwo 12 \r\n\"a\"b\",3.5\r\nthree\r\n\x1a");
    EXPECT_EQ(r.get("END.TXT"), "left open\x1a");
}

}  // namespace
}  // namespace vex::test
