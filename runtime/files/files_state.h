// The file channels of a run: the channel table with each channel's record
// buffer and field table, and the one directory search in progress.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dos/dos_find.h"
#include "runtime/files/serial_state.h"

namespace vex::files {

enum ChannelMode : uint16_t {
    kModeRandom = 1,
    kModeInput = 2,
    kModeOutput = 3,
    kModeBinary = 4,
    kModeAppend = 5,
    kModeSerial = 6,
};

constexpr uint8_t kNoLookahead = 26;
constexpr int kChannelSlots = 10;
constexpr int kFieldEntries = 128;
constexpr int32_t kMaxRecord = 2048;   // record length and binary transfer
constexpr uint32_t kMaxLine = 255;
constexpr uint32_t kMaxItem = 256;

// One record field: where a string variable or string array element sits
// in the record. For an element, `place` is its offset from the start of its
// array, so the entry survives a move of the array in the arena.
struct FieldEntry {
    uint16_t kind = 0;   // 2, 66 string variable; 5, 69 string array element; 0 unused
    uint16_t first = 0;  // first and last byte in the record, inclusive
    uint16_t last = 0;
    uint32_t place = 0;
    uint16_t index = 0;  // the variable's index or the array's descriptor number
};

struct Channel {
    int handle = -1;  // DOS file handle
    uint16_t mode = 0;
    int16_t number = 0;  // 0: the slot is unused
    uint16_t column = 1;
    uint16_t end_flag = 0;
    uint8_t lookahead = kNoLookahead;
    int32_t record_length = 0;
    uint16_t field_count = 0;
    uint32_t next_field = 0;
    SerialSettings serial;
    std::unique_ptr<FieldEntry[]> fields;  // random channels: kFieldEntries entries
    std::vector<uint8_t> record;           // random channels: the current record; serial: the receive buffer
};

struct FilesState {
    std::array<Channel, kChannelSlots> channels{};
    SerialPortOwners ports;

    // The directory search functions' one search and the kind they want.
    platform::FindState search;
    uint16_t wanted_attribute = 0;
};

}  // namespace vex::files
