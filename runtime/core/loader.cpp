/*
 * Turns a program file into a ready runtime state. The file is opened, checked and read whole into
 * memory, then its image is parsed strictly front to back, each field read moving the position on,
 * so the order of the reads is the file format. A fresh load clears the variable tables and sizes
 * the arenas; a re-load keeps the shared leading entries of each table and releases the rest.
 * Failures do not return: they report, shut down and throw ProgramEnd.
 */
#include "runtime/core/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/console/console_statements.h"
#include "runtime/core/decimal.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime.h"
#include "runtime/core/strings.h"
#include "runtime/windows/windows_statements.h"

namespace vex {
namespace {

// Entries added to each variable table beyond the image's own count: a program with 40 ints gets
// 40 + 1 + 250 = 291.
constexpr uint32_t kSlack = 250;
constexpr uint8_t kVersionTag = 0x52;  // 'R'
// Launcher, then the largest image the 16-bit counts allow, with room to spare.
constexpr uintmax_t kMaxFileSize = 8u << 20;

// The system's own "Error #N" line, and beside it on standard error what is
// wrong in words, naming the file, for the person who started the run.
[[noreturn]] void loader_error(Runtime& rt, uint16_t code, const std::string& source = {},
                               const std::string& why = {}) {
    // The words go to standard error only; the program's own output gets just the numbered line
    // below.
    if (!why.empty()) {
        if (source.empty()) std::fprintf(stderr, "runvex: %s\n", why.c_str());
        else std::fprintf(stderr, "runvex: %s: %s\n", source.c_str(), why.c_str());
    }
    char line[32];
    std::snprintf(line, sizeof line, "Error #%u\n", code);
    rt.machine.stdio->write(line);
    shutdown(rt);
    throw ProgramEnd{RunResult{code, code, false}};
}

// Reads the image's fields; a read past the end of the file is error 235.
class ImageReader {
public:
    // Neither the bytes nor the source name is copied, so both must outlive the reader.
    ImageReader(Runtime& rt, const uint8_t* data, size_t size, const std::string& source)
        : rt_(rt), data_(data), size_(size), source_(source) {}

