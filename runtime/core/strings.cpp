#include "runtime/core/strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/variables.h"

namespace vex {
namespace {

constexpr uint16_t kFree = 0x0000;
constexpr uint16_t kLast = 0xFFFF;
constexpr uint32_t kReadCap = 2048;

struct HeapFullCodes {
    uint16_t search;   // no free block found while searching
    uint16_t further;  // the block after a taken one lies in the reserve
};
constexpr HeapFullCodes kVariableCodes{243, 242};
constexpr HeapFullCodes kElementCodes{241, 525};
constexpr HeapFullCodes kTemporaryCodes{244, 245};

inline void set_link(Runtime& rt, uint32_t block, uint16_t link) {
    rt.heap[block * 8] = static_cast<uint8_t>(link >> 8);
    rt.heap[block * 8 + 1] = static_cast<uint8_t>(link);
}
// A block may be taken while its start stays at or below the heap size - 16:
// blocks 0 to this one (-1 when the heap is smaller than the reserve).
inline int64_t last_usable(const Runtime& rt) {
    return rt.heap.size() >= 16 ? static_cast<int64_t>((rt.heap.size() - 16) / 8) : -1;
}
inline bool usable(const Runtime& rt, uint32_t block) { return block <= last_usable(rt); }
// A link as stored, big-endian, read in one load.
inline uint32_t link_at(const uint8_t* block) {
    uint16_t raw;
    std::memcpy(&raw, block, 2);
    return __builtin_bswap16(raw);
}
inline uint32_t first_block(const uint8_t* desc) { return static_cast<uint32_t>(desc[4] << 8 | desc[5]); }

void set_length(uint8_t* desc, uint32_t len) {
    desc[0] = 0;
    desc[1] = static_cast<uint8_t>(len >> 8);
    desc[2] = static_cast<uint8_t>(len);
}

// Frees a chain of `len` characters: at most ceil(len / 6) blocks, stopping
// early at the end marker, so damaged links can never free foreign blocks
// past the chain's own length. `Kept`: some chain's text is kept, and the
// blocks freed may be in it.
template <bool Kept>
inline void release_blocks(Runtime& rt, uint32_t block, uint32_t len) {
    const int64_t last = last_usable(rt);
    uint8_t* heap = rt.heap.data();
    for (uint32_t blocks = (len + 5) / 6; blocks > 0 && block <= last; --blocks) {
        uint8_t* b = heap + size_t{block} * 8;
        const uint32_t link = link_at(b);
        if constexpr (Kept) rt.heap_texts.touch(block);
        b[0] = 0;
        b[1] = 0;
        if (link == kLast || link == kFree) break;
        block = link;
    }
}

[[gnu::noinline]] void release_kept_blocks(Runtime& rt, uint32_t block, uint32_t len) {
    release_blocks<true>(rt, block, len);
}

inline void release_chain(Runtime& rt, uint32_t block, uint32_t len) {
    ++rt.heap_writes;
    if (block < rt.heap_hint) rt.heap_hint = block;
    if (rt.heap_texts.live) [[unlikely]] {
        release_kept_blocks(rt, block, len);
        return;
    }
    release_blocks<false>(rt, block, len);
}

// The first free block from `block` on, or a block past `last` when there is none.
inline uint32_t next_free(const uint8_t* heap, uint32_t block, uint32_t last) {
    for (; block <= last; ++block) {
        uint16_t raw;  // a free link is zero in either byte order
        std::memcpy(&raw, heap + size_t{block} * 8, 2);
        if (raw == kFree) break;
    }
    return block;
}

// Takes blocks from the hint on for `len` characters; `previous` is the block
// whose link receives the first new block, or -1 when the descriptor does.
// Each block is written once the next one is found.
void allocate(Runtime& rt, uint8_t* desc, int64_t previous, const uint8_t* text, uint32_t len,
              HeapFullCodes codes, uint32_t search_from) {
    ++rt.heap_writes;
    const int64_t usable_last = last_usable(rt);
    if (usable_last < 0) runtime_error(rt, codes.search);
    const uint32_t last = static_cast<uint32_t>(usable_last);
    uint8_t* heap = rt.heap.data();
    uint32_t block = next_free(heap, search_from, last);
    if (block > last) runtime_error(rt, codes.search);
    if (previous < 0) {
        desc[3] = 0;
        desc[4] = static_cast<uint8_t>(block >> 8);
        desc[5] = static_cast<uint8_t>(block);
    } else {
        set_link(rt, static_cast<uint32_t>(previous), static_cast<uint16_t>(block));
    }
    for (;;) {
        uint8_t* b = heap + size_t{block} * 8;
        if (len <= 6) {
            b[0] = 0xFF;  // the end marker
            b[1] = 0xFF;
            std::memcpy(b + 2, text, len);
            rt.heap_hint = block + 1;
            return;
        }
        const uint32_t next = block + 1 > last ? block + 1 : next_free(heap, block + 1, last);
        if (next > last) {
            // Full: the block stays taken, the chain's last, with its characters.
            b[0] = 0xFF;
            b[1] = 0xFF;
            std::memcpy(b + 2, text, 6);
            runtime_error(rt, block + 1 > last ? codes.further : codes.search);
        }
        const uint16_t link = __builtin_bswap16(static_cast<uint16_t>(next));
        std::memcpy(b, &link, 2);
        std::memcpy(b + 2, text, 6);
        text += 6;
        len -= 6;
        block = next;
    }
}

// Stores text into a descriptor: old blocks released, short text inline.
void store(Runtime& rt, uint8_t* desc, const uint8_t* text, uint32_t len, HeapFullCodes codes, bool element) {
    len = std::min<uint32_t>(len, StrBuf::kMax);
    const uint32_t old = descriptor_length(desc);
    if (old > 3) release_chain(rt, first_block(desc), old);
    std::memset(desc, 0, 6);
    set_length(desc, len);
    if (len <= 3) {
        std::memcpy(desc + 3, text, len);
        return;
    }
    if (element && !usable(rt, rt.heap_hint)) {
        rt.machine.stdio->write("svdatap error...");
        wait_for_input(rt);
        runtime_error(rt, 241);
    }
    allocate(rt, desc, -1, text, len, codes, rt.heap_hint);
}

// A read gives the chain's blocks, 6 characters each, in chain order, cut at
// the descriptor's length (2048 for a capped read). The walk ends early at an
// end marker, a free link or a link into the reserve, so a damaged chain
// reads short instead of reaching foreign memory. Copies the characters
// from..to-1 of that text into dst and returns its length counted up to
// `reach` (at least `to`): parts of a long string cost only the blocks up to
// where they end, and the blocks before them only a link each.
uint32_t walk_chain(const Runtime& rt, const uint8_t* desc, bool capped, uint32_t from, uint32_t to,
                    uint32_t reach, uint8_t* dst) {
    const uint32_t stored = descriptor_length(desc);
    const uint32_t len = capped ? std::min(stored, kReadCap) : stored;
    to = std::min(to, len);
    reach = std::min(std::max(reach, to), len);
    to = std::max(to, from);  // a part that starts past the end copies nothing
    if (stored <= 3) {
        if (from < to) std::memcpy(dst, desc + 3 + from, to - from);
        return reach;
    }
    if (reach == 0 || rt.heap.size() < 16) return 0;
    const uint32_t last_usable = static_cast<uint32_t>((rt.heap.size() - 16) / 8);
    const uint8_t* heap = rt.heap.data();
    uint32_t block = first_block(desc);
    if (block > last_usable) return 0;

    // Blocks wholly before `from` give only their links.
    const uint32_t hops = std::min(from / 6, (reach - 1) / 6);
    for (uint32_t left = hops; left > 0; --left) {
        const uint32_t link = link_at(heap + size_t{block} * 8);
        if (link - 1u >= last_usable) return (hops - left + 1) * 6;  // 0x0000, 0xFFFF or in the reserve
        block = link;
    }
    uint32_t pos = hops * 6;
    // Whole blocks inside the part, all but the last of them: the text goes on
    // past each, so only the link decides.
    if (pos >= from && to >= pos + 12) {
        uint8_t* d = dst + (pos - from);
        for (uint32_t n = (to - pos) / 6 - 1; n > 0; --n) {
            const uint8_t* b = heap + size_t{block} * 8;
            std::memcpy(d, b + 2, 6);
            d += 6;
            const uint32_t link = link_at(b);
            if (link - 1u >= last_usable) return pos + 6;
            block = link;
            pos += 6;
        }
    }
    for (;;) {
        const uint8_t* b = heap + size_t{block} * 8;
        if (pos < to && pos + 6 > from) {
            if (pos >= from && pos + 6 <= to) {
                std::memcpy(dst + (pos - from), b + 2, 6);
            } else {
                const uint32_t lo = std::max(pos, from), hi = std::min(pos + 6, to);
                std::memcpy(dst + (lo - from), b + 2 + (lo - pos), hi - lo);
            }
        }
        if (pos + 6 >= reach) return reach;
        const uint32_t link = link_at(b);
        if (link - 1u >= last_usable) return pos + 6;
        block = link;
        pos += 6;
    }
}

}  // namespace

uint16_t descriptor_length(const uint8_t* desc) { return static_cast<uint16_t>(desc[1] << 8 | desc[2]); }

namespace {

// The kept text of a long string's chain. A chain is kept at its second read
// in a short while, when it is whole; nullptr until then and for a chain that
// is not whole: its reads walk it, and end where it ends.
const HeapTexts::Entry* kept_text(const Runtime& rt, const uint8_t* desc, uint32_t stored) {
    HeapTexts& kept = rt.heap_texts;
    if (kept.owner.size() != rt.heap.size() / 8) kept.reset(rt.heap.size());
    const uint32_t first = first_block(desc);
    if (const HeapTexts::Entry* e = kept.find(first, stored)) return e;
    if (!kept.read_before(first, stored)) return nullptr;
    HeapTexts::Entry* e = kept.claim(rt.heap.data(), rt.heap.size(), first, stored);
    if (e && walk_chain(rt, desc, false, 0, stored, stored, e->text.data()) != stored) {
        kept.drop(static_cast<unsigned>(e - kept.entries.data()));
        return nullptr;
    }
    return e;
}

}  // namespace

uint32_t read_descriptor_part(const Runtime& rt, const uint8_t* desc, bool capped, uint32_t from, uint32_t to,
                              uint32_t reach, StrBuf& out) {
    const uint32_t stored = descriptor_length(desc);
    const uint32_t end = std::min(to, capped ? std::min(stored, kReadCap) : stored);
    uint8_t* dst = out.reserve(end > from ? end - from : 0);
    if (stored >= HeapTexts::kMinLength) {
        if (const HeapTexts::Entry* e = kept_text(rt, desc, stored)) {
            // What the walk gives on a whole chain.
            const uint32_t len = capped ? std::min(stored, kReadCap) : stored;
            const uint32_t known = std::min(std::max(reach, std::min(to, len)), len);
            out.len = end > from ? end - from : 0;
            if (out.len) std::memcpy(dst, e->text.data() + from, out.len);
            return known;
        }
    }
    const uint32_t known = walk_chain(rt, desc, capped, from, to, reach, dst);
    const uint32_t got = std::min(end, known);
    out.len = got > from ? got - from : 0;
    return known;
}

void read_descriptor(const Runtime& rt, const uint8_t* desc, bool capped, StrBuf& out) {
    read_descriptor_part(rt, desc, capped, 0, UINT32_MAX, 0, out);
}

uint32_t read_length(const Runtime& rt, const uint8_t* desc, bool capped) {
    const uint32_t stored = descriptor_length(desc);
    if (stored >= HeapTexts::kMinLength && kept_text(rt, desc, stored))
        return capped ? std::min(stored, kReadCap) : stored;
    return walk_chain(rt, desc, capped, 0, 0, UINT32_MAX, nullptr);
}

std::string_view string_constant(Runtime& rt, uint16_t index) {
    const size_t entry = size_t{index} * 6;
    if (entry + 6 > rt.string_consts.size()) runtime_error(rt, 522);
    const uint8_t* e = &rt.string_consts[entry];
    const uint32_t offset = static_cast<uint32_t>(e[1] << 8 | e[2]);
    const uint32_t length = static_cast<uint32_t>(e[4] << 8 | e[5]);
    // The pool holds P bytes plus a terminating zero; a constant that
    // reaches past it is cut at the pool's end.
    const uint32_t pool = static_cast<uint32_t>(rt.string_pool.empty() ? 0 : rt.string_pool.size() - 1);
    const uint32_t avail = offset >= pool ? 0 : std::min(length, pool - offset);
    if (avail == 0) return {};
    return {reinterpret_cast<const char*>(&rt.string_pool[offset]), avail};
}

bool plain_string(Runtime& rt, Operand op, PlainString& out) {
    switch (op.kind) {
    case kStringVar: case kStringVarF:
        out = PlainString{string_var(rt, op.kind, op.index), nullptr, 0};
        return true;
    case kStringTemp:
        if (op.index >= 200) runtime_error(rt, 515);
        out = PlainString{&rt.string_temps[op.index * 6u], nullptr, 0};
        return true;
    case kStringConst: {
        const std::string_view text = string_constant(rt, op.index);
        out = PlainString{nullptr, text.empty() ? nullptr : reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size())};
        return true;
    }
    default: return false;
    }
}

