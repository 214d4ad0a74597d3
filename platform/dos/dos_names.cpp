#include "platform/dos/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/cp437.h"

namespace vex::platform {
namespace {

// Decodes one UTF-8 sequence at s[i]; `valid` turns false on a malformed one.
char32_t next_code_point(std::string_view s, size_t& i, bool& valid) {
    const auto b = static_cast<uint8_t>(s[i++]);
    if (b < 0x80) return b;
    int extra = (b >= 0xF0 && b < 0xF8) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
    if (extra < 0 || i + extra > s.size()) {
        valid = false;
        return b;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto c = static_cast<uint8_t>(s[i]);
        if ((c & 0xC0) != 0x80) {
            valid = false;
            return b;
        }
        cp = cp << 6 | (c & 0x3F);
        ++i;
    }
    return cp;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The characters of an alias part: upper case, blanks and dots dropped,
// characters DOS refuses replaced by '_'.
std::string alias_part(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        auto c = static_cast<uint8_t>(ch);
        if (c == ' ' || c == '.') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
        out.push_back(is_dos_name_char(c) ? static_cast<char>(c) : '_');
    }
    return out;
}

uint8_t attributes_of(const std::string& name, const struct stat& st) {
    uint8_t attr = S_ISDIR(st.st_mode) ? kAttrDirectory : S_ISREG(st.st_mode) ? kAttrArchive : kAttrSystem;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') attr |= kAttrHidden;
    return attr;
}

}  // namespace

std::string cp437_name_to_host(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) append_utf8(out, c == 0 ? U'_' : cp437_to_unicode(static_cast<uint8_t>(c)));
    return out;
}

bool host_name_to_cp437(std::string_view host, std::string& out) {
    out.clear();
    bool all = true;
    for (size_t i = 0; i < host.size();) {
        bool valid = true;
        const char32_t cp = next_code_point(host, i, valid);
        const int byte = valid ? (cp < 0x80 ? static_cast<int>(cp) : unicode_to_cp437(cp)) : -1;
        if (byte <= 0) {
            all = false;
            out.push_back('_');
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return all;
}

bool is_dos_name_char(uint8_t c) {
    if (c >= 128) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '@': case '^': case '_': case '`': case '{': case '}': case '~':
        return true;
    default: return false;
    }
}

std::string dos_upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

std::string plain_dos_name(std::string_view host) {
    std::string name;
    if (!host_name_to_cp437(host, name)) return {};
    const size_t dot = name.find('.');
    if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return {};
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return {};
    if (dot != std::string::npos && ext.empty()) return {};
    std::string upper = dos_upper(name);
    for (char c : upper) {
        if (c != '.' && !is_dos_name_char(static_cast<uint8_t>(c))) return {};
    }
    return upper;
}

std::string short_alias(std::string_view host, unsigned n) {
    std::string name;
    host_name_to_cp437(host, name);
    const size_t first = name.find_first_not_of('.');
    name = first == std::string::npos ? std::string() : name.substr(first);
    const size_t dot = name.rfind('.');
    std::string base = alias_part(dot == std::string::npos ? name : name.substr(0, dot));
    std::string ext = dot == std::string::npos ? std::string() : alias_part(name.substr(dot + 1));
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    const std::string suffix = "~" + std::to_string(n);
    const size_t keep = std::min<size_t>(6, 8 - std::min<size_t>(suffix.size(), 7));
    if (base.size() > keep) base.resize(keep);
    return base + suffix + (ext.empty() ? "" : "." + ext);
}

bool path_inside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

DosError list_directory(const std::string& host_dir, const std::string& confine_root, bool with_dots,
                        std::vector<DirEntry>& out) {
    out.clear();
    DIR* dir = opendir(host_dir.c_str());
    if (!dir) return errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound : dos_error_from_errno(errno);
    std::vector<DirEntry> found;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = host_dir + (host_dir.back() == '/' ? "" : "/") + name;
        struct stat st {};
        if (lstat(full.c_str(), &st) != 0) continue;  // gone since readdir
        if (S_ISLNK(st.st_mode)) {
            char real[PATH_MAX];
            if (!realpath(full.c_str(), real) || !path_inside(real, confine_root)) continue;
            if (stat(real, &st) != 0) continue;
        }
        DirEntry e;
        e.host = name;
        e.attr = attributes_of(name, st);
        e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        e.mtime = st.st_mtime;
        found.push_back(std::move(e));
    }
    closedir(dir);

    // Names that fit 8.3 keep their upper-case form unless two host names
    // share it; then the host name already in that form (or else the first
    // by bytes) keeps it and the others get aliases like names that do not fit.
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.host < b.host; });
    std::map<std::string, size_t> owner;  // plain DOS name -> entry
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string plain = plain_dos_name(found[i].host);
        if (plain.empty()) continue;
        auto [it, inserted] = owner.try_emplace(plain, i);
        if (!inserted && found[i].host == plain && found[it->second].host != plain) it->second = i;
    }
    std::set<std::string> taken;
    for (const auto& [plain, i] : owner) {
        found[i].dos = plain;
        taken.insert(plain);
    }
    for (DirEntry& e : found) {
        if (!e.dos.empty()) continue;
        for (unsigned n = 1;; ++n) {
            std::string alias = short_alias(e.host, n);
            if (taken.insert(alias).second) {
                e.dos = std::move(alias);
                break;
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.dos < b.dos; });
    if (with_dots) {
        for (const char* dots : {".", ".."}) {
            DirEntry e;
            e.host = e.dos = dots;
            e.attr = kAttrDirectory;
            out.push_back(std::move(e));
        }
    }
    out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return DosError::kNone;
}

const DirEntry* find_entry(const std::vector<DirEntry>& entries, std::string_view component) {
    std::string name(component);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() > 1 && name.back() == '.' && name != "..") name.pop_back();
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return nullptr;
    const std::string host = cp437_name_to_host(name);
    const std::string upper = dos_upper(name);
    const DirEntry* by_dos = nullptr;
    const DirEntry* by_case = nullptr;
    for (const DirEntry& e : entries) {
        if (e.host == "." || e.host == "..") continue;
        if (e.host == host) return &e;
        if (!by_dos && e.dos == upper) by_dos = &e;
        if (!by_case && ascii_iequal(e.host, host)) by_case = &e;
    }
    return by_dos ? by_dos : by_case;
}

}  // namespace vex::platform
