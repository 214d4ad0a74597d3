// Loading a BMP file onto the screen and saving a screen rectangle as one,
// pixel by pixel through a screen's single-pixel operations.
#pragma once
#include <cstdint>

#include "platform/graphics/bmp_format.h"

namespace vex::platform::graphics {

// The screen the pictures go to and come from.
class BmpScreen {
public:
    virtual ~BmpScreen() = default;
    virtual void put_pixel(int x, int y, int colour) = 0;
    virtual int get_pixel(int x, int y) = 0;
};

class BmpOutput {
public:
    virtual ~BmpOutput() = default;
    // False when not every byte was written.
    virtual bool write(const uint8_t* buf, uint32_t n) = 0;
    virtual bool seek(uint32_t offset) = 0;
};

struct BmpLoadRequest {
    int x = 0, y = 0;                // screen position of the top-left corner
    int source_x = 0, source_y = 0;  // the part of the bitmap, from its top-left corner
    int width = 0, height = 0;
    int colour_switch = 0;         // 0: match colours; else value v draws colour v mod 16
    int h_scale = 1, v_scale = 1;  // 2 or more enlarges, -2 or less reduces
    int screen_width = 640, screen_height = 480;
    const uint8_t* palette = nullptr;  // 16 entries of blue, green, red, 0
};

struct BmpOutcome {
    BmpResult code = kBmpOk;
    const char* why = "";
};

// Reads the file from its start and draws the selected part. Rows drawn
// before a failure stay drawn.
BmpOutcome load_bmp(BmpInput& in, const BmpLoadRequest& request, BmpScreen& screen);

struct BmpSaveRequest {
    int x = 0, y = 0;  // screen position of the top-left corner
    int16_t width = 0, height = 0;
    bool rle4 = false;
    const uint8_t* palette = nullptr;  // 16 entries of blue, green, red, 0
};

// Writes the rectangle as a 4-bit bitmap, bottom row first. kBmpOk, or
// kBmpNoMemory with nothing written; false in `written` when the output
// refused bytes.
BmpOutcome save_bmp(BmpOutput& out, const BmpSaveRequest& request, BmpScreen& screen, bool& written);

}  // namespace vex::platform::graphics
