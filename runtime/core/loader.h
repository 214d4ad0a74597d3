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

// Loads the file at `path`. Failures print "Error #%u", explain on standard
// error what is wrong with which file, and end the run.
void load_program(Runtime& rt, const std::string& path, LoadMode mode);
// Loads from an open descriptor of the file (chain opens it through the DOS
// layer; -1: it could not); the descriptor stays open. `source` names the
// file in the explanation of a refusal.
void load_program_fd(Runtime& rt, int fd, LoadMode mode, const std::string& source);

// Loads from a whole launcher file already in memory (tests, fuzzing);
// `source` names it in the explanation of a refusal.
void load_program_bytes(Runtime& rt, const uint8_t* file, size_t size, LoadMode mode,
                        const std::string& source = {});

// Re-load: release the strings and arrays that are not shared, compact the arena.
void release_unshared(Runtime& rt);

}  // namespace vex