uint32_t PlainString::part(const Runtime& rt, uint32_t from, uint32_t to, uint32_t reach, StrBuf& out) const {
    if (desc) return read_descriptor_part(rt, desc, true, from, to, reach, out);
    to = std::min(to, len);
    if (from < to) out.assign(text + from, to - from);
    else out.clear();
    return std::min(std::max(reach, to), len);
}

uint32_t PlainString::length(const Runtime& rt) const { return desc ? read_length(rt, desc, true) : len; }

void assign_string_var(Runtime& rt, uint8_t kind, uint16_t index, const uint8_t* text, uint32_t len) {
    const uint32_t at = (kind & kFrame) ? rt.string_base + index : index;
    if (at >= rt.string_capacity) runtime_error(rt, 511);
    store(rt, &rt.strings[at * 6], text, len, kVariableCodes, false);
}

void assign_string_element(Runtime& rt, uint32_t element, const uint8_t* text, uint32_t len) {
    store(rt, &rt.arena[element], text, len, kElementCodes, true);
}

void string_assign(Runtime& rt, Operand op, const uint8_t* text, uint32_t len) {
    switch (op.kind) {
    case kStringVar: case kStringVarF: assign_string_var(rt, op.kind, op.index, text, len); break;
    case kStringElem: case kStringElemF: assign_string_element(rt, element_address(rt, op), text, len); break;
    default:
        if (is_array_kind(op.kind)) element_address(rt, op);
        break;
    }
}

