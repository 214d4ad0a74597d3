// DOS standard input and output as the runtime sees them: the runtime-error
// lines, the "Waiting for input" read and the bell go through here.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace vex::platform {

class DosStdio {
public:
    virtual ~DosStdio() = default;
    // Code page 437 bytes written to DOS standard output.
    virtual void write(std::string_view bytes) = 0;
    // The next byte of DOS standard input, or -1 when no more will ever come.
    virtual int read_char() = 0;
    virtual void flush() {}
};

// Standard output and input of the host process. Bytes above 127 are shown
// as the UTF-8 form of their code page 437 glyph.
class HostStdio final : public DosStdio {
public:
    void write(std::string_view bytes) override;
    int read_char() override;
    void flush() override;
};

// A recorder for tests and embedders: output collected, input from a string.
class MemoryStdio final : public DosStdio {
public:
    explicit MemoryStdio(std::string input = {}) : input_(std::move(input)) {}
    void write(std::string_view bytes) override { output.append(bytes); }
    int read_char() override {
        if (pos_ >= input_.size()) return -1;
        return static_cast<unsigned char>(input_[pos_++]);
    }
    std::string output;

private:
    std::string input_;
    size_t pos_ = 0;
};

}  // namespace vex::platform
