// The DOS printer device. Bytes go to a host file (appended) or to the
// standard input of a host command ("|COMMAND", for example a print spooler);
// without a setting they go to LPT1.TXT in the current directory. The target
// is opened at the first byte; every line end and close() write the bytes out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace vex::platform {

class Printer {
public:
    Printer() = default;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer() { close(); }

    // FILE or |COMMAND; takes effect at the next open.
    void set_target(std::string target) {
        close();
        target_ = std::move(target);
    }
    const std::string& target() const { return target_; }

    // Opens the target file for appending and returns its descriptor (-1
    // with errno set). The machine opens it through its drives when it lies
    // on one, so a program cannot turn the printer file into a link.
    using FileOpener = std::function<int(const std::string& path)>;
    void set_file_opener(FileOpener opener) { opener_ = std::move(opener); }

    // DOS printer output (function 5): no status is given back.
    void write(uint8_t byte);
    // Writes out what is buffered and keeps the target open.
    void flush();
    // Writes out and closes (a command's input reaches its end).
    void close();

    // Host failures are reported once on standard error, then bytes are dropped.
    bool failed() const { return failed_; }

private:
    void open();

    std::string target_ = "LPT1.TXT";
    FileOpener opener_;
    std::FILE* out_ = nullptr;
    bool is_pipe_ = false;
    bool failed_ = false;
    std::string pending_;
};

}  // namespace vex::platform
