/*
 * Collects screen text as UTF-8 in one buffer and writes it out in blocks, so the stream lags
 * behind the screen until a flush.
 */
#include "platform/video/text_mirror.h"

#include <array>

#include "platform/cp437.h"

namespace vex::platform {

const std::string& glyph_utf8(uint8_t ch) {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) append_utf8(t[b], b == 0 ? U' ' : cp437_to_unicode(static_cast<uint8_t>(b)));
        return t;
    }();
    return table[ch];
}

void TextMirror::glyph(uint8_t ch) {
    if (!out_ || paused_) return;
    pending_ += glyph_utf8(ch);
    if (pending_.size() >= kFlushAt) flush();
}

void TextMirror::flush() {
    // A pause does not stop this: text buffered before it still goes out.
    if (!out_ || pending_.empty()) return;
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    std::fflush(out_);
    pending_.clear();
}

}  // namespace vex::platform
