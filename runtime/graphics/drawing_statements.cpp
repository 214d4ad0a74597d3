// The drawing statements (lines and boxes, circles and arcs, fills, pixels,
// image capture and paste) and the functions that read the screen back.
//
// Every statement reads all its operands first, refuses text mode, and
// draws with the mouse pointer hidden. A colour given for one statement is
// the drawing colour only while it runs.
#include <algorithm>
#include <string>

#include "runtime/console/character_writer.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"
#include "runtime/functions/function_args.h"
#include "runtime/graphics/graphics_statements.h"
#include "runtime/graphics/graphics_text.h"

namespace vex::graphics {
namespace {

namespace lib = platform::graphics;

constexpr uint16_t kErrTextMode = 1028;
constexpr uint16_t kErrCaptureOperand = 1025;
constexpr uint16_t kErrPasteOperand = 1026;
// An operand with this value counts as left out, so it has to be tested before it is used as a
// colour or angle.
constexpr int kOmitted = 32001;
constexpr double kOmittedReal = 32001.0;
// Marks a paint fill that gave no number, as when the operand is a string. A numeric fill of 9999
// is treated the same way.
constexpr double kNoFillNumber = 9999.0;
constexpr uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

lib::GraphicsLibrary& library(Runtime& rt) { return rt.machine.graphics; }

// Text mode refuses; otherwise the pointer is hidden until the statement
// ends, whichever way it ends.
class DrawingFrame {
public:
    // The mode is checked before the pointer is hidden: if the error leaves by an exception, the
    // destructor of this unfinished object does not run and could not show the pointer again.
    explicit DrawingFrame(Runtime& rt) : rt_(rt) {
        if (rt.console.display.screen_mode == console::kTextMode) {
            runtime_error(rt, kErrTextMode, "drawing needs a graphics mode");
        }
        console::hide_pointer(rt);
    }
    ~DrawingFrame() {
        // Only the drawing colour is put back; a fill style or pattern set by the statement stays
        // in force.
        if (saved_colour_ >= 0) library(rt_).set_color(saved_colour_);
        console::show_pointer(rt_);
    }
    DrawingFrame(const DrawingFrame&) = delete;
    DrawingFrame& operator=(const DrawingFrame&) = delete;

