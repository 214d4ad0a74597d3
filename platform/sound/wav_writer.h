// A 16-bit mono WAV file of everything the machine sounds. The header's
// sizes are brought up to date every time samples reach the file, so the
// file is whole however the run ends, even when the process is killed.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/audio_sink.h"

namespace vex::platform {

class WavWriter : public AudioSink {
public:
    ~WavWriter() override;

    // False (with `problem` set) when the file cannot be created.
    bool open(const std::string& path, std::string& problem);

    void write(const int16_t* samples, size_t count) override;
    void finish() override;

    uint64_t samples_written() const { return written_; }

private:
    void flush();

    int fd_ = -1;
    std::string path_;
    std::vector<uint8_t> pending_;
    uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace vex::platform
