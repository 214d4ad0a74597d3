// The bitmap header and palette functions on files ImageMagick writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "functions/program_run.h"
#include "runtime/functions/bitmap_info.h"

namespace vex::test {
namespace {

struct Peer {
    int width = 0, height = 0;
    std::vector<int32_t> pixels;  // 0xBBGGRR, row by row from the top
};

// What ImageMagick says is in the file: its size and every pixel's colour.
Peer peer_view(const std::string& file) {
    Peer p;
    const ProcessResult size = run_process("identify -format '%w %h' " + shell_quote(file));
    EXPECT_EQ(size.exit_status, 0) << size.err;
    std::istringstream(size.out) >> p.width >> p.height;
    const ProcessResult txt = run_process("convert " + shell_quote(file) + " txt:-");
    std::istringstream lines(txt.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t hash = line.find('#');
        if (line.empty() || line[0] == '#' || hash == std::string::npos) continue;
        const unsigned rgb = static_cast<unsigned>(std::stoul(line.substr(hash + 1, 6), nullptr, 16));
        p.pixels.push_back(static_cast<int32_t>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16));
    }
    EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height) << txt.out.substr(0, 200);
    return p;
}

struct Fixture {
    const char* name;
    const char* make;  // the convert arguments before the output name
    int bits, palette_entries;
};

const Fixture kFixtures[] = {
    {"B1.BMP", "-size 9x5 xc:black -fill white -draw 'point 1,1' -type bilevel", 1, 2},
    {"B4.BMP", "-size 320x240 xc:'#102030' -fill '#405060' -draw 'rectangle 3,3 40,40' -fill '#708090' "
               "-draw 'point 300,200' -type palette", 4, 16},
    {"B8.BMP", "-size 3x40 gradient:'#000000-#ff0000' -type palette", 8, 256},
    {"B24.BMP", "-size 7x4 xc:'#112233' -fill '#445566' -draw 'point 0,3' -type truecolor", 24, 1},
};

TEST(BitmapFunctions, HeadersAndPalettesOfImageMagickFiles) {
    const std::string dir = make_temp_dir();
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = dir + "/" + f.name;
        const ProcessResult made = run_process(std::string("convert ") + f.make + " -compress none BMP3:" + shell_quote(path));
        ASSERT_EQ(made.exit_status, 0) << "ImageMagick (scripts/install-deps.sh installs it): " << made.err;
        const Peer peer = peer_view(path);

        ProgramRun run(program_source("bitmap.vas"), std::string(f.name), dir);
        ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;

        const std::vector<int32_t> h = run.longs(0, 11);
        EXPECT_EQ(h[0], 40);  // information header size
        EXPECT_EQ(h[1], peer.width);
        EXPECT_EQ(h[2], peer.height);
        EXPECT_EQ(h[3], 1);   // planes
        EXPECT_EQ(h[4], f.bits);
        EXPECT_EQ(h[5], 0);   // no compression
        const int stride = (peer.width * f.bits + 31) / 32 * 4;
        EXPECT_EQ(h[6], stride * peer.height);  // image size
        if (f.bits == 4) {
            EXPECT_EQ(h[6], 38400);
        }

        const std::vector<int32_t> pal = run.longs(1, 256);
        if (f.bits == 24) {
            // No colour table: the one element is the first pixel of the
            // file's first (bottom) row.
            EXPECT_EQ(pal[0], peer.pixels[static_cast<size_t>(peer.width) * (peer.height - 1)]);
            EXPECT_EQ(pal[1], 0);
        } else {
            const std::set<int32_t> table(pal.begin(), pal.begin() + f.palette_entries);
            for (int32_t colour : std::set<int32_t>(peer.pixels.begin(), peer.pixels.end())) {
                EXPECT_TRUE(table.count(colour)) << std::hex << colour;
            }
            if (f.palette_entries < 256) {  // nothing past the count
                EXPECT_EQ(pal[f.palette_entries], 0);
            }
        }

        // The array of four takes the first four entries; the one after it is untouched.
        const std::vector<int32_t> shortened = run.longs(2, 4);
        for (int i = 0; i < std::min(4, f.palette_entries); ++i) EXPECT_EQ(shortened[i], pal[i]);
        EXPECT_EQ(run.longs(3, 4), std::vector<int32_t>(4, 77));
        // Written from element 5 of 8: three entries at most.
        const std::vector<int32_t> middle = run.longs(4, 8);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(middle[i], 0);
        for (int i = 5; i < 8 && i - 5 < f.palette_entries; ++i) EXPECT_EQ(middle[i], pal[i - 5]);
    }
}

TEST(BitmapFunctions, ErrorsLeaveTheArrayAlone) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/NOTBMP.TXT", "MB this is not a bitmap at all, but long enough for both headers......");
    const ProcessResult made =
        run_process("convert -size 4x3 xc:'#102030' BMP2:" + shell_quote(dir + "/OS2.BMP"));  // 12-byte header
    ASSERT_EQ(made.exit_status, 0) << made.err;

    ProgramRun run(program_source("bitmap_errors.vas"), std::string("notbmp.txt"), dir);
    ASSERT_EQ(run.result.exit_status, 0) << run.stdio->output;
    EXPECT_EQ(run.real(1), 1038);  // missing file
    EXPECT_EQ(run.real(2), 1039);  // no BM signature
    EXPECT_EQ(run.real(3), 1038);  // an integer array element
    EXPECT_EQ(run.real(4), 1038);  // the palette needs a 40-byte header
    EXPECT_EQ(run.real(5), 0);     // the header function takes any header
    const std::vector<int32_t> t = run.longs(0, 3);
    EXPECT_EQ(t[0], -1);           // the failed calls wrote nothing
    EXPECT_EQ(t[1], 12);           // header size of the last call
    EXPECT_EQ(t[2], 4 | 3 << 16);  // read as the long at offset 18: the 16-bit width and height
}

TEST(BitmapParse, ShortFilesAndPaletteCounts) {
    using namespace functions;
    const uint8_t tiny[] = {'B', 'M'};
    const BitmapInfo info = parse_bitmap_info(tiny, sizeof tiny);
    EXPECT_TRUE(info.signature_ok);
    EXPECT_EQ(info.header, BitmapHeaderFields{});
    EXPECT_EQ(info.palette_entries, 2);
    const uint8_t wrong[] = {'B', 'N', 0};
    EXPECT_FALSE(parse_bitmap_info(wrong, sizeof wrong).signature_ok);
    EXPECT_FALSE(parse_bitmap_info(wrong, 0).signature_ok);

    const struct { int32_t planes, bits; int expected; } counts[] = {
        {1, 1, 2}, {1, 4, 16}, {4, 1, 16}, {1, 8, 256}, {8, 24, 256}, {1, 24, 1}, {1, 16, 1}, {1, 32, 1},
        {0, 0, 2}, {1, -1, 2},
    };
    for (const auto& c : counts) EXPECT_EQ(palette_entry_count(c.planes, c.bits), c.expected) << c.planes << " " << c.bits;
}

}  // namespace
}  // namespace vex::test