    // Colour col, unless omitted, for the duration of the statement.
    bool use_colour(int col) {
        // False tells the caller to leave the fill settings alone too.
        if (col == kOmitted) return false;
        lib::GraphicsLibrary& g = library(rt_);
        // Saved on the first change only, so a second call could not replace the colour to
        // restore.
        if (saved_colour_ < 0) saved_colour_ = g.color();
        g.set_color(col);
        return true;
    }

private:
    Runtime& rt_;
    int saved_colour_ = -1;
};

struct Point {
    int x, y;
};

// The two reads are separate statements because x comes before y in the code and each read moves
// on to the next operand.
Point read_point(Runtime& rt) {
    const int x = arg_integer(rt) + origin_x(rt);
    const int y = arg_integer(rt) + origin_y(rt);
    return {x, y};
}

Point position(const lib::GraphicsLibrary& g) { return {g.get_x(), g.get_y()}; }

bool is_array_element(uint8_t kind) {
    switch (kind) {
    case kRealElem: case kIntElem: case kLongElem: case kRealElemF: case kIntElemF: case kLongElemF: return true;
    default: return false;
    }
}

// An image operand: its element's place in the arena and the bytes from
// there to the end of its array, which is all an image may use.
struct ImagePlace {
    // Stays false for an operand that is no array element. The caller raises its own error for
    // that, after DrawingFrame has checked the mode.
    bool element = false;
    uint32_t address = 0;
    size_t room = 0;
};

ImagePlace read_image_place(Runtime& rt) {
    const Operand op = read_operand(rt);
    ImagePlace p;
    if (!is_array_element(op.kind)) {
        // Evaluated all the same, so that the operands after it are read from the right place.
        fetch_and_discard(rt, op);
        return p;
    }
    const ArrayDescriptor& array = array_descriptor(rt, op.kind, op.index);
    p.element = true;
    p.address = element_address(rt, op);
    // Capping the end at the arena size keeps room inside the arena even if the descriptor says
    // more. An element at 100 in an array ending at 500 has 400 bytes; one at or past the end has
    // 0.
    const uint32_t end = std::min<uint32_t>(array.end, static_cast<uint32_t>(rt.arena.size()));
    p.room = p.address < end ? end - p.address : 0;
    return p;
}

}  // namespace

void require_graphics_library(Runtime& rt) {
    if (library(rt).active()) return;
    // The library refuses to touch a screen it never set up, and ends the program.
    rt.machine.stdio->write("\nBGI Error: Graphics not initialized (use 'initgraph')\n\n");
    end_program(rt, 255);
}

// Draws a line (box 0), an outline (box 1) or a filled bar (other values). Each point has a flag
// byte that makes it relative to the current position, and the statement leaves that position at
// its end point.
void stmt_line(Runtime& rt) {
    const uint8_t step1 = read_byte(rt);
    const Point p1 = read_point(rt);
    const uint8_t step2 = read_byte(rt);
    const Point p2 = read_point(rt);
    const int16_t col = arg_integer(rt);
    const uint8_t box = read_byte(rt);
    arg_integer(rt);  // the line style has no effect
    DrawingFrame frame(rt);
    lib::GraphicsLibrary& g = library(rt);
    // The fill gets the colour as well, because a bar is painted with the fill style and not with
    // the drawing colour.
    if (frame.use_colour(col)) g.set_fill_style(lib::kSolidFill, col);
    const bool p1_omitted = p1.x == kOmitted;
    // Both flags in one number: step1 = 1 and step2 = 0 give 0x100, the k10 case. Flags other than
    // 0 and 1 match no case.
    const int steps = (step1 << 8) | step2;
    constexpr int k00 = 0x000, k10 = 0x100, k11 = 0x101, k01 = 0x001;

    if (box == 0) {
        switch (steps) {
        case k00:
            // Without a first point the line starts at the current position.
            if (!p1_omitted) g.move_to(p1.x, p1.y);
            g.line_to(p2.x, p2.y);
            break;
        case k10:
            g.move_rel(p1.x, p1.y);
            g.line_to(p2.x, p2.y);
            break;
        case k11:
            g.move_rel(p1.x, p1.y);
            g.line_rel(p2.x, p2.y);
            break;
        case k01:
            if (!p1_omitted) g.move_to(p1.x, p1.y);
            g.line_rel(p2.x, p2.y);
            break;
        default:
            break;
        }
        return;
    }

    // c1 and c2 are the box corners; end is where the current position is left.
    Point c1{}, c2 = p2, end = p2;
    bool draw = true;
    switch (steps) {
    case k00:
        if (p1_omitted) {
            // With no first point there is no box to span, so a plain line is drawn instead.
            g.line_to(p2.x, p2.y);
            draw = false;
        } else {
            c1 = p1;
        }
        break;
    case k10:
        g.move_rel(p1.x, p1.y);
        c1 = position(g);
        break;
    case k11:
    case k01:
        if (steps == k11) {
            g.move_rel(p1.x, p1.y);
            c1 = position(g);
        } else if (p1_omitted) {
            c1 = position(g);
        } else {
            g.move_to(p1.x, p1.y);
            c1 = p1;
        }
        // The second corner is an offset from the first, so the current position must already be
        // at c1. From (20, 30) an offset of (10, 5) puts c2 at (30, 35).
        g.move_rel(p2.x, p2.y);
        c2 = end = position(g);
        break;
    default:
        // No box is drawn, but the position still moves to p2 below.
        draw = false;
        break;
    }
    if (draw) {
        if (box == 1) g.rectangle(c1.x, c1.y, c2.x, c2.y);
        else g.bar(c1.x, c1.y, c2.x, c2.y);
    }
    // Rectangles and bars do not move the current position, so it is set here.
    g.move_to(end.x, end.y);
}

// Draws an ellipse or an arc of one around a centre, with optional lines from the arc's ends to
// the centre. Angles arrive in radians, and a negative one asks for the line at that end.
void stmt_circle(Runtime& rt) {
    const uint8_t step = read_byte(rt);
    const Point centre = read_point(rt);
    const double radius = arg_real(rt);
    const int16_t col = arg_integer(rt);
    double start = arg_real(rt);
    double end = arg_real(rt);
    double aspect = arg_real(rt);
    DrawingFrame frame(rt);
    lib::GraphicsLibrary& g = library(rt);
    if (frame.use_colour(col)) g.set_fill_pattern(kSolidPattern, col);
    if (aspect == kOmittedReal) aspect = rt.console.display.default_aspect;
    int xr, yr;
    // The radius is the longer half-axis: radius 100 gives 100 by 50 at aspect 0.5 and 50 by 100
    // at aspect 2. An aspect of zero takes this branch, so it never divides.
    if (aspect < 1) {
        xr = real_to_int32(radius);
        yr = real_to_int32(radius * aspect);
    } else {
        xr = real_to_int32(radius / aspect);
        yr = real_to_int32(radius);
    }
    Point q = centre;
    if (step == 1) {
        g.move_rel(centre.x, centre.y);
        q = position(g);
    }
    // The signs must be noted before they are dropped, since the arc itself uses the magnitudes.
    // An angle of 0 has no sign to carry and so cannot ask for a line.
    const bool start_line = start < 0, end_line = end < 0;
    if (start_line) start = -start;
    if (end_line) end = -end;
    if (start == kOmittedReal) start = 0;
    if (end == kOmittedReal) end = 6.2832f;
    const auto degrees = [](double radians) {
        // The divisor 3.1416 pairs with the default end of 6.2832, so a full circle comes out at
        // 360 degrees.
        return static_cast<float>(radians * static_cast<double>(180.0f) / 3.1416);
    };
    const float start_deg = degrees(start), end_deg = degrees(end);
    const int whole_start = real_to_int32(start_deg);
    int whole_end = real_to_int32(end_deg);
    // Only the end angle is rounded up: 3 radians are about 171.89 degrees and end at 172.
    if (end_deg - static_cast<float>(whole_end) > 0.49) ++whole_end;
    g.ellipse(q.x, q.y, whole_start, whole_end, xr, yr);
    if (start_line || end_line) {
        // The library keeps the end points of the last arc drawn, so they are read after the
        // ellipse call.
        const lib::ArcCoords& arc = g.arc_coords();
        if (start_line) g.line(arc.xstart, arc.ystart, q.x, q.y);
        if (end_line) g.line(arc.xend, arc.yend, q.x, q.y);
    }
    g.move_to(q.x, q.y);
}

// Flood-fills from a point up to a border colour. The first byte and the last operand are read
// only to move past them.
void stmt_paint(Runtime& rt) {
    read_byte(rt);
    const Point p = read_point(rt);
    double v = kNoFillNumber;
    const Operand fill = read_operand(rt);
    // A string fill is evaluated but picks no colour, so v keeps its marker.
    if (is_string_operand(fill)) fetch_and_discard(rt, fill);
    else v = fetch_real(rt, fill);
    int border = arg_integer(rt);
    fetch_and_discard(rt, read_operand(rt));
    DrawingFrame frame(rt);
    lib::GraphicsLibrary& g = library(rt);
    // Both forms of a missing fill become one value here. col must be taken before v is replaced
    // by the foreground below, otherwise an omitted fill would change the fill pattern.
    if (v == kNoFillNumber) v = kOmittedReal;
    const int col = real_to_int16(v);
    if (frame.use_colour(col)) g.set_fill_pattern(kSolidPattern, col);
    if (v == kOmittedReal) v = static_cast<int16_t>(rt.console.display.foreground & 0xFFFF);
    // The border defaults to the fill colour: a fill of 4 without a border spreads until it meets
    // colour 4.
    if (border == kOmitted) border = real_to_int16(v);
    g.flood_fill(p.x, p.y, border);
}

namespace {

// The two pixel statements differ only in the default colour: background when reset is true, else
// foreground. The colour goes straight to put_pixel, so the drawing colour needs no change.
void set_pixel(Runtime& rt, bool reset) {
    read_byte(rt);
    const Point p = read_point(rt);
    int col = arg_integer(rt);
    DrawingFrame frame(rt);
    const console::DisplayState& d = rt.console.display;
    if (col == kOmitted) col = static_cast<int16_t>((reset ? d.background : d.foreground) & 0xFFFF);
    lib::GraphicsLibrary& g = library(rt);
    g.put_pixel(p.x, p.y, col);
    g.move_to(p.x, p.y);
}

}  // namespace

void stmt_pset(Runtime& rt) { set_pixel(rt, false); }
void stmt_preset(Runtime& rt) { set_pixel(rt, true); }

// Copies a screen rectangle into an array, starting at the given element.
void stmt_image_get(Runtime& rt) {
    const uint8_t step1 = read_byte(rt);
    Point p1 = read_point(rt);
    const uint8_t step2 = read_byte(rt);
    Point p2 = read_point(rt);
    const ImagePlace place = read_image_place(rt);
    DrawingFrame frame(rt);
    if (!place.element) runtime_error(rt, kErrCaptureOperand);
    lib::GraphicsLibrary& g = library(rt);
    if (step1) {
        g.move_rel(p1.x, p1.y);
        p1 = position(g);
    }
    // Added to the first corner after that one is resolved: (10, 20) with an offset of (5, 5)
    // gives (15, 25). The current position is not moved for it.
    if (step2) p2 = {p2.x + p1.x, p2.y + p1.y};
    uint8_t* block = rt.arena.data() + place.address;
    if (g.get_image(p1.x, p1.y, p2.x, p2.y, block, place.room) == 0) {
        // The image must fit between the element and the end of its array.
        runtime_error(rt, kErrCaptureOperand,
                      "the image needs " + std::to_string(g.image_size(p1.x, p1.y, p2.x, p2.y)) +
                          " bytes; the array has " + std::to_string(place.room) + " from that element");
    }
}

// Pastes a captured block at a point, giving the library the room left in the array as the limit
// for its read.
void stmt_image_put(Runtime& rt) {
    const uint8_t step = read_byte(rt);
    Point p = read_point(rt);
    const ImagePlace place = read_image_place(rt);
    const uint8_t action = read_byte(rt);
    DrawingFrame frame(rt);
    if (!place.element) runtime_error(rt, kErrPasteOperand);
    lib::GraphicsLibrary& g = library(rt);
    if (step) {
        g.move_rel(p.x, p.y);
        p = position(g);
    }
    static constexpr int kOps[] = {lib::kCopyPut, lib::kNotPut, lib::kAndPut, lib::kOrPut, lib::kXorPut};
    // Action 0 copies, 1 to 4 select not, and, or and xor, and larger values fall back to xor.
    const int op = action < 5 ? kOps[action] : lib::kXorPut;
    if (!g.put_image(p.x, p.y, rt.arena.data() + place.address, place.room, op)) {
        runtime_error(rt, kErrPasteOperand, "the image block would reach beyond the end of its array");
    }
}

double fn_point(Runtime& rt, StrBuf*) {
    const int x = real_to_int32(functions::next_real(rt)) + origin_x(rt);
    const int y = real_to_int32(functions::next_real(rt)) + origin_y(rt);
    // Checked after both arguments, so their side effects happen even when the program ends here.
    require_graphics_library(rt);
    return library(rt).get_pixel(x, y);
}

double fn_graphics_position(Runtime& rt, StrBuf*) {
    const int32_t n = real_to_int32(functions::next_real(rt));
    const lib::GraphicsLibrary& g = library(rt);
    // 0 asks for x; other values ask for y.
    if (n == 0) return static_cast<int16_t>(g.get_x() - rt.console.origins.window_x);
    return static_cast<int16_t>(g.get_y() - origin_y(rt));
}

}  // namespace vex::graphics
