// The image-save and image-load statements as programs: pictures saved and
// loaded back, read by ImageMagick and Pillow, files those two write loaded
// pixel for pixel, and the errors a damaged file gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_run.h"

namespace vex::test {
namespace {

namespace lib = platform::graphics;

// Drive C: is `dir` for the run.
std::function<void(platform::Machine&)> on_drive(const std::string& dir) {
    return [dir](platform::Machine& m) {
        platform::DosOptions options;
        options.drive_dirs[2] = dir;
        std::string problem;
        EXPECT_TRUE(m.dos.configure(options, problem)) << problem;
        m.dos.change_directory("C:\\");
        m.dos.select_disk(2);
    };
}

// Mode 12 and a picture of all 16 colours: filled boxes, lines across them.
std::string picture(int mode = 12) {
    std::string s = "    screen #" + std::to_string(mode) + ", #0, #0, #0\n";
    for (int c = 0; c < 16; ++c) {
        const int x = 10 + 13 * c;
        s += "    line 0, #" + std::to_string(x) + ", #20, 0, #" + std::to_string(x + 11) + ", #" +
             std::to_string(40 + 3 * c) + ", #" + std::to_string(c) + ", 2, #0\n";
        s += "    line 0, #" + std::to_string(5 + 7 * c) + ", #15, 0, #" + std::to_string(230 - 5 * c) + ", #95, #" +
             std::to_string(15 - c) + ", 0, #0\n";
    }
    return s;
}

// Saves the rectangle 5,15 of 231 x 81 pixels (an odd width) as A.BMP
// uncompressed and as B.BMP in RLE4.
const char* const kSaveBoth =
    "    saveimage #0, #\"A.BMP\", #5, #15, #231, #81, #0, #0\n"
    "    saveimage #0, #\"B.BMP\", #5, #15, #231, #81, #1, #0\n";

struct Rgb {
    std::vector<uint32_t> pixels;  // 0xRRGGBB from the top row
    int width = 0, height = 0;
};

// What the screen shows of a rectangle, in the colours of the palette table.
Rgb screen_colours(ConsoleRun& run, int x0, int y0, int w, int h) {
    Rgb out{{}, w, h};
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* e = &run.rt.palette_table[4 * static_cast<size_t>(run.machine.graphics.get_pixel(x, y))];
            out.pixels.push_back(uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0]);
        }
    }
    return out;
}

// What ImageMagick makes of `file` after the operations `ops`.
Rgb magick_view(const std::string& file, const std::string& ops = {}) {
    Rgb p;
    const ProcessResult txt = run_process("convert " + shell_quote(file) + " " + ops + " -depth 8 txt:-");
    EXPECT_EQ(txt.exit_status, 0) << "ImageMagick (scripts/install-deps.sh installs it): " << txt.err;
    std::istringstream lines(txt.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("# ImageMagick pixel enumeration: ", 0) == 0) {
            std::sscanf(line.c_str() + 33, "%d,%d", &p.width, &p.height);
            continue;
        }
        const size_t hash = line.find('#');
        if (hash == std::string::npos) continue;
        p.pixels.push_back(static_cast<uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
    }
    return p;
}

// The Python with Pillow: Debian's, or the first python3 on the path.
std::string pillow_python() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (run_process(std::string(python) + " -c 'import PIL' 2>/dev/null").exit_status == 0) return python;
    }
    ADD_FAILURE() << "Pillow is missing (scripts/install-deps.sh installs python3-pil)";
    return "python3";
}

Rgb pillow_view(const std::string& file) {
    Rgb p;
    const ProcessResult r = run_process(pillow_python() +
                                        " -c 'import sys; from PIL import Image\n"
                                        "im = Image.open(sys.argv[1]).convert(\"RGB\")\n"
                                        "print(im.width, im.height)\n"
                                        "print(\" \".join(\"%02X%02X%02X\" % im.getpixel((x, y)) for y in "
                                        "range(im.height) for x in range(im.width)))' " +
                                        shell_quote(file));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::istringstream in(r.out);
    in >> p.width >> p.height;
    std::string hex;
    while (in >> hex) p.pixels.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    return p;
}

