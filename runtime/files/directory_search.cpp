// The directory search functions: first match, first match of a kind, next match.
#include <algorithm>

#include "platform/dos/dos.h"
#include "runtime/core/operands.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"

namespace vex::files {
namespace {

using platform::DosError;

// The whole attribute byte must equal the wanted one; the wanted 0 also
// takes archive-only and system-only entries.
bool passes(uint16_t wanted, uint8_t attr) {
    // Combined bits do not pass here: 0x20 is accepted, 0x21 is not.
    if (wanted == 0) return attr == 0 || attr == 0x20 || attr == 0x04;
    return attr == wanted;
}

// A failed search gives an empty string, which is how the caller sees that nothing matched. Names
// are cut at 13 bytes.
void result(StrBuf* out, DosError e, const platform::FoundEntry& found) {
    if (!out) return;
    if (e != DosError::kNone) {
        out->clear();
        return;
    }
    out->assign(reinterpret_cast<const uint8_t*>(found.name.data()),
                static_cast<uint32_t>(std::min<size_t>(found.name.size(), 13)));
}

// Takes the outcome of a find already made and steps on until an entry passes the attribute test
// or the search fails. An incoming error skips the loop and is returned unchanged.
DosError search_on(Runtime& rt, DosError e, platform::FoundEntry& found) {
    auto& files = rt.files;
    while (e == DosError::kNone && !passes(files.wanted_attribute, found.attr)) {
        e = rt.machine.dos.find_next(files.search, found);
    }
    return e;
}

double first_match(Runtime& rt, StrBuf* out, const StrBuf& pattern, double kind) {
    if (kind > 6.0) kind = 0;
    // A negative or fractional kind leaves the wanted attribute of the previous search in force.
    // Kind 5 selects 0x10, 2.5 changes nothing, and 7 has already become 0 above.
    if (kind >= 0 && kind <= 6 && kind == static_cast<int>(kind)) {
        static constexpr uint16_t kWanted[] = {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
        rt.files.wanted_attribute = kWanted[static_cast<int>(kind)];
    }
    const std::string_view name = name_text(pattern.data(), pattern.len);
    platform::FoundEntry found;
    DosError e = DosError::kFileNotFound;
    rt.files.search = platform::FindState{};
    // A longer name is never searched for: e stays kFileNotFound and the result is empty.
    if (name.size() <= 127) {
        e = rt.machine.dos.find_first(name, static_cast<uint8_t>(rt.files.wanted_attribute), rt.files.search, found);
    }
    result(out, search_on(rt, e, found), found);
    return 0;
}

}  // namespace

double fn_dir(Runtime& rt, StrBuf* out) {
    StrBuf pattern;
    fetch_string(rt, read_operand(rt), pattern);
    return first_match(rt, out, pattern, 0);
}

double fn_dir_kind(Runtime& rt, StrBuf* out) {
    StrBuf pattern;
    fetch_string(rt, read_operand(rt), pattern);
    // The kind operand follows the pattern in the program stream, so the two fetches must keep
    // this order.
    const double kind = fetch_real(rt, read_operand(rt));
    return first_match(rt, out, pattern, kind);
}

// Continues from the search state and wanted attribute that first_match left in rt.files, so it
// filters by the same kind.
double fn_dir_next(Runtime& rt, StrBuf* out) {
    platform::FoundEntry found;
    const DosError e = rt.machine.dos.find_next(rt.files.search, found);
    result(out, search_on(rt, e, found), found);
    return 0;
}

}  // namespace vex::files
