/*
 * Joins DOS standard input and output to the host's C streams, converting output to UTF-8 but
 * passing input bytes through unchanged.
 */
#include "platform/dos_stdio.h"

#include "platform/cp437.h"

namespace vex::platform {

void HostStdio::write(std::string_view bytes) {
    const std::string text = cp437_stream_to_utf8(bytes);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int HostStdio::read_char() {
    // A prompt without a newline could otherwise stay in the buffer while the read waits.
    std::fflush(stdout);
    const int c = std::fgetc(stdin);
    return c == EOF ? -1 : c;
}

void HostStdio::flush() { std::fflush(stdout); }

}  // namespace vex::platform