void release_descriptor(Runtime& rt, uint8_t* desc, bool /*by_length*/) {
    const uint32_t len = descriptor_length(desc);
    if (len > 3) release_chain(rt, first_block(desc), len);
    std::memset(desc, 0, 6);
}

namespace {

constexpr uint32_t kUnknownBlock = UINT32_MAX;

// Appends to a temporary; `last` is the number of its chain's last block when
// the caller knows it, else the chain is walked to find it.
void append_to_temporary(Runtime& rt, uint8_t* desc, const uint8_t* text, uint32_t len, uint32_t known_last) {
    const uint32_t old = descriptor_length(desc);
    len = std::min<uint32_t>(len, StrBuf::kMax - old);
    const uint32_t total = old + len;
    if (total <= 3) {
        std::memcpy(desc + 3 + old, text, len);
        set_length(desc, total);
        return;
    }
    if (old <= 3) {
        // The inline characters move to the heap together with the new ones.
        uint8_t joined[3 + StrBuf::kMax];
        std::memcpy(joined, desc + 3, old);
        std::memcpy(joined + old, text, len);
        std::memset(desc, 0, 6);
        set_length(desc, total);
        allocate(rt, desc, -1, joined, total, kTemporaryCodes, rt.heap_hint);
        return;
    }
    // Walk to the last block and fill its free places first.
    const int64_t limit = last_usable(rt);
    const uint8_t* heap = rt.heap.data();
    uint32_t last = known_last != kUnknownBlock ? known_last : first_block(desc);
    for (uint32_t i = 1; known_last == kUnknownBlock && i < (old + 5) / 6 && last <= limit; ++i) {
        const uint16_t link = static_cast<uint16_t>(heap[last * 8] << 8 | heap[last * 8 + 1]);
        if (link == kLast || link == kFree) break;
        last = link;
    }
    if (last > limit) runtime_error(rt, 244);
    const uint32_t used = old - ((old - 1) / 6) * 6;
    const uint32_t fill = std::min<uint32_t>(6 - used, len);
    // This block may lie in another chain too (chains cross where a stale
    // descriptor's blocks were taken again): its characters and link change.
    rt.heap_texts.touch(last);
    ++rt.heap_writes;
    std::memcpy(&rt.heap[last * 8 + 2 + used], text, fill);
    set_length(desc, total);
    if (fill == len) return;
    if (!usable(rt, rt.heap_hint)) runtime_error(rt, 245);
    allocate(rt, desc, last, text + fill, len - fill, kTemporaryCodes, rt.heap_hint);
}

}  // namespace

