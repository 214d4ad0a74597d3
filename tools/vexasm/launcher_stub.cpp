#include "tools/vexasm/launcher_stub.h"

#include <cstring>

#include "runtime/core/loader.h"

namespace vex::vexasm {
namespace {

std::string build_stub() {
    std::string s(kImageOffset, '\0');
    auto put16 = [&](size_t at, unsigned v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    };
    // DOS executable header (little-endian words): the whole file counts as
    // the load image, so DOS would load all of it; the header is 2 paragraphs.
    s[0] = 'M';
    s[1] = 'Z';
    put16(0x02, kImageOffset % 512);        // bytes in the last page
    put16(0x04, (kImageOffset + 511) / 512);  // pages
    put16(0x06, 0);                         // relocations
    put16(0x08, 2);                         // header paragraphs
    put16(0x0A, 0);                         // extra paragraphs needed
    put16(0x0C, 0xFFFF);                    // extra paragraphs wanted
    put16(0x0E, 0);                         // stack segment
    put16(0x10, 0x0100);                    // stack pointer
    put16(0x14, 0);                         // entry offset
    put16(0x16, 0);                         // entry segment
    put16(0x18, 0x1C);                      // relocation table offset
    // Code at the load image start: push cs; pop ds; mov dx,msg; mov ah,9;
    // int 21h; mov ax,4C01h; int 21h; then the message.
    static const unsigned char code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                         0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    std::memcpy(&s[0x20], code, sizeof code);
    static const char message[] = "This program needs runvex.\r\n$";
    std::memcpy(&s[0x20 + sizeof code], message, sizeof message - 1);
    return s;
}

}  // namespace

const std::string& launcher_stub() {
    static const std::string stub = build_stub();
    return stub;
}

bool is_launcher_stub(const unsigned char* data, unsigned long size) {
    return size >= kImageOffset && std::memcmp(data, launcher_stub().data(), kImageOffset) == 0;
}

}  // namespace vex::vexasm
