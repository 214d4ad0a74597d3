#include "runtime/files/serial_channel.h"

#include <cctype>
#include <cmath>

#include "runtime/core/errors.h"

namespace vex::files {
namespace {

using platform::SerialPorts;

constexpr uint16_t kErrNoMemory = 1017;

uint32_t ring_waiting(const Channel& c) {
    const uint32_t w = c.serial.write_index, r = c.serial.read_index;
    if (w > r) return w - r;
    if (w == r) return 0;
    return static_cast<uint32_t>(c.record.size()) - r + w;
}

// The receive interrupt routine of a port. The byte is taken from the UART
// only while the buffer has room: otherwise it stays in the receive
// register and the host keeps the ones after it until the program has read.
void receive_routine(void* context) {
    const auto* data = static_cast<const SerialPortOwners::RoutineData*>(context);
    Runtime& rt = *data->runtime;
    SerialPorts& ports = rt.machine.serial;
    const uint16_t base = SerialPorts::base(data->port);
    const uint16_t owner = rt.files.ports.owner[data->port];
    if (owner < kChannelSlots) {
        Channel& c = rt.files.channels[owner];
        const size_t size = c.record.size();
        if (c.mode == kModeSerial && size > 0 && ring_waiting(c) + 1 < size) {
            c.record[c.serial.write_index] = ports.in(base);
            c.serial.write_index = static_cast<uint16_t>(c.serial.write_index + 1u == size ? 0 : c.serial.write_index + 1);
        }
    } else {
        ports.in(base);
    }
    ports.in(base + platform::kUartLineStatus);
    ports.out(SerialPorts::kPicCommand, SerialPorts::kEndOfInterrupt);
    const platform::InterruptRoutine previous = rt.files.ports.saved[data->port];
    if (previous.run) previous.run(previous.context);
}

// The field without its blanks.
std::string_view::size_type copy_field(std::string_view field, char* out, size_t cap) {
    size_t n = 0;
    for (char ch : field) {
        if (ch != ' ' && n < cap) out[n++] = ch;
    }
    return n;
}

}  // namespace

bool parse_serial_name(std::string_view name, char& digit, std::string_view& options) {
    size_t i = name.find_first_not_of(' ');
    if (i == std::string_view::npos || name.size() < i + 5) return false;
    for (const char c : {'C', 'O', 'M'}) {
        if (std::toupper(static_cast<unsigned char>(name[i++])) != c) return false;
    }
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    digit = name[i++];
    while (i < name.size() && name[i] == ' ') ++i;
    if (i >= name.size() || name[i] != ':') return false;
    options = name.substr(i + 1);
    return true;
}

void apply_serial_options(std::string_view list, SerialSettings& s) {
    int field_number = 0;
    size_t start = 0;
    while (field_number < 6 && start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        char f[64];
        const size_t n = copy_field(list.substr(start, comma - start), f, sizeof f);
        start = comma + 1;
        ++field_number;
        if (n == 0) continue;
        switch (field_number) {
        case 1: {
            // A decimal number as the C library reads one: sign, digits, then anything.
            size_t k = 0;
            bool negative = false;
            if (f[k] == '-' || f[k] == '+') negative = f[k++] == '-';
            uint32_t v = 0;
            while (k < n && f[k] >= '0' && f[k] <= '9') v = v * 10 + static_cast<uint32_t>(f[k++] - '0');
            s.rate = negative ? 0u - v : v;
            break;
        }
        case 2: s.parity = static_cast<uint8_t>(f[0]); break;
        case 3: s.data_bits = static_cast<uint8_t>(f[0]); break;
        case 4: s.stop_bits = static_cast<int16_t>(n > 1 && f[1] == '.' ? 1 : static_cast<uint8_t>(f[0]) - '1'); break;
        case 5: s.dtr = n > 1 && f[1] == '1' ? 1 : 0; break;
        case 6: s.rts = n > 1 && f[1] == '1' ? 1 : 0; break;
        }
    }
}

uint16_t serial_line_control(const SerialSettings& s) {
    uint16_t v;
    switch (s.parity) {
    case 'N': v = 0x00; break;
    case 'E': v = 0x18; break;
    case 'O': v = 0x08; break;
    case 'S': v = 0x38; break;
    default: v = 0x28; break;  // mark
    }
    switch (s.data_bits) {
    case '5': break;
    case '6': v |= 1; break;
    case '7': v |= 2; break;
    default: v |= 3; break;
    }
    if (s.stop_bits != 0) v |= 4;
    return v;
}

uint16_t serial_divisor(uint32_t rate) {
    switch (rate) {
    case 300: return 384;
    case 1200: return 96;
    case 2400: return 48;
    case 4800: return 24;
    default: break;
    }
    // Any other rate the UART's clock divides exactly gets its own divisor
    // (9600 runs at 9600, not at the 7200 of divisor 16).
    if (rate >= 50 && rate < 65536 && 115200 % rate == 0) return static_cast<uint16_t>(115200 / rate);
    return 16;
}

uint8_t serial_modem_control(const SerialSettings& s) {
    return static_cast<uint8_t>((s.dtr == 1 ? platform::kMcrDtr : 0) | (s.rts == 1 ? platform::kMcrRts : 0) |
                                platform::kMcrOut2);
}

int serial_setup(Runtime& rt, Channel& c, bool reconfigure) {
    SerialSettings& s = c.serial;
    if (s.port > 1) return 1;
    s.line_control = serial_line_control(s);
    const uint16_t divisor = serial_divisor(s.rate);
    const uint8_t modem = serial_modem_control(s);
    SerialPortOwners& owners = rt.files.ports;
    const int slot = static_cast<int>(&c - rt.files.channels.data());
    if (!reconfigure && owners.owner[s.port] != kPortFree) return 1;

    SerialPorts& ports = rt.machine.serial;
    const uint16_t base = SerialPorts::base(s.port);
    // A byte left over from before the open is dropped. A reconfigure keeps
    // the one that waits for room in the buffer: it is the program's data.
    if (!reconfigure) ports.in(base);
    ports.out(base + platform::kUartLineControl, platform::kLcrDivisorLatch);
    ports.out(base + platform::kUartData, static_cast<uint8_t>(divisor & 0xFF));
    ports.out(base + platform::kUartInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    ports.out(base + platform::kUartLineControl, 0);
    ports.out(base + platform::kUartLineControl, static_cast<uint8_t>(s.line_control));
    ports.out(base + platform::kUartModemControl, modem);
    if (reconfigure) return 0;

    ports.disable_interrupts();
    ports.out(SerialPorts::kPicMask, static_cast<uint8_t>(ports.in(SerialPorts::kPicMask) & ~SerialPorts::irq_bit(s.port)));
    ports.out(base + platform::kUartInterruptEnable, platform::kIerReceived);
    owners.saved[s.port] = ports.get_vector(SerialPorts::vector(s.port));
    owners.routine_data[s.port] = {&rt, s.port};
    ports.set_vector(SerialPorts::vector(s.port), {receive_routine, &owners.routine_data[s.port]});
    owners.ports = &ports;
    owners.owner[s.port] = static_cast<uint16_t>(slot);
    ports.enable_interrupts();
    return 0;
}

void serial_release(Runtime& rt, Channel& c) {
    SerialPortOwners& owners = rt.files.ports;
    const uint16_t port = c.serial.port;
    const int slot = static_cast<int>(&c - rt.files.channels.data());
    if (port > 1 || owners.owner[port] != slot) return;
    SerialPorts& ports = rt.machine.serial;
    ports.disable_interrupts();
    ports.out(SerialPorts::base(port) + platform::kUartModemControl, 0);
    ports.set_vector(SerialPorts::vector(port), owners.saved[port]);
    owners.owner[port] = kPortFree;
    ports.enable_interrupts();
    // What the program sent last still goes out, and then the line drops
    // DTR and RTS.
    ports.drain(1000);
}

void open_serial_channel(Runtime& rt, Channel& slot, std::string_view name, int16_t number, int32_t record_length) {
    char digit = 0;
    std::string_view options;
    parse_serial_name(name, digit, options);
    if (record_length < 0 || record_length > kMaxReceiveBuffer) {
        runtime_error(rt, kErrNoMemory, "a serial channel's buffer must lie between 0 and 32767 bytes");
    }
    slot = Channel{};
    slot.record.assign(static_cast<size_t>(record_length), 0);
    SerialSettings& s = slot.serial;
    s.port = static_cast<uint16_t>(digit - '1');
    apply_serial_options(options, s);
    // The status function reports the port's modem and line status, so a
    // program sees when the far end is there.
    s.status_flag = 1;
    slot.mode = kModeSerial;
    slot.number = number;
    if (serial_setup(rt, slot, false) != 0) {
        slot = Channel{};
        runtime_error(rt, 1, std::string("serial port COM") + digit + ": is not there or belongs to another channel");
    }
    slot.handle = -1;
    slot.record_length = record_length;
    slot.column = 1;
    slot.field_count = 0;
    slot.next_field = 0;
}

void serial_write(Runtime& rt, Channel& c, const uint8_t* bytes, uint32_t n) {
    SerialPorts& ports = rt.machine.serial;
    const uint16_t base = SerialPorts::base(c.serial.port);
    constexpr uint8_t kEmpty = platform::kLsrHoldingEmpty | platform::kLsrShiftEmpty;
    for (uint32_t i = 0; i < n; ++i) {
        // The line takes each byte at once (waiting for a slow far end
        // itself, for a bounded time), so the transmitter is always empty
        // by the next look; the loop stays bounded all the same.
        for (int tries = 0; (ports.in(base + platform::kUartLineStatus) & kEmpty) != kEmpty && tries < 1000; ++tries) {
            ports.service();
        }
        ports.out(base + platform::kUartData, bytes[i]);
    }
}

uint32_t serial_bytes_waiting(Runtime& rt, Channel& c) {
    rt.machine.serial.service();
    return ring_waiting(c);
}

void serial_read(Runtime& rt, Channel& c, double n, StrBuf& out) {
    out.clear();
    SerialPorts& ports = rt.machine.serial;
    ports.service();
    const size_t size = c.record.size();
    // i < n for whole i: ceil(n) bytes at most; a count that is no number asks for none.
    const uint32_t limit = !(n > 0) ? 0 : n >= StrBuf::kMax ? StrBuf::kMax : static_cast<uint32_t>(std::ceil(n));
    uint8_t* dst = out.reserve(limit);
    uint32_t i = 0;
    while (i < limit) {
        if (c.serial.write_index == c.serial.read_index) {
            // Bytes held back while the buffer was full may come in now.
            ports.service();
            if (c.serial.write_index == c.serial.read_index) break;
        }
        dst[i++] = c.record[c.serial.read_index];
        c.serial.read_index = static_cast<uint16_t>(c.serial.read_index + 1u == size ? 0 : c.serial.read_index + 1);
    }
    out.len = i;
}

uint16_t serial_status(Runtime& rt, Channel& c) {
    if (c.serial.status_flag == 0 || c.serial.port > 1) return 0;
    SerialPorts& ports = rt.machine.serial;
    ports.service();
    const uint16_t base = SerialPorts::base(c.serial.port);
    const uint8_t modem = ports.in(base + platform::kUartModemStatus);
    const uint8_t line = ports.in(base + platform::kUartLineStatus);
    return static_cast<uint16_t>((modem & 0xF0) | ((line >> 1) & 0x0F));
}

}  // namespace vex::files
