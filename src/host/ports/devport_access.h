#pragma once
// The ports through the kernel's /dev/port: the byte at offset N of the file is I/O port N.

#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/port_bus.h"

namespace eprom {

// A port access that the file refused. It ends the program: a card that misses a write can
// leave a part half programmed.
struct PortFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class DevPort final : public PortDevice {
 public:
  // Opens `path` for reading and writing; throws StartError when it cannot.
  explicit DevPort(const std::string& path);
  ~DevPort() override;
  DevPort(const DevPort&) = delete;
  DevPort& operator=(const DevPort&) = delete;

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  // In a child process between fork and exec: the child keeps no descriptor of the file, even
  // should it not exec (the descriptor is close-on-exec as well).
  void close_in_child() const { ::close(fd_); }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace eprom
