// The loader: program image in a launcher file -> the runtime's tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vex {

struct Runtime;

// Bytes of launcher code in front of every program image.
constexpr size_t kImageOffset = 19697;

enum class LoadMode { Fresh, Reload };

// Loads the file at `path`. Failures print "Error #%u" and end the run.
void load_program(Runtime& rt, const std::string& path, LoadMode mode);
// Loads from an open descriptor of the file (chain opens it through the DOS
// layer); the descriptor stays open.
void load_program_fd(Runtime& rt, int fd, LoadMode mode);

// Loads from a whole launcher file already in memory (tests, fuzzing).
void load_program_bytes(Runtime& rt, const uint8_t* file, size_t size, LoadMode mode);

// Re-load: release the strings and arrays that are not shared, compact the arena.
void release_unshared(Runtime& rt);

}  // namespace vex