void build_temporary(Runtime& rt, int mode, uint16_t k, const uint8_t* text, uint32_t len) {
    if (k >= 200) runtime_error(rt, 513);
    uint8_t* desc = &rt.string_temps[k * 6u];
    if (mode == 0) store(rt, desc, text, len, kVariableCodes, false);
    else append_to_temporary(rt, desc, text, len, kUnknownBlock);
}

void build_concatenation(Runtime& rt, uint16_t k, const uint8_t* left, uint32_t left_len, const uint8_t* right,
                         uint32_t right_len) {
    build_temporary(rt, 0, k, left, left_len);
    // A copy that went to the heap ended its chain in the block below the hint.
    uint8_t* desc = &rt.string_temps[k * 6u];
    append_to_temporary(rt, desc, right, right_len, descriptor_length(desc) > 3 ? rt.heap_hint - 1 : kUnknownBlock);
}

void replace_substring(Runtime& rt, const uint8_t* source, uint32_t source_len) {
    const Operand target = read_operand(rt);
    const bool element = target.kind == kStringElem || target.kind == kStringElemF;
    uint32_t element_at = 0;
    if (element) element_at = element_address(rt, target);
    else if (is_array_kind(target.kind)) element_address(rt, target);
    const double start = fetch_real(rt, read_operand(rt));
    double count = fetch_real(rt, read_operand(rt));
    if (count > 2048) count = 2048;

    StrBuf text;
    if (element) read_descriptor(rt, &rt.arena[element_at], false, text);
    else if (target.kind == kStringVar || target.kind == kStringVarF) fetch_string(rt, target, text);
    else return;

    const int32_t p0 = real_to_int32(start);
    if (p0 > static_cast<int32_t>(text.len)) return;
    int32_t p = p0 < 1 ? 1 : p0;  // a start below 1 writes from the first character
    int32_t n = real_to_int32(count);
    uint32_t from = 0;
    while (n > 0 && p <= static_cast<int32_t>(text.len) && from < source_len) {
        text.data()[p - 1] = source[from++];
        ++p;
        --n;
    }
    if (element) assign_string_element(rt, element_at, text.data(), text.len);
    else assign_string_var(rt, target.kind, target.index, text.data(), text.len);
}

