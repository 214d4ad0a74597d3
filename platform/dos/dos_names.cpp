#include "platform/dos/dos_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"
#include "platform/dos/dos_folder_index.h"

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

uint8_t dos_attributes(std::string_view host, unsigned mode) {
    uint8_t attr = S_ISDIR(mode) ? kAttrDirectory : S_ISREG(mode) ? kAttrArchive : kAttrSystem;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= kAttrReadOnly;
    if (!host.empty() && host[0] == '.') attr |= kAttrHidden;
    return attr;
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

std::string short_alias(std::string_view host, unsigned attempt) {
    std::string name;
    host_name_to_cp437(host, name);
    const size_t first = name.find_first_not_of('.');
    name = first == std::string::npos ? std::string() : name.substr(first);
    const size_t dot = name.rfind('.');
    std::string base = alias_part(dot == std::string::npos ? name : name.substr(0, dot));
    std::string ext = dot == std::string::npos ? std::string() : alias_part(name.substr(dot + 1));
    if (base.empty()) base = "_";
    if (base.size() > 2) base.resize(2);
    if (ext.size() > 3) ext.resize(3);
    // FNV-1a of the host bytes and the attempt: fixed across runs and builds.
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
    for (char c : host) mix(static_cast<uint8_t>(c));
    for (int k = 0; k < 4; ++k) mix(static_cast<uint8_t>(attempt >> (8 * k)));
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code;
    for (int k = 0; k < 5; ++k) {
        code.push_back(kDigits[h % 36]);
        h /= 36;
    }
    return base + "~" + code + (ext.empty() ? "" : "." + ext);
}

void name_folder_entries(std::vector<FolderName>& names) {
    std::sort(names.begin(), names.end(), [](const FolderName& a, const FolderName& b) { return a.host < b.host; });
    std::unordered_map<std::string, size_t> owner;  // plain DOS name -> entry
    owner.reserve(names.size());
    std::vector<std::string> plain(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        plain[i] = plain_dos_name(names[i].host);
        if (plain[i].empty()) continue;
        auto [it, inserted] = owner.try_emplace(plain[i], i);
        if (!inserted && names[i].host == plain[i] && names[it->second].host != plain[i]) it->second = i;
    }
    std::unordered_set<std::string> taken;
    taken.reserve(names.size());
    for (const auto& [name, i] : owner) {
        names[i].dos = name;
        taken.insert(name);
    }
    for (FolderName& n : names) {
        if (!n.dos.empty()) continue;
        for (unsigned attempt = 0;; ++attempt) {
            std::string alias = short_alias(n.host, attempt);
            if (taken.insert(alias).second) {
                n.dos = std::move(alias);
                break;
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const FolderName& a, const FolderName& b) { return a.dos < b.dos; });
}

}  // namespace vex::platform