    const uint8_t* take(size_t n) {
        // pos_ never passes size_, so the subtraction cannot wrap, while pos_ + n could for a huge
        // n. The message counts from the start of the file, hence the added kImageOffset.
        if (n > size_ - pos_)
            loader_error(rt_, 235, source_,
                         "the program image ends early (at byte " + std::to_string(kImageOffset + size_) +
                             ", inside a field that starts at byte " + std::to_string(kImageOffset + pos_) + ")");
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    // A 4-byte big-endian field of which the low 16 bits count.
    uint16_t field() {
        // Bytes 00 00 01 2C give 300; the first two are skipped unread.
        const uint8_t* p = take(4);
        return static_cast<uint16_t>(p[2] << 8 | p[3]);
    }
    uint8_t field_last_byte() { return take(4)[3]; }
    const std::string& source() const { return source_; }

private:
    Runtime& rt_;
    const uint8_t* data_;
    size_t size_;
    const std::string& source_;
    size_t pos_ = 0;
};

template <typename T>
void size_variable_table(std::vector<T>& table, uint32_t capacity, uint32_t keep, LoadMode mode) {
    // A re-load leaves entries below keep as they were and resets the others, including those the
    // old program used. The resize itself preserves old values, so the loop is what stops them
    // leaking into the new program.
    if (mode == LoadMode::Fresh) {
        table.assign(capacity, T{});
        return;
    }
    table.resize(capacity);
    for (uint32_t i = keep; i < capacity; ++i) table[i] = T{};
}

// Constants are stored as decimal text in fixed widths: 10 characters for an int, 15 for a long,
// 13 for a real. The fields follow one another without a terminator, so the width has to be passed
// to each conversion.
void read_constants(Runtime& rt, ImageReader& in) {
    const uint16_t ints = in.field();
    rt.int_consts.assign(ints, 0);
    for (uint32_t i = 0; i < ints; ++i) {
        const char* text = reinterpret_cast<const char*>(in.take(10));
        rt.int_consts[i] = static_cast<int16_t>(decimal_to_long(text, 10));
    }
    const uint16_t longs = in.field();
    rt.long_consts.assign(longs, 0);
    for (uint32_t i = 0; i < longs; ++i) {
        const char* text = reinterpret_cast<const char*>(in.take(15));
        rt.long_consts[i] = decimal_to_long(text, 15);
    }
    // The tag sits between the longs and the reals but is judged only after the reals are read, so
    // an image that ends inside them reports error 235 rather than a wrong version.
    const uint8_t version = in.take(4)[3];
    const uint16_t reals = in.field();
    rt.real_consts.assign(reals, 0.0f);
    for (uint32_t i = 0; i < reals; ++i) {
        const char* text = reinterpret_cast<const char*>(in.take(13));
        rt.real_consts[i] = static_cast<float>(decimal_to_real(text, 13));
    }
    if (version != kVersionTag) {
        char why[96];
        std::snprintf(why, sizeof why, "runvex: %s%snot a program image of this runtime (version tag 0x%02X, not 0x%02X)\n",
                      in.source().c_str(), in.source().empty() ? "" : ": ", version, kVersionTag);
        std::fputs(why, stderr);
        rt.machine.stdio->write("Runtime library incorrect version");
        wait_for_input(rt);
        shutdown(rt);
        throw ProgramEnd{RunResult{1, 0, false}};
    }
}

// The shares are 35 and 50 percent of free memory, each capped at 65535 bytes. With 100000 bytes
// free they are 35000 and 50000; with 200000 both reach the cap.
void size_arenas(Runtime& rt) {
    const uint64_t free = rt.machine.free_memory;
    const uint32_t arena = static_cast<uint32_t>(std::min<uint64_t>(free * 35 / 100, 65535));
    const uint32_t heap = static_cast<uint32_t>(std::min<uint64_t>(free * 50 / 100, 65535));
    windows::windows_fresh_start(rt);
    rt.arrays.fill(ArrayDescriptor{});
    rt.array_base = 0;
    rt.arena.reset(arena);
    rt.arena_top = 0;
    rt.heap.reset(heap);
    ++rt.heap_writes;
    // Must be given the same size as the heap: claim refuses to keep a text when its owner table
    // does not match the heap's size.
    rt.heap_texts.reset(heap);
    rt.heap_hint = 0;
}

}  // namespace

// Keeps the shared arrays over a re-load and gives up the others. The order matters: strings held
// by unshared arrays are released first, because packing the shared arrays down can overwrite the
// descriptors that lead to them.
void release_unshared(Runtime& rt) {
    const uint32_t shared = std::min<uint32_t>(rt.header.shared_arrays, rt.arrays.size());
    for (uint32_t a = shared; a < rt.arrays.size(); ++a) {
        ArrayDescriptor& d = rt.arrays[a];
        // Type 5 arrays hold 6-byte string descriptors, which own heap blocks; other types have
        // nothing outside the arena to give back.
        if (d.type != 5) continue;
        for (uint32_t e = d.start + 3u * d.dims; e + 6 <= d.end && e + 6 <= rt.arena.size(); e += 6) {
            release_descriptor(rt, &rt.arena[e], true);
        }
    }
    if (shared != 0) {
        uint32_t free = 0;
        // Each round places the lowest array not yet placed at the first free byte. Shared arrays
        // at 40..100 and 150..200 move to 0..60 and 60..110, and arena_top becomes 110. Going
        // upwards means a move never lands on a shared array still waiting.
        for (;;) {
            ArrayDescriptor* lowest = nullptr;
            for (uint32_t a = 0; a < shared; ++a) {
                ArrayDescriptor& d = rt.arrays[a];
                if (d.type != 0 && d.start >= free && (!lowest || d.start < lowest->start)) lowest = &d;
            }
            if (!lowest) break;
            const uint32_t size = lowest->end - lowest->start;
            if (lowest->start > free && lowest->end <= rt.arena.size()) {
                // Source and target can overlap when the gap is smaller than the array, so memcpy
                // would not do.
                std::memmove(&rt.arena[free], &rt.arena[lowest->start], size);
                lowest->start = free;
                lowest->end = free + size;
            }
            free = lowest->end;
        }
        rt.arena_top = free;
    }
    for (uint32_t a = shared; a < rt.arrays.size(); ++a) {
        // Type 0 is what makes the element reads turn away from the array, so the stale end and
        // dims left here are not used by them.
        if (rt.arrays[a].type != 0) {
            rt.arrays[a].type = 0;
            rt.arrays[a].start = 0;
        }
    }
}

// The parts that are kept are copied into rt, so parsing leaves no pointer into file. rt is
// changed while reading, so an error midway leaves it partly replaced; the throw ensures the old
// program is not resumed in that state.
void load_program_bytes(Runtime& rt, const uint8_t* file, size_t size, LoadMode mode, const std::string& source) {
    const bool fresh = mode == LoadMode::Fresh;
    rt.trap_mode = 0;
    console::console_reset_for_load(rt);

    // Has to precede the subtraction below, which would wrap to a huge size for a shorter file.
    if (size < kImageOffset)
        loader_error(rt, 235, source,
                     size == 0 ? std::string("the file is empty, not a program")
                               : "the file is too short to be a program (" + std::to_string(size) +
                                     " bytes; a program image starts at byte " + std::to_string(kImageOffset) + ")");
    ImageReader in(rt, file + kImageOffset, size - kImageOffset, source);

    in.field();  // reserved
    // Declarators are initialised left to right, so the four reads follow the file's order. A
    // re-load reads them too, to move past them, but keeps the first program's screen and name.
    const uint16_t left = in.field(), top = in.field(), right = in.field(), bottom = in.field();
    const uint8_t* name = in.take(30);
    if (fresh) {
        rt.header.screen_left = left;
        rt.header.screen_top = top;
        rt.header.screen_right = right;
        rt.header.screen_bottom = bottom;
        std::memcpy(rt.header.program_name, name, 30);
        rt.header.program_name[30] = 0;
    }
    rt.depth = 0;

    // The new image's counts, not the old program's, decide how much survives a re-load, so they
    // must be set before any table is resized.
    rt.header.shared_ints = in.field();
    rt.header.shared_longs = in.field();
    rt.header.shared_reals = in.field();
    rt.header.shared_arrays = in.field();
    rt.header.shared_strings = in.field();
    const uint8_t functions = in.field_last_byte();
    if (functions > rt.user_functions.size()) {
        loader_error(rt, 236, source,
                     "the program declares " + std::to_string(functions) + " user functions; at most " +
                         std::to_string(rt.user_functions.size()) + " fit");
    }
    for (uint32_t f = 0; f < functions; ++f) {
        rt.user_functions[f].entry_offset = in.field();
        rt.user_functions[f].result_kind = in.field_last_byte();
    }
    // A re-load overwrites the first F entries; later ones keep the old program's.
    rt.user_function_count = fresh ? functions : std::max(rt.user_function_count, functions);

    FrameRecord& main = rt.frames[0];
    // Held in 32 bits so that a count of 65535 plus the slack does not wrap.
    const uint32_t ints = in.field();
    size_variable_table(rt.ints, ints + 1 + kSlack, rt.header.shared_ints, mode);
    main.own.ints = static_cast<uint16_t>(ints + 1);
    if (fresh) rt.palette_table.assign(256 * 4, 0);

    const uint32_t longs = in.field();
    size_variable_table(rt.longs, longs + 1 + kSlack, rt.header.shared_longs, mode);
    main.own.longs = static_cast<uint16_t>(longs + 1);

    const uint32_t reals = in.field();
    // One entry more than the shared count is kept here, unlike the ints and longs.
    size_variable_table(rt.reals, reals + 1 + kSlack, rt.header.shared_reals + 1u, mode);
    main.own.reals = static_cast<uint16_t>(reals + 1);

    in.field();  // reserved

    const uint32_t strings = in.field();
    const uint32_t capacity = strings + kSlack;
    if (fresh) {
        rt.strings.assign(capacity * 8, 0);
    } else {
        // Runs to the old capacity, so it must come before string_capacity changes. Zeroing a
        // descriptor without releasing it first would lose its heap blocks.
        for (uint32_t s = rt.header.shared_strings; s < rt.string_capacity; ++s) {
            uint8_t* desc = &rt.strings[s * 6];
            if (descriptor_length(desc) != 0) release_descriptor(rt, desc, false);
        }
        rt.strings.resize(capacity * 8);
        for (uint32_t s = rt.header.shared_strings; s < capacity; ++s) std::memset(&rt.strings[s * 6], 0, 6);
    }
    rt.string_capacity = capacity;
    main.own.strings = static_cast<uint16_t>(strings + 1);

    main.own.arrays = in.field();

    read_constants(rt, in);

    const uint16_t pool = in.field();
    const uint8_t* pool_bytes = in.take(pool);
    rt.string_pool.assign(pool_bytes, pool_bytes + pool);
    // One zero byte past the end, so the pool is never empty, even with no texts in the image.
    rt.string_pool.push_back(0);
    const uint16_t table = in.field();
    const uint8_t* table_bytes = in.take(table);
    rt.string_consts.assign(table_bytes, table_bytes + table);

    rt.data_start = rt.data_pointer = in.field();
    rt.return_depth = 0;

    const uint16_t code_size = in.field();
    const uint8_t* code = in.take(code_size);
    rt.code.reset(Runtime::kCodeBufferSize);
    std::memcpy(rt.code.data(), code, code_size);
    rt.code_size = code_size;
    rt.pc = 0;
    // Decoded blocks can be freed unless a user function's expression is running.
    rt.expressions.reset(rt.code_size, rt.nesting == 0);
    // The tables above may have moved in memory, so no loop level may keep a counter pointer from
    // before the load.
    for (LoopLevel& loop : rt.loops) loop.int_counter = nullptr;

    rt.int_base = rt.long_base = rt.real_base = rt.string_base = 0;
    // Left to the end because release_unshared relies on the new shared array count.
    if (fresh) size_arenas(rt);
    else release_unshared(rt);
}

namespace {

void load_from(Runtime& rt, int fd, LoadMode mode, const std::string& source) {
    // Only regular files of a size an image can have: a device or a pipe
    // would never end.
    struct stat st {};
    if (fstat(fd, &st) != 0) loader_error(rt, 235, source, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) loader_error(rt, 235, source, "this is a folder, not a program file");
    if (!S_ISREG(st.st_mode))
        loader_error(rt, 235, source, "this is not a regular file (a device, a pipe or a socket), not a program file");
    if (static_cast<uintmax_t>(st.st_size) > kMaxFileSize)
        loader_error(rt, 235, source,
                     "the file is too large to be a program (" + std::to_string(st.st_size) + " bytes; at most " +
                         std::to_string(kMaxFileSize) + ")");
    // Read straight into the vector, sized by the status and one byte more,
    // so that the read which finds the end needs no room made for it.
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(st.st_size) + 1);
    std::vector<uint8_t>& b = *bytes;
    size_t used = 0;
    for (;;) {
        // The buffer starts with at least one byte, even for an empty file, so doubling always
        // makes room.
        if (used == b.size()) b.resize(2 * used);  // the file grew while it was read
        const ssize_t r = ::read(fd, b.data() + used, b.size() - used);
        // A signal interrupted the read before any data came; it is simply repeated.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) loader_error(rt, 235, source, "reading it failed");
        if (r == 0) break;
        used += static_cast<size_t>(r);
        // The size test above saw only the size at that moment; this one bounds a file that keeps
        // growing.
        if (used > kMaxFileSize) loader_error(rt, 235, source, "the file grew too large while it was read");
    }
    b.resize(used);
    // Shared ownership keeps the raw bytes alive in rt after this function returns.
    rt.file_bytes = bytes;
    load_program_bytes(rt, bytes->data(), bytes->size(), mode, source);
}

}  // namespace

void load_program(Runtime& rt, const std::string& path, LoadMode mode) {
    if (path.empty()) loader_error(rt, 235, {}, "no program file was given (runvex --help shows how to start one)");
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; load_from then turns the
    // pipe away by its file type.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        loader_error(
            rt, 235, path,
            errno == ENOENT ? std::string("no such file") : std::string("cannot be opened: ") + std::strerror(errno));
    }
    // Closes the file on the error path as well, where loader_error leaves by throwing.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    load_from(rt, fd, mode, path);
}

// The descriptor stays the caller's to close, and reading starts at its current position, so it
// should be at the start of the file.
void load_program_fd(Runtime& rt, int fd, LoadMode mode, const std::string& source) {
    if (fd < 0) loader_error(rt, 235, source, "no such program file on the program's drives");
    load_from(rt, fd, mode, source);
}

}  // namespace vex