namespace {

inline uint32_t blocks_for(uint32_t len) { return (len + 5) / 6; }

// The chain of `count` blocks from `first` is whole and ascending, and every
// block from `from` to its end that is not its own is taken: released and
// taken again from `from` on, it would get the same blocks. Gives its last.
bool packed_chain(const uint8_t* heap, uint32_t limit, uint32_t first, uint32_t count, uint32_t from, uint32_t& last) {
    uint32_t block = first;
    for (uint32_t i = 1;; ++i) {
        if (block > limit) return false;
        for (; from < block; ++from) {
            if (link_at(heap + size_t{from} * 8) == kFree) return false;
        }
        from = block + 1;
        const uint32_t link = link_at(heap + size_t{block} * 8);
        if (i == count) {
            last = block;
            return link == kLast;
        }
        if (link == kFree || link == kLast || link <= block) return false;
        block = link;
    }
}

}  // namespace

bool append_layout(const Runtime& rt, const uint8_t* var, const uint8_t* temp, uint32_t& var_last,
                   uint32_t& temp_last) {
    const uint32_t var_len = descriptor_length(var), temp_len = descriptor_length(temp);
    if (var_len <= 3 || var_len > kReadCap || temp_len < var_len || blocks_for(temp_len) != blocks_for(var_len))
        return false;
    const int64_t limit = last_usable(rt);
    if (limit < 0) return false;
    const uint8_t* heap = rt.heap.data();
    const uint32_t temp_first = first_block(temp), var_first = first_block(var);
    if (!packed_chain(heap, static_cast<uint32_t>(limit), temp_first, blocks_for(temp_len),
                      std::min(rt.heap_hint, temp_first), temp_last))
        return false;
    if (!packed_chain(heap, static_cast<uint32_t>(limit), var_first, blocks_for(var_len),
                      std::min(temp_last + 1, var_first), var_last))
        return false;
    if (rt.heap_hint != var_last + 1) return false;
    StrBuf a, b;
    walk_chain(rt, var, false, 0, var_len, var_len, a.reserve(var_len));
    walk_chain(rt, temp, false, 0, var_len, var_len, b.reserve(var_len));
    return std::memcmp(a.data(), b.data(), var_len) == 0;
}

