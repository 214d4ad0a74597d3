// DOS file handles on host file descriptors: open with share modes, text or
// binary translation, read, write, seek, and region locks.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_error.h"

namespace vex::platform {

// Open flags in the run-time library's sopen form; the low two bits are the
// access code (3 is invalid). The open statement ors its access byte into them.
enum : uint16_t {
    kOpenRead = 0x0000,
    kOpenWrite = 0x0001,
    kOpenReadWrite = 0x0002,
    kOpenAccessMask = 0x0003,
    kOpenCreate = 0x0100,
    kOpenTruncate = 0x0200,
    kOpenExclusive = 0x0400,
    kOpenText = 0x4000,
    kOpenBinary = 0x8000,
};

enum class SeekFrom { kStart = 0, kCurrent = 1, kEnd = 2 };

class FileTable {
public:
    static constexpr int kFirstHandle = 5;  // 0..4 are DOS's standard devices
    static constexpr int kMaxHandles = 40;

    FileTable() = default;
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable() { close_all(); }

    // Opens the entry `name` of the folder `dir_fd` as the drive table
    // resolved it; `exists` tells whether it names an existing entry. A file
    // whose permission bits have no write bit is read-only, whoever runs
    // the program: opening it for writing is refused.
    DosError open(int dir_fd, const std::string& name, bool exists, uint16_t flags, uint8_t share_mode, int& handle);
    // A handle on a character device: its bytes go to and come from `devices`.
    DosError open_device(DosDevice device, uint16_t flags, int& handle);
    void set_devices(CharacterDevices* devices) { devices_ = devices; }
    DosError close(int handle);
    DosError read(int handle, uint8_t* buf, uint32_t n, uint32_t& got);
    // Read-only binary handles read ahead. For readers that scan text a
    // byte at a time: the bytes read ahead and not handed out yet; with
    // `refill`, refilled from the file when none are left (n == 0 then: the
    // end of the file, or a refill that failed). The reader hands out what
    // it used with take_ahead before any other operation on the handle.
    // False for a handle that does not read ahead. Inline: the readers ask
    // for every line.
    bool read_ahead_bytes(int handle, const uint8_t*& bytes, size_t& n, bool refill) {
        OpenFile* f = file(handle);
        if (!f || !f->reads_ahead) return false;
        if (refill && f->ahead_pos == f->ahead.size()) FileTable::refill(*f);  // a failed refill leaves nothing
        bytes = f->ahead.data() + f->ahead_pos;
        n = f->ahead.size() - f->ahead_pos;
        return true;
    }
    void take_ahead(int handle, size_t n) {
        OpenFile* f = file(handle);
        if (f && f->reads_ahead) f->ahead_pos += std::min(n, f->ahead.size() - f->ahead_pos);
    }
    // Writes all n bytes or reports why not (a full disk among others).
    // Output of write-only handles is gathered and goes to the file at the
    // latest on the next other operation on the handle, or on close.
    DosError write(int handle, const uint8_t* buf, uint32_t n);
    DosError flush(int handle);
    // Write-behind as a disk cache does it: output gathered more than
    // kWriteBehindMs ago goes to the file, so a run that is killed or loses
    // power keeps everything older than that. Cheap when nothing waits; a
    // failure is reported by the handle's next operation.
    static constexpr uint64_t kWriteBehindMs = 1000;
    void flush_aged() {
        if (oldest_gathered_ms_ != 0 && monotonic_ms() - oldest_gathered_ms_ >= kWriteBehindMs) flush_aged_now();
    }
    DosError seek(int handle, int64_t offset, SeekFrom from, uint32_t& position);
    DosError tell(int handle, uint32_t& position);
    DosError at_end(int handle, bool& end);
    DosError length(int handle, uint32_t& bytes);
    DosError lock(int handle, uint32_t offset, uint32_t length, bool unlock);
    // The byte at a position, even through a write-only handle (-1 past the end).
    DosError byte_at(int handle, uint32_t position, int& byte);
    bool is_open(int handle) const;
    void close_all();

private:
    struct OpenFile {
        int fd = -1;
        DosDevice device = DosDevice::kNone;  // a device handle has no descriptor
        bool in_use() const { return fd >= 0 || device != DosDevice::kNone; }
        int lock_fd = -1;  // == fd, or a read-write descriptor of the same file for the locks
        bool lock_writable = false;
        bool text = false;
        bool buffered = false;
        uint16_t access = 0;
        // Gathered output, already translated: kGather + 1 bytes for the
        // buffered handles (a line end can take the last two).
        std::unique_ptr<uint8_t[]> gather;
        size_t pending = 0;
        uint64_t gathered_ms = 0;  // when the oldest pending byte came; 0: none pending
        // Read-only binary handles read ahead: the text readers take a byte
        // at a time. Bytes not yet handed out are given back on a seek.
        bool reads_ahead = false;
        std::vector<uint8_t> ahead;
        size_t ahead_pos = 0;
        DosError write_error = DosError::kNone;
        std::vector<std::pair<uint32_t, uint32_t>> regions;  // locked (offset, length)
    };
    static constexpr size_t kGather = 4096;

    OpenFile* file(int handle) {
        const int slot = handle - kFirstHandle;
        if (slot < 0 || slot >= kMaxHandles || !files_[slot].in_use()) return nullptr;
        return &files_[slot];
    }
    const OpenFile* file(int handle) const {
        const int slot = handle - kFirstHandle;
        if (slot < 0 || slot >= kMaxHandles || !files_[slot].in_use()) return nullptr;
        return &files_[slot];
    }
    DosError drain(OpenFile& f);
    DosError write_device(OpenFile& f, const uint8_t* buf, uint32_t n);
    static uint64_t monotonic_ms();
    void flush_aged_now();
    static bool refill(OpenFile& f);
    static void give_back(OpenFile& f);
    static DosError write_all(int fd, const uint8_t* p, size_t n);

    std::array<OpenFile, kMaxHandles> files_{};
    CharacterDevices* devices_ = nullptr;
    uint64_t oldest_gathered_ms_ = 0;  // the earliest gathered_ms of any handle (a bound); 0: none
};

}  // namespace vex::platform