void expect_same(const Rgb& got, const Rgb& want, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    ASSERT_EQ(got.pixels.size(), want.pixels.size()) << what;
    int wrong = 0;
    for (size_t i = 0; i < got.pixels.size() && wrong < 5; ++i) {
        if (got.pixels[i] != want.pixels[i]) {
            ++wrong;
            ADD_FAILURE() << what << ": pixel " << i % got.width << "," << i / got.width << " is " << std::hex
                          << got.pixels[i] << ", expected " << want.pixels[i];
        }
    }
}

TEST(ImageFiles, SavedRectanglesLoadBackInPlace) {
    const std::string dir = make_temp_dir();
    // Every graphics mode: the cell modes and pixel mode, whatever their palettes.
    for (int mode : {2, 8, 9, 12, 1000}) {
        ConsoleRun drawn(picture(mode) + "    end\n");
        ASSERT_EQ(drawn.result.error_code, 0) << drawn.err;
        for (const char* file : {"A.BMP", "B.BMP"}) {
            SCOPED_TRACE(std::string(file) + " in mode " + std::to_string(mode));
            ConsoleRun run(picture(mode) + kSaveBoth + "    cls\n    loadimage #\"" + file +
                               "\", #0, #5, #15, #0, #0, #231, #81, #0, #1, #1\n    end\n",
                           {}, on_drive(dir));
            ASSERT_EQ(run.result.error_code, 0) << run.err;
            for (int y = 0; y < run.rt.console.display.screen_height; y += 1) {
                for (int x = 0; x < 640; ++x) {
                    const bool inside = x >= 5 && x < 236 && y >= 15 && y < 96;
                    ASSERT_EQ(run.machine.graphics.get_pixel(x, y), inside ? drawn.machine.graphics.get_pixel(x, y) : 0)
                        << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(read_file(dir + "/A.BMP").size(), 118u + 81 * 116);
    // Two palette entries alike: the higher colour comes back as the lower.
    ConsoleRun drawn(picture() + "    end\n");
    ConsoleRun alike(picture() + "    palette #9, #12582912L\n" + kSaveBoth +
                         "    cls\n    loadimage #\"B.BMP\", #0, #5, #15, #0, #0, #231, #81, #0, #1, #1\n    end\n",
                     {}, on_drive(dir));
    ASSERT_EQ(alike.result.error_code, 0) << alike.err;
    int nines = 0;
    for (int x = 10 + 13 * 9; x < 10 + 13 * 9 + 12; ++x) nines += drawn.machine.graphics.get_pixel(x, 25) == 9;
    EXPECT_EQ(nines, 12);
    for (int x = 10 + 13 * 9; x < 10 + 13 * 9 + 12; ++x) EXPECT_EQ(alike.machine.graphics.get_pixel(x, 25), 1) << x;
}

TEST(ImageFiles, ImageMagickAndPillowReadWhatIsSaved) {
    const std::string dir = make_temp_dir();
    // C.BMP: boxes only, whose RLE4 rows hold encoded runs alone.
    std::string boxes = "    screen #12, #0, #0, #0\n";
    for (int c = 0; c < 16; ++c) {
        boxes += "    line 0, #" + std::to_string(3 * c * c) + ", #" + std::to_string(2 * c) + ", 0, #" +
                 std::to_string(3 * c * c + 2 + c) + ", #" + std::to_string(30 - c) + ", #" + std::to_string(c) +
                 ", 2, #0\n";
    }
    ConsoleRun run(picture() + kSaveBoth + "    end\n", {}, on_drive(dir));
    ConsoleRun boxed(boxes + "    saveimage #0, #\"C.BMP\", #0, #0, #777, #40, #1, #0\n    end\n", {}, on_drive(dir));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    ASSERT_EQ(boxed.result.error_code, 0) << boxed.err;
    const Rgb shown = screen_colours(run, 5, 15, 231, 81);
    for (const char* file : {"A.BMP", "B.BMP"}) {
        expect_same(magick_view(dir + "/" + file), shown, std::string("ImageMagick reading ") + file);
    }
    expect_same(magick_view(dir + "/C.BMP"), screen_colours(boxed, 0, 0, 777, 40), "ImageMagick reading C.BMP");
    // Pillow (9.4) reads an RLE4 absolute run of an odd number of pixels one
    // byte short, so it is given the uncompressed file and the RLE4 file
    // without absolute runs.
    expect_same(pillow_view(dir + "/A.BMP"), shown, "Pillow reading A.BMP");
    expect_same(pillow_view(dir + "/C.BMP"), screen_colours(boxed, 0, 0, 777, 40), "Pillow reading C.BMP");
}

TEST(ImageFiles, FilesOfEveryKindTheyWriteLoadPixelForPixel) {
    const std::string dir = make_temp_dir();
    // Pictures in colours of the palette table of mode 12, so that matching finds each exactly.
    const std::string sixteen =
        "-size 45x27 +antialias xc:'#0000C0' -fill '#FF0000' -draw 'rectangle 3,2 20,14' -fill '#00FF00' "
        "-draw 'line 0,26 44,0' -fill '#FFFFFF' -draw 'point 44,26' -fill '#C0C000' "
        "-draw 'circle 30,18 34,18'";
    const struct {
        const char* file;
        std::string make;  // shell command writing the file
    } kinds[] = {
        {"M1.BMP",
         "convert -size 37x9 +antialias xc:black -fill white -draw 'line 0,0 36,8' -type bilevel -compress none BMP3:"},
        {"M4.BMP", "convert " + sixteen + " -type palette -colors 16 -compress none BMP3:"},
        {"M8.BMP", "convert " + sixteen + " -type palette -define bmp:format=bmp3 -compress none BMP3:"},
        {"M8R.BMP", "convert " + sixteen + " -type palette -compress RLE BMP3:"},
        {"P1.BMP", pillow_python() +
                       " -c 'import sys; from PIL import Image, ImageDraw\n"
                       "im = Image.new(\"1\", (19, 11))\nImageDraw.Draw(im).line((0, 10, 18, 0), fill=1)\n"
                       "im.save(sys.argv[1])' "},
        {"P8.BMP", pillow_python() +
                       " -c 'import sys; from PIL import Image, ImageDraw\n"
                       "im = Image.new(\"RGB\", (33, 14), (0, 0, 192))\nd = ImageDraw.Draw(im)\n"
                       "d.rectangle((4, 3, 15, 9), fill=(96, 96, 96))\nd.point((32, 13), fill=(255, 255, 0))\n"
                       "im.quantize(16).save(sys.argv[1])' "},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.file);
        const std::string path = dir + "/" + k.file;
        const ProcessResult made = run_process(k.make + shell_quote(path));
        ASSERT_EQ(made.exit_status, 0) << made.err;
        const std::string header = read_file(path).substr(0, 54);
        ASSERT_EQ(header.size(), 54u);
        const Rgb peer = magick_view(path);
        const Rgb pillow = pillow_view(path);
        expect_same(pillow, peer, "the two peers agree");
        ConsoleRun run("    screen #12, #0, #0, #0\n    loadimage #\"" + std::string(k.file) +
                           "\", #0, #7, #3, #0, #0, #500, #400, #0, #1, #1\n    end\n",
                       {}, on_drive(dir));
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        expect_same(screen_colours(run, 7, 3, peer.width, peer.height), peer, "loaded");
        EXPECT_EQ(run.machine.graphics.get_pixel(7 + peer.width, 3), 0) << "nothing right of the picture";
    }
}

// ImageMagick's sampling with the offset at the end of each cell takes
// the last pixel of every group, as the reduction does; with the part cut
// so that its bottom row is the bitmap's, the rows kept are the same too.
TEST(ImageFiles, ScaledPartsAgreeWithImageMagickSampling) {
    const std::string dir = make_temp_dir();
    const ProcessResult made = run_process(
        "convert -size 45x27 +antialias xc:'#0000C0' -fill '#FF0000' -draw 'rectangle 3,2 20,14' -fill '#00FF00' "
        "-draw 'line 0,26 44,0' -fill '#FFFF00' -draw 'line 0,0 44,26' -fill '#C0C000' -draw 'circle 30,18 34,18' "
        "-fill '#FFFFFF' -draw 'point 44,26' -type palette -colors 16 -compress none BMP3:" +
        shell_quote(dir + "/S.BMP"));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const struct {
        int sx, sy, w, h, hs, vs;
        const char* ops;  // the same part and scale for ImageMagick
    } cases[] = {
        {4, 3, 20, 15, 1, 1, "-crop 20x15+4+3"},
        {4, 3, 20, 15, 3, 2, "-crop 20x15+4+3 +repage -sample 300%x200%"},
        {0, 0, 45, 27, -3, -3, "-sample 15x9!"},
        {5, 0, 30, 27, -2, 3, "-crop 30x27+5+0 +repage -sample 15x81!"},
        // W = 100 is cut to the 35 columns right of SX; 27 rows halved keep
        // the rows 2, 4, ... 26 from the top.
        {10, 0, 100, 27, -4, -2, "-crop 32x26+10+1 +repage -sample 8x13!"},
        {0, 0, 45, 27, 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ops);
        const Rgb peer = magick_view(dir + "/S.BMP", std::string("-define sample:offset=99 ") + c.ops + " +repage");
        ConsoleRun run("    screen #12, #0, #0, #0\n    loadimage #\"S.BMP\", #0, #7, #3, #" + std::to_string(c.sx) +
                           ", #" + std::to_string(c.sy) + ", #" + std::to_string(c.w) + ", #" + std::to_string(c.h) +
                           ", #0, #" + std::to_string(c.hs) + ", #" + std::to_string(c.vs) + "\n    end\n",
                       {}, on_drive(dir));
        ASSERT_EQ(run.result.error_code, 0) << run.err;
        expect_same(screen_colours(run, 7, 3, peer.width, peer.height), peer, "loaded");
        EXPECT_EQ(run.machine.graphics.get_pixel(7 + peer.width, 3 + peer.height / 2), 0) << "nothing right of it";
        EXPECT_EQ(run.machine.graphics.get_pixel(7 + peer.width / 2, 3 + peer.height), 0) << "nothing below it";
    }
}

// Neither peer writes RLE4, so the file is made here: runs of two different
// nibbles, absolute runs of odd and even length, a row that is one run of
// the full width and one run past it.
TEST(ImageFiles, Rle4FilesLoadAsImageMagickReadsThem) {
    const std::string dir = make_temp_dir();
    // The colours of mode 12's palette table, blue, green, red, 0.
    const uint32_t rgb[16] = {0x000000, 0x0000C0, 0x00C000, 0x00C0C0, 0xC00000, 0xC000C0, 0xC0C000, 0xC0C0C0,
                              0x606060, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    std::string table;
    for (uint32_t c : rgb) table += {char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16), '\0'};
    const std::string rows = std::string("\x05\x3A\x00\x05\x12\x34\x50\x00\x03\xFF\x00\x00", 12) +  // 5 + 5 + 3
                             std::string("\x00\x04\x9B\xCD\x04\xE1\x05\x77\x00\x00", 10) +          // 4 + 4 + 5
                             std::string("\x0F\x8F\x00\x00", 4) +                                   // 15 alternating
                             std::string("\x00\x0D\x01\x23\x45\x67\x89\xAB\xC0\x00\x00\x00", 12) +  // 13 absolute
                             std::string("\x02\x44\x00\x03\x56\x70\x08\x9C\x00\x00\x00\x01", 12);   // 2 + 3 + 8
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string file = "BM" + le32(118 + static_cast<uint32_t>(rows.size())) + le32(0) + le32(118) + le32(40) +
                       le32(13) + le32(5) + std::string("\x01\x00\x04\x00", 4) + le32(2) +
                       le32(static_cast<uint32_t>(rows.size()) - 2) + le32(0) + le32(0) + le32(0) + le32(0);
    file += table + rows;
    write_file(dir + "/R4.BMP", file);
    const Rgb peer = magick_view(dir + "/R4.BMP");
    ASSERT_EQ(peer.width, 13);
    ASSERT_EQ(peer.height, 5);
    EXPECT_EQ(peer.pixels[13 * 4 + 1], 0x00FF00u) << "the bottom row's second pixel, nibble A of 3A";
    ConsoleRun run(
        "    screen #12, #0, #0, #0\n    loadimage #\"R4.BMP\", #0, #7, #3, #0, #0, #500, #400, #0, #1, #1\n"
        "    end\n",
        {}, on_drive(dir));
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    expect_same(screen_colours(run, 7, 3, 13, 5), peer, "loaded");
    EXPECT_EQ(run.machine.graphics.get_pixel(7 + 13, 3), 0) << "the row past its width is cut";
}

TEST(ImageFiles, DamagedFilesGiveTheirErrors) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/NOTBMP.TXT", "MB not a bitmap");
    ASSERT_EQ(run_process("convert -size 4x3 xc:'#102030' BMP2:" + shell_quote(dir + "/OS2.BMP")).exit_status, 0);
    ASSERT_EQ(
        run_process("convert -size 40x30 +antialias xc:'#0000C0' -fill '#FF0000' -draw 'line 0,0 39,29' -type palette "
                    "-compress RLE BMP3:" +
                    shell_quote(dir + "/RLE.BMP"))
            .exit_status,
        0);
    std::string rle = read_file(dir + "/RLE.BMP");
    const size_t data = static_cast<uint8_t>(rle[10]) | static_cast<uint8_t>(rle[11]) << 8;  // as ImageMagick wrote it
    write_file(dir + "/CUT.BMP", rle.substr(0, data + (rle.size() - data) / 2));
    std::string fields = rle;
    fields[30] = 3;  // bit fields: not a compression the loader knows
    write_file(dir + "/FIELDS.BMP", fields);
    std::string delta = rle;
    delta.replace(data, 4, std::string("\0\2\1\1", 4));
    write_file(dir + "/DELTA.BMP", delta);
    ConsoleRun run(R"(.real err=0
.real missing notbmp os2 fields cut delta
    screen #12, #0, #0, #0
    trap #5
    loadimage #"NOSUCH.BMP", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:missing
    loadimage #"NOTBMP.TXT", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:notbmp
    loadimage #"OS2.BMP", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:os2
    loadimage #"FIELDS.BMP", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:fields
    loadimage #"CUT.BMP", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:cut
    loadimage #"DELTA.BMP", #0, #100, #0, #0, #0, #40, #30, #0, #1, #1
    let r:err, r:delta
    trap #0
    loadimage #"NOTBMP.TXT", #0, #0, #0, #0, #0, #40, #30, #0, #1, #1
    end
)",
                   {}, on_drive(dir));
    EXPECT_EQ(run.real(1), 1000);
    EXPECT_EQ(run.real(2), 1009);
    EXPECT_EQ(run.real(3), 1036);
    EXPECT_EQ(run.real(4), 1033);
    EXPECT_EQ(run.real(5), 1035);
    EXPECT_EQ(run.real(6), 1036);
    EXPECT_EQ(run.machine.graphics.get_pixel(39, 29), 12) << "the rows decoded before the cut stay drawn";
    EXPECT_EQ(run.machine.graphics.get_pixel(0, 0), 0) << "the rows after it are not";
    EXPECT_EQ(run.result.error_code, 1009);
    EXPECT_NE(run.err.find("does not start with BM"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir + "/NOTBMP.TXT"), "MB not a bitmap") << "loading never writes";
}

// Positions count from the drawing origin: under a menu bar 16 pixels high
// (0, 0) is screen row 16, for the rectangle saved and the picture loaded.
TEST(ImageFiles, PositionsCountFromBelowTheMenuBar) {
    const std::string dir = make_temp_dir();
    ConsoleRun run(
        "    screen #12, #0, #0, #0\n    pset 0, #0, #0, #5\n    pset 0, #3, #1, #9\n"
        "    saveimage #0, #\"M.BMP\", #0, #0, #4, #2, #0, #0\n"
        "    loadimage #\"M.BMP\", #0, #10, #0, #0, #0, #4, #2, #0, #1, #1\n    end\n",
        {}, on_drive(dir), [](Runtime& rt) { rt.console.origins.menu_lines = 1; });
    ASSERT_EQ(run.result.error_code, 0) << run.err;
    const lib::GraphicsLibrary& g = run.machine.graphics;
    EXPECT_EQ(g.get_pixel(0, 16), 5);
    EXPECT_EQ(g.get_pixel(10, 16), 5);
    EXPECT_EQ(g.get_pixel(13, 17), 9);
    for (int x = 10; x < 14; ++x) EXPECT_EQ(g.get_pixel(x, 0), 0) << "nothing in the menu bar's rows";
    const std::string file = read_file(dir + "/M.BMP");
    ASSERT_EQ(file.size(), 118u + 2 * 4);
    EXPECT_EQ(static_cast<uint8_t>(file[118 + 1]), 0x09) << "the bottom row first: its fourth pixel";
    EXPECT_EQ(static_cast<uint8_t>(file[122]), 0x50) << "then the top row, its first pixel";
}

// A picture the disk does not take whole is not passed off as saved.
TEST(ImageFiles, ASaveTheDiskRefusesEndsTheRun) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/save.vas",
               "    screen #12, #0, #0, #0\n"
               "    saveimage #0, #\"BIG.BMP\", #0, #0, #640, #480, #0, #0\n"
               "    print #\"saved\"\n    end\n");
    const ProcessResult made = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir + "/save.vas") + " -o " +
                                           shell_quote(dir + "/save.exe"));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    // A file size limit of 4 KB stands in for a full disk; the ignored
    // signal makes the host refuse the write instead of ending the process.
    const ProcessResult run = run_process("cd " + shell_quote(dir) + " && trap '' XFSZ && ulimit -f 4 && exec " +
                                          shell_quote(VEX_RUNVEX) + " --frontend=headless save.exe </dev/null");
    EXPECT_EQ(run.exit_status, 979 & 0xFF) << run.out << run.err;
    EXPECT_NE(run.out.find("runtime error 979"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("not written whole"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("saved"), std::string::npos);
    EXPECT_LE(read_file(dir + "/BIG.BMP").size(), 4096u);
}

TEST(ImageFiles, InTextModeTheFirstPixelEndsTheProgram) {
    const std::string dir = make_temp_dir();
    ConsoleRun save("    saveimage #0, #\"T.BMP\", #0, #0, #2, #2, #0, #0\n    end\n", {}, on_drive(dir));
    EXPECT_EQ(save.result.exit_status, 255);
    EXPECT_NE(save.mirrored.find("Graphics not initialized"), std::string::npos) << save.mirrored;
    EXPECT_EQ(read_file(dir + "/T.BMP").size(), 118u) << "the headers were written before the first pixel";
    // A rectangle of no pixels reads none and saves in text mode.
    ConsoleRun empty("    saveimage #0, #\"E.BMP\", #0, #0, #0, #5, #1, #0\n    end\n", {}, on_drive(dir));
    EXPECT_EQ(empty.result.exit_status, 0) << empty.err;
    ConsoleRun rowless("    loadimage #\"T.BMP\", #0, #0, #0, #0, #0, #2, #2, #0, #1, #1\n    end\n", {},
                       on_drive(dir));
    EXPECT_EQ(rowless.result.error_code, 1035) << "T.BMP has no rows: the error comes before a pixel";
    ASSERT_EQ(run_process("convert -size 2x2 xc:red -type palette BMP3:" + shell_quote(dir + "/R.BMP")).exit_status, 0);
    ConsoleRun load("    loadimage #\"R.BMP\", #0, #0, #0, #0, #0, #2, #2, #0, #1, #1\n    end\n", {}, on_drive(dir));
    EXPECT_EQ(load.result.exit_status, 255);
    EXPECT_NE(load.mirrored.find("Graphics not initialized"), std::string::npos) << load.mirrored;
}

}  // namespace
}  // namespace vex::test