bool append_in_place(Runtime& rt, uint8_t* desc, uint32_t& last, uint32_t at, const uint8_t* text, uint32_t len) {
    const int64_t usable_last = last_usable(rt);
    if (usable_last < 0) return false;
    const uint32_t limit = static_cast<uint32_t>(usable_last);
    uint8_t* heap = rt.heap.data();
    const uint32_t used = at - (blocks_for(at) - 1) * 6;
    const uint32_t fill = std::min(6 - used, len);
    uint32_t rest = len - fill;
    // The new blocks are found before anything is written.
    uint32_t block = last;
    for (uint32_t n = blocks_for(rest); n > 0; --n) {
        block = next_free(heap, block + 1, limit);
        if (block > limit) return false;
    }
    rt.heap_texts.touch(last);
    ++rt.heap_writes;
    std::memcpy(heap + size_t{last} * 8 + 2 + used, text, fill);
    text += fill;
    while (rest > 0) {
        const uint32_t next = next_free(heap, last + 1, limit);
        const uint16_t link = __builtin_bswap16(static_cast<uint16_t>(next));
        std::memcpy(heap + size_t{last} * 8, &link, 2);
        uint8_t* b = heap + size_t{next} * 8;
        b[0] = 0xFF;
        b[1] = 0xFF;
        const uint32_t n = std::min<uint32_t>(rest, 6);
        std::memcpy(b + 2, text, n);
        text += n;
        rest -= n;
        last = next;
    }
    set_length(desc, at + len);
    rt.heap_hint = last + 1;
    return true;
}

}  // namespace vex
