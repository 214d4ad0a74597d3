// DOS file names on a host file system: the 8.3 form, short aliases for host
// names that do not fit it, and the directory listing every look-up reads.
#pragma once
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace vex::platform {

enum : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// A DOS name (at most twelve characters) held in place with zeros after its
// end: a folder of many thousands of names makes, compares and sorts one for
// each of them without an allocation. No DOS name holds a zero byte, so the
// padded bytes order and compare as the names do.
class DosName {
public:
    static constexpr size_t kMost = 12;

    DosName() = default;
    explicit DosName(std::string_view s) {
        size_ = static_cast<uint8_t>(s.size() < kMost ? s.size() : kMost);
        std::memcpy(text_, s.data(), size_);
    }

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const char* data() const { return text_; }
    std::string_view view() const { return {text_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(text_, size_); }

    // The first eight bytes and the last four as numbers, big-endian: the
    // names are ordered as these pairs are.
    uint64_t leading() const;
    uint32_t trailing() const;
    uint32_t hash() const;

    friend bool operator==(const DosName& a, const DosName& b) { return std::memcmp(a.text_, b.text_, kMost) == 0; }
    friend bool operator<(const DosName& a, const DosName& b) { return std::memcmp(a.text_, b.text_, kMost) < 0; }
    friend bool operator==(const DosName& a, std::string_view b) { return a.view() == b; }

private:
    char text_[kMost]{};
    uint8_t size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const DosName& name);

// Host names (UTF-8) and program names (code page 437).
std::string cp437_name_to_host(std::string_view cp437);
// False when some character of the host name has no code page 437 form
// (those become '_' in `out`).
bool host_name_to_cp437(std::string_view host, std::string& out);

// A character DOS allows in a file name (after upper-casing).
bool is_dos_name_char(uint8_t c);

// The upper-case 8.3 name of a host name that fits the 8.3 form, or "".
std::string plain_dos_name(std::string_view host);
DosName plain_dos_form(std::string_view host);

// Candidate `attempt` (0, 1, ...) of the short alias of a host name that
// does not fit 8.3: up to two characters of its base, a tilde, five
// characters made from the whole host name, and up to three of its last
// extension, as "LO~K3Z9Q.TXT". It depends on the host name alone, so an
// alias stays the same whatever else the folder holds; only two names whose
// first candidates coincide make one of them take a later candidate.
std::string short_alias(std::string_view host, unsigned attempt);
DosName short_alias_form(std::string_view host, unsigned attempt);

// The attribute byte DOS shows for a host entry of this name and mode: the
// read-only bit from the permission bits alone (whoever runs the program),
// hidden for a name that starts with a dot, system for what is neither a
// file nor a folder.
uint8_t dos_attributes(std::string_view host, unsigned mode);

// Upper-cases the ASCII letters of a code page 437 name.
std::string dos_upper(std::string_view name);

}  // namespace vex::platform
