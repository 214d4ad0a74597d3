/*
 * Turns a runtime error code into a short description of its cause. The data is one constant array
 * of code and text pairs, and error_condition finds a row in it by binary search, so the order of
 * the rows is what makes the answers right. runtime_error in errors.cpp puts the text on the
 * host's standard error. The table has no say in how an error is handled: trapping depends on the
 * code's number and the trap mode, which errors.cpp tests.
 */
#include "runtime/core/error_table.h"

#include <algorithm>
#include <iterator>

namespace vex {
namespace {

// The code is the search key. The text is a string literal, so the pointer that error_condition
// hands out stays valid for the whole run and must not be freed.
struct ErrorRow {
    uint16_t code;
    const char* condition;
};

// Rows must stay in ascending order of code, because the search halves the range and can miss a
// row that stands out of place. A new row goes to its numeric position, not to the end: 1013 would
// belong between 1012 and 1014. The named constants follow the same rule by value, so
// kErrWriteRefused (979) comes after 600 and kErrUnknownOpcode (999) before 1000, and renumbering
// one may mean moving its row. Codes may share a text, as 1055 to 1057 do, but with two rows for
// one code only the first would be found.
constexpr ErrorRow kErrors[] = {
    {1, "a serial-port channel cannot be opened"},
    {220, "the code buffer cannot be allocated"},
    {223, "the string constant table cannot be allocated"},
    {224, "the control table, the array table or the array arena cannot be allocated"},
    {226, "the string variable table cannot be allocated"},
    {227, "the string temporaries cannot be allocated"},
    {229, "the string heap cannot be allocated"},
    {235, "the program file cannot be opened or read"},
    {236, "a table cannot be allocated"},
    {237, "colour statement in screen mode 2"},
    {241, "string heap full while storing a string array element"},
    {242, "string heap full while storing a string variable"},
    {243, "string heap full while storing a string variable"},
    {244, "string heap full while building a string temporary"},
    {245, "string heap full while building a string temporary"},
    {511, "string variable index beyond the string variable table (store)"},
    {513, "string temporary index beyond the string temporaries (build)"},
    {514, "source string beyond the string variable table (build)"},
    {515, "string temporary index beyond the string temporaries (read)"},
    {516, "string variable index beyond the string variable table (read)"},
    {522, "string constant index beyond the string constant table"},
    {523, "array reference with the wrong number of subscripts"},
    {524, "array declaration does not fit into the array arena"},
    {525, "string heap full while storing a string array element"},
    {526, "subroutine return without a pending subroutine call"},
    {527, "the screen under a drop-down menu cannot be saved"},
    {529, "procedure return at the main program level"},
    {530, "procedure call: frame stack full, or the locals do not fit"},
    {531, "procedure call: argument count differs from the procedure's"},
    {600, "string operation applied to a real constant"},
    {kErrWriteRefused, "a write to a file channel was refused (disk full or size limit)"},
    {kErrReturnStackFull, "subroutine calls nested deeper than the return stack"},
    {kErrLoopStackFull, "counted loops nested deeper than the loop stack"},
    {kErrDataItemTooLong, "DATA item longer than 255 characters"},
    {kErrTemporaryOutOfRange, "temporary number outside the temporaries"},
    {kErrSubscriptOutOfRange, "array subscript outside the declared bounds"},
    {kErrVariableOutOfTable, "variable or constant index outside its table"},
    {kErrLocalsBeyondSlack, "procedure locals do not fit into the table slack"},
    {kErrCodeOutOfRange, "the code ends inside a statement"},
    {kErrNestingTooDeep, "expressions or user functions nested too deeply"},
    {kErrNotAFunction, "function code that is no function"},
    {kErrNotSupported, "statement or function not supported by this build"},
    {kErrUnknownOpcode, "unknown opcode"},
    {1000, "a file could not be opened"},
    {1001, "input past the end of a channel"},
    {1002, "no file channel has the number"},
    {1003, "a read returned no byte before the end of the file"},
    {1004, "character code of an empty string"},
    {1005, "division or remainder by zero"},
    {1006, "READ with no DATA left"},
    {1007, "open: the channel number is in use or 0"},
    {1008, "open: all channel slots are in use"},
    {1009, "screen image file does not start with BM"},
    {1010, "the channel's mode does not allow the operation"},
    {1011, "channel print or write on a channel not open for output"},
    {1012, "channel function or statement on a channel that is not open"},
    {1014, "directory cannot be removed"},
    {1015, "directory cannot be created"},
    {1016, "file cannot be deleted"},
    {1017, "no memory for a channel's buffers"},
    {1018, "record field target is not a string variable or element"},
    {1019, "record field would end beyond the record"},
    {1020, "record number 0"},
    {1022, "no free control slot"},
    {1023, "screen mode not available"},
    {1025, "image capture: the last operand is not an array element"},
    {1026, "image paste: the array operand is not an array element"},
    {1028, "graphics statement in text mode"},
    {1029, "colour number above the maximum colour"},
    {1030, "font number out of range"},
    {1031, "font number never defined"},
    {1033, "screen image file of an unsupported kind"},
    {1035, "screen image file ends early"},
    {1036, "screen image file header invalid"},
    {1037, "no memory for saving a screen image"},
    {1038, "image file cannot be opened"},
    {1039, "image file does not start with BM"},
    {1044, "dialog cannot be built"},
    {1045, "current directory cannot be changed"},
    {1046, "current drive cannot be changed"},
    {1049, "window number outside 1 to 9"},
    {1050, "no memory for a window"},
    {1051, "window number not open"},
    {1052, "access refused when opening a file"},
    {1053, "file region lock or unlock refused"},
    {1054, "sound card not found"},
    {1055, "digitised sound cannot be loaded or played"},
    {1056, "digitised sound cannot be loaded or played"},
    {1057, "digitised sound cannot be loaded or played"},
    {2001, "math error: domain"},
    {2002, "math error: singularity"},
    {2003, "math error: overflow"},
    {2004, "math error: underflow"},
    {2005, "math error: total loss of precision"},
    {2006, "math error: partial loss of precision"},
};

}  // namespace

// Finds the first row whose code is not below the wanted one, then checks for an exact match. For
// 1005 that row holds 1005 and its text comes back; for 1013 the search stops at 1014, the codes
// differ and the result is nullptr. Callers must allow for nullptr, as runtime_error does by
// printing an empty text.
const char* error_condition(uint16_t code) {
    auto it = std::lower_bound(std::begin(kErrors), std::end(kErrors), code,
                               [](const ErrorRow& row, uint16_t c) { return row.code < c; });
    // The end test comes first: a code above 2006, the last row, leaves the iterator past the
    // table, where there is no row to read.
    return (it != std::end(kErrors) && it->code == code) ? it->condition : nullptr;
}

}  // namespace vex
