// The console settings every load of a program image starts from.
#include "runtime/console/console_statements.h"
#include "runtime/core/runtime.h"

namespace vex::console {

void console_reset_for_load(Runtime& rt) {
    ConsoleState& cs = rt.console;
    cs.format.fill(0);
    cs.format[0] = 10;  // no format: the newline byte alone
    cs.format_pos = 0;
    DisplayState& d = rt.console.display;
    d.foreground = 7;
    d.text_attribute = static_cast<uint16_t>((d.text_attribute & 0xF0) | 7);
}

}  // namespace vex::console
