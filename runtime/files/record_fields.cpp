// Record fields: string variables and string array elements laid over the
// record buffer of a random channel, and the assignment that keeps them in step.
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/record_field_store.h"
#include "runtime/core/strings.h"
#include "runtime/core/variables.h"
#include "runtime/files/channels.h"
#include "runtime/files/file_statements.h"
#include "runtime/files/target.h"

namespace vex::files {
namespace {

void field_statement(Runtime& rt, bool first_item) {
    Channel* c = find_channel(rt, rt.console.selected_channel);
    if (!c) runtime_error(rt, 1002);
    if (c->mode != kModeRandom) runtime_error(rt, 1010);
    if (c->end_flag == 1) runtime_error(rt, 1001);
    if (first_item) c->next_field = 0;

    const int16_t width = arg_integer(rt);
    const Target t = read_target(rt);
    const bool string_target = is_string_target(t.op.kind);
    if (string_target && (width < 0 || int64_t{c->next_field} + width > c->record_length)) runtime_error(rt, 1019);
    if (width == 0) return;
    if (!string_target) runtime_error(rt, 1018);
    // The table holds 128 entries for the life of the channel.
    if (c->field_count >= kFieldEntries) {
        runtime_error(rt, 1019, "a channel holds at most 128 record fields until it is opened again");
    }

    FieldEntry& e = c->fields[c->field_count];
    e.kind = t.op.kind;
    e.index = t.op.index;
    e.first = static_cast<uint16_t>(c->next_field);
    e.last = static_cast<uint16_t>(c->next_field + width - 1);
    e.place = is_string_element(t.op.kind) ? t.element - array_descriptor(rt, t.op.kind, t.op.index).start : 0;
    c->next_field += static_cast<uint32_t>(width);
    ++c->field_count;

    std::memset(c->record.data() + e.first, ' ', static_cast<size_t>(width));
    assign_text(rt, t, c->record.data() + e.first, static_cast<uint32_t>(width));
}

}  // namespace

void stmt_field_first(Runtime& rt) { field_statement(rt, true); }
void stmt_field_next(Runtime& rt) { field_statement(rt, false); }

// Loads every field of a random channel from its record buffer.
void load_fields(Runtime& rt, Channel& c) {
    for (uint16_t i = 0; i < c.field_count; ++i) {
        const FieldEntry& e = c.fields[i];
        const uint32_t len = static_cast<uint32_t>(e.last - e.first + 1);
        const uint8_t* bytes = c.record.data() + e.first;
        if (is_string_variable(static_cast<uint8_t>(e.kind))) {
            assign_string_var(rt, static_cast<uint8_t>(e.kind), e.index, bytes, len);
        } else if (is_string_element(static_cast<uint8_t>(e.kind))) {
            // The array may have been declared again since: an element that
            // no longer lies inside it is not written.
            const ArrayDescriptor& d = array_descriptor(rt, static_cast<uint8_t>(e.kind), e.index);
            const uint64_t at = uint64_t{d.start} + e.place;
            if (d.type != 0 && at + 6 <= d.end && d.end <= rt.arena.size()) {
                assign_string_element(rt, static_cast<uint32_t>(at), bytes, len);
            }
        }
    }
}

}  // namespace vex::files

namespace vex {

// Opcode 252 is a left-justified assignment: a shorter text is padded with
// blanks to the target's present length. It serves every string target, so
// the padding holds whether or not a field statement bound the target.
bool store_record_field(Runtime& rt, Operand target, const uint8_t* text, uint32_t len) {
    using namespace files;
    if (!is_string_target(target.kind)) return false;
    Target t;
    t.op = target;
    if (is_string_element(target.kind)) t.element = element_address(rt, target);
    const uint32_t current = string_length(rt, t);
    StrBuf padded;
    padded.assign(text, len);
    if (len < current) {
        uint8_t* p = padded.reserve(current);
        std::memset(p + len, ' ', current - len);
        padded.len = current;
    }
    assign_text(rt, t, padded.data(), padded.len);

    uint32_t place = 0;
    if (is_string_element(target.kind)) place = t.element - array_descriptor(rt, target.kind, target.index).start;
    for (Channel& c : rt.files.channels) {
        if (c.number == 0 || c.mode != kModeRandom || !c.fields) continue;
        for (uint16_t i = 0; i < c.field_count; ++i) {
            const FieldEntry& e = c.fields[i];
            if (e.kind != target.kind || e.index != target.index) continue;
            if (is_string_element(target.kind) && e.place != place) continue;
            const uint32_t width = static_cast<uint32_t>(e.last - e.first + 1);
            std::memcpy(c.record.data() + e.first, padded.data(), std::min(width, padded.len));
        }
    }
    return true;
}

}  // namespace vex
