// The line reader and the item reader of input channels: text lines ended
// by CR (CR LF), items separated by commas, blanks and line ends, byte 26 or
// the end of the file ending the data.
#pragma once
#include "runtime/core/runtime.h"
#include "runtime/core/str_buf.h"

namespace vex::files {

// One line, without its line break, at most 255 bytes (a longer line comes
// in pieces). Raises 1003 when a read returns nothing before the end.
void read_line(Runtime& rt, Channel& channel, StrBuf& line);

// One item, at most 256 bytes (longer ones come in pieces). In number form
// a blank after the item's start ends it and quotes are kept; in string form
// quotes are dropped. Raises 1001 when the data ends before an item starts.
void read_item(Runtime& rt, Channel& channel, bool number_form, StrBuf& item);

}  // namespace vex::files
