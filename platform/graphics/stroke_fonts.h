// The stroked fonts of the graphics library (numbers 1 to 10), generated at
// build time from the Hershey fonts of hershey-fonts-data. Coordinates are in
// font units, y growing downwards, the baseline at `baseline`.
#pragma once
#include <cstdint>

namespace vex::platform::graphics {

// Marks a lifted pen between strokes in a glyph's point list.
constexpr int8_t kPenUp = -128;

struct StrokeGlyph {
    int8_t left, right;  // edges: the glyph advances by right - left
    uint16_t first;      // index of its first point (x, y pair) in the font's points
    uint16_t count;      // number of points, pen lifts included
};

struct StrokeFont {
    const char* source;          // the Hershey font it comes from
    const StrokeGlyph* glyphs;   // 96 glyphs, characters 32 to 127
    const int8_t* points;        // x, y pairs
    int8_t cap_top, baseline;    // the top and foot of "A"
    int8_t descender;            // the lowest point of the descending letters
};

constexpr int kStrokeFontCount = 10;
// kStrokeFonts[n - 1] is library font n: 1 triplex, 2 small, 3 sans-serif,
// 4 gothic, 5 script, 6 serif, 7 triplex script, 8 bold italic, 9 italic, 10 fraktur.
extern const StrokeFont kStrokeFonts[kStrokeFontCount];

}  // namespace vex::platform::graphics
