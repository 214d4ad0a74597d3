// Code page 437, the PC's character set, and its Unicode meaning.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vex::platform {

// The Unicode code point of a code page 437 byte, reading 1..31 and 127 as
// the glyphs the PC's text screen shows for them.
char32_t cp437_to_unicode(uint8_t byte);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// UTF-8 text of code page 437 bytes; control bytes that a text stream uses
// (tab, line feed, carriage return, bell, backspace, form feed, escape) stay as they are.
std::string cp437_stream_to_utf8(std::string_view bytes);

// The code page 437 byte of a code point, or -1 when it has none.
int unicode_to_cp437(char32_t cp);

}  // namespace vex::platform
