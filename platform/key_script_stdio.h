// Host standard output, and standard input that a key script can stand in
// for: with a script, its characters are the input and nothing else is read,
// so a run never waits for keys that will not come.
#pragma once
#include <optional>
#include <string>

#include "platform/dos_stdio.h"

namespace vex::platform {

class KeyScriptStdio final : public DosStdio {
public:
    explicit KeyScriptStdio(std::optional<std::string> script) : script_(std::move(script)) {}
    void write(std::string_view bytes) override { host_.write(bytes); }
    void flush() override { host_.flush(); }
    int read_char() override {
        if (!script_) return host_.read_char();
        if (pos_ >= script_->size()) return -1;
        return static_cast<unsigned char>((*script_)[pos_++]);
    }

private:
    HostStdio host_;
    std::optional<std::string> script_;
    size_t pos_ = 0;
};

}  // namespace vex::platform
