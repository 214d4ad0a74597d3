#include "runtime/core/zeroed_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEX_ZEROED_BYTES_FROM_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEX_ZEROED_BYTES_FROM_MALLOC 1
#endif

namespace vex {

#ifdef VEX_ZEROED_BYTES_FROM_MALLOC

// The address sanitizer checks the bounds of what calloc gives, not of
// pages mapped here: its builds take the block from calloc.
void ZeroedBytes::reset(size_t n) {
    if (n <= reserved_ && data_) {
        std::memset(data_, 0, reserved_);
        size_ = n;
        return;
    }
    release();
    if (n == 0) return;
    data_ = static_cast<uint8_t*>(std::calloc(n, 1));
    if (!data_) throw std::bad_alloc();
    size_ = reserved_ = n;
}

void ZeroedBytes::release() {
    std::free(data_);
    data_ = nullptr;
    size_ = reserved_ = 0;
}

#else

namespace {

size_t whole_pages(size_t n) {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

}  // namespace

void ZeroedBytes::reset(size_t n) {
    if (n <= reserved_ && data_) {
        // The pages go back to the kernel and read as zeros when next touched.
        if (::madvise(data_, reserved_, MADV_DONTNEED) != 0) std::memset(data_, 0, reserved_);
        size_ = n;
        return;
    }
    release();
    if (n == 0) return;
    const size_t bytes = whole_pages(n);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(p);
    size_ = n;
    reserved_ = bytes;
}

void ZeroedBytes::release() {
    if (data_) ::munmap(data_, reserved_);
    data_ = nullptr;
    size_ = reserved_ = 0;
}

#endif

bool operator==(const ZeroedBytes& a, const ZeroedBytes& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

}  // namespace vex
