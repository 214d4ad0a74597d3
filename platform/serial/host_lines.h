// The host lines a port can be attached to, made from the --comN= text.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/serial_line.h"

namespace vex::platform {

// SPEC: none, pty, pty:LINK, tcp:HOST:PORT, listen:[HOST:]PORT, or a device
// path. nullptr with `problem` set when the line cannot be made. What the
// user needs to know to reach the port (the pty's path, the listening
// address) is written to standard error.
std::unique_ptr<SerialLine> open_host_line(std::string_view spec, const std::string& port_name,
                                           const std::atomic<int>* break_signal, std::string& problem);

std::unique_ptr<SerialLine> open_pty_line(const std::string& link, const std::string& port_name,
                                          const std::atomic<int>* break_signal, std::string& problem);
std::unique_ptr<SerialLine> open_device_line(const std::string& path, const std::string& port_name,
                                             const std::atomic<int>* break_signal, std::string& problem);
std::unique_ptr<SerialLine> open_tcp_line(const std::string& host, const std::string& port,
                                          const std::string& port_name, const std::atomic<int>* break_signal,
                                          std::string& problem);
std::unique_ptr<SerialLine> open_listen_line(const std::string& host, const std::string& port,
                                             const std::string& port_name, const std::atomic<int>* break_signal,
                                             std::string& problem);

}  // namespace vex::platform
