// The image-load and image-save statements: a BMP file onto the graphics
// screen and a screen rectangle into a BMP file, through the DOS layer's
// files and the graphics library's single-pixel operations.
//
// Neither checks the screen mode: in text mode the first pixel drawn or read
// reaches a library that was never set up, which ends the program.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/graphics/bmp_files.h"
#include "runtime/console/character_writer.h"
#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/graphics/graphics_text.h"

namespace vex::graphics {
namespace {

namespace lib = platform::graphics;
using platform::DosError;

// The program's name up to its first NUL byte.
std::string file_name(const StrBuf& name) {
    std::string_view v = name.view();
    const size_t nul = v.find('\0');
    return std::string(nul == std::string_view::npos ? v : v.substr(0, nul));
}

// As the file channels report a file that cannot be opened.
uint16_t open_error_code(DosError e) {
    switch (e) {
    case DosError::kAccessDenied:
    case DosError::kInvalidAccess:
    case DosError::kSharingViolation:
    case DosError::kLockViolation: return 1052;
    default: return 1000;
    }
}

// A DOS file handle open for the length of one statement.
class DosFile {
public:
    DosFile(Runtime& rt, const std::string& name, uint16_t flags) : dos_(rt.machine.dos) {
        const DosError e = dos_.open(name, flags, platform::kShareCompatibility, handle_);
        if (e != DosError::kNone) {
            handle_ = -1;
            runtime_error(rt, open_error_code(e), "cannot open the screen image file " + name);
        }
    }
    ~DosFile() { close(); }
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    // False when the file did not take everything written to it.
    bool close() {
        if (handle_ < 0) return true;
        const int h = handle_;
        handle_ = -1;
        return dos_.files.close(h) == DosError::kNone;
    }
    platform::FileTable& files() { return dos_.files; }
    int handle() const { return handle_; }

private:
    platform::Dos& dos_;
    int handle_ = -1;
};

class FileInput : public lib::BmpInput {
public:
    explicit FileInput(DosFile& f) : f_(f) {}
    uint32_t read(uint8_t* buf, uint32_t n) override {
        uint32_t got = 0;
        if (f_.files().read(f_.handle(), buf, n, got) != DosError::kNone) return 0;
        return got;
    }
    bool seek(uint64_t offset) override {
        uint32_t at = 0;
        if (offset > UINT32_MAX) return false;
        return f_.files().seek(f_.handle(), static_cast<int64_t>(offset), platform::SeekFrom::kStart, at) ==
               DosError::kNone;
    }
    uint64_t position() const override {
        uint32_t at = 0;
        f_.files().tell(f_.handle(), at);
        return at;
    }

private:
    DosFile& f_;
};

class FileOutput : public lib::BmpOutput {
public:
    explicit FileOutput(DosFile& f) : f_(f) {}
    bool write(const uint8_t* buf, uint32_t n) override {
        return f_.files().write(f_.handle(), buf, n) == DosError::kNone;
    }
    bool seek(uint32_t offset) override {
        uint32_t at = 0;
        return f_.files().seek(f_.handle(), offset, platform::SeekFrom::kStart, at) == DosError::kNone;
    }

private:
    DosFile& f_;
};

// The graphics library's putpixel and getpixel; the first use in text mode
// ends the program as the library does.
class LibraryScreen : public lib::BmpScreen {
public:
    explicit LibraryScreen(Runtime& rt) : rt_(rt) {}
    void put_pixel(int x, int y, int colour) override {
        check();
        rt_.machine.graphics.put_pixel(x, y, colour);
    }
    int get_pixel(int x, int y) override {
        check();
        return rt_.machine.graphics.get_pixel(x, y);
    }

private:
    void check() {
        if (!checked_) require_graphics_library(rt_);
        checked_ = true;
    }
    Runtime& rt_;
    bool checked_ = false;
};

// The mouse pointer is hidden while the statement reads or draws pixels.
class HiddenPointer {
public:
    explicit HiddenPointer(Runtime& rt) : rt_(rt) { console::hide_pointer(rt); }
    ~HiddenPointer() { console::show_pointer(rt_); }
    HiddenPointer(const HiddenPointer&) = delete;
    HiddenPointer& operator=(const HiddenPointer&) = delete;

private:
    Runtime& rt_;
};

// Palette-table entries 0 to 15: the colours the files carry and are matched to.
void palette_colours(const Runtime& rt, uint8_t out[64]) {
    std::memset(out, 0, 64);
    std::memcpy(out, rt.palette_table.data(), std::min<size_t>(64, rt.palette_table.size()));
}

}  // namespace

void stmt_image_load(Runtime& rt) {
    StrBuf name;
    arg_string(rt, name);
    arg_integer(rt);  // read, not used
    lib::BmpLoadRequest r;
    r.x = arg_integer(rt) + origin_x(rt);
    r.y = arg_integer(rt) + origin_y(rt);
    r.source_x = arg_integer(rt);
    r.source_y = arg_integer(rt);
    r.width = arg_integer(rt);
    r.height = arg_integer(rt);
    r.colour_switch = arg_integer(rt);
    r.h_scale = arg_integer(rt);
    r.v_scale = arg_integer(rt);
    r.screen_width = rt.console.display.screen_width;
    r.screen_height = rt.console.display.screen_height;
    uint8_t palette[64];
    palette_colours(rt, palette);
    r.palette = palette;

    // Loading only reads: the file is opened for reading alone, so a
    // read-only picture loads too.
    const std::string path = file_name(name);
    DosFile file(rt, path, platform::kOpenRead | platform::kOpenBinary);
    lib::BmpOutcome outcome;
    {
        FileInput in(file);
        LibraryScreen screen(rt);
        HiddenPointer hidden(rt);
        outcome = lib::load_bmp(in, r, screen);
    }
    file.close();
    if (outcome.code != lib::kBmpOk) runtime_error(rt, outcome.code, std::string(outcome.why) + ": " + path);
}

void stmt_image_save(Runtime& rt) {
    arg_integer(rt);  // read, not used
    StrBuf name;
    arg_string(rt, name);
    lib::BmpSaveRequest r;
    r.x = arg_integer(rt) + origin_x(rt);
    r.y = arg_integer(rt) + origin_y(rt);
    r.width = arg_integer(rt);
    r.height = arg_integer(rt);
    r.rle4 = arg_integer(rt) >= 1;
    arg_integer(rt);  // read, not used
    uint8_t palette[64];
    palette_colours(rt, palette);
    r.palette = palette;

    const std::string path = file_name(name);
    DosFile file(rt, path,
                 platform::kOpenReadWrite | platform::kOpenCreate | platform::kOpenTruncate | platform::kOpenBinary);
    lib::BmpOutcome outcome;
    bool written = true;
    {
        FileOutput out(file);
        LibraryScreen screen(rt);
        HiddenPointer hidden(rt);
        outcome = lib::save_bmp(out, r, screen, written);
    }
    const bool closed = file.close();
    if (outcome.code != lib::kBmpOk) runtime_error(rt, outcome.code, std::string(outcome.why) + ": " + path);
    // A picture the disk did not take is not reported as saved.
    if (!written || !closed)
        runtime_error(rt, kErrWriteRefused, "the screen image file was not written whole: " + path);
}

}  // namespace vex::graphics
