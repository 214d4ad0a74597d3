/*
 * Renders the text screen as lines for the dump files, one pass over the cells for the characters
 * and one for the attributes.
 */
#include "host/headless/screen_dump.h"

#include "platform/video/text_mirror.h"

namespace vex::host {

std::string screen_text_dump(const platform::TextScreen& screen) {
    std::string out;
    for (int r = 0; r < platform::TextScreen::kRows; ++r) {
        std::string line;
        size_t keep = 0;
        for (int c = 0; c < platform::TextScreen::kColumns; ++c) {
            const uint8_t ch = screen.cell(r, c).ch;
            line += platform::glyph_utf8(ch);
            // `keep` counts bytes, not columns, as a glyph can take several in UTF-8. Code 0
            // counts as blank like a space, and a blank row becomes an empty line.
            if (ch != ' ' && ch != 0) keep = line.size();
        }
        line.resize(keep);
        out += line;
        out += '\n';
    }
    return out;
}

std::string screen_attribute_dump(const platform::TextScreen& screen) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(platform::TextScreen::kRows * (platform::TextScreen::kColumns * 2 + 1));
    for (int r = 0; r < platform::TextScreen::kRows; ++r) {
        for (int c = 0; c < platform::TextScreen::kColumns; ++c) {
            const uint8_t a = screen.cell(r, c).attr;
            // High half first: attribute 1F hex gives '1', then 'F'.
            out += kHex[a >> 4];
            out += kHex[a & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace vex::host
