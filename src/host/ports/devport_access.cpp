/*
 * Carries port accesses as one-byte transfers on a file, the port number being the offset. The
 * constructor opens the descriptor that reads and writes share; pread and pwrite take their own
 * offset, so no file position carries over between accesses.
 */
#include "host/ports/devport_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/ground/start_error.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

std::string hex_port(uint16_t port) { return hex_number(port, 3); }

}  // namespace

DevPort::DevPort(const std::string& path) : path_(path) {
  // Close-on-exec: a printer command must not inherit the whole of /dev/port.
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) {
    // Kept before the message is built, since the string work may change errno.
    const int error = errno;
    std::string why = "cannot open " + path + " for the card: " + std::strerror(error);
    if (error == EACCES || error == EPERM) why += " (it needs root or CAP_SYS_RAWIO)";
    throw StartError(why);
  }
}

DevPort::~DevPort() {
  if (fd_ >= 0) ::close(fd_);
}

uint8_t DevPort::in(uint16_t port) {
  uint8_t value = 0xFF;
  ssize_t n;
  // A signal can interrupt the call before a byte is moved; it is then repeated with the same
  // offset.
  do n = ::pread(fd_, &value, 1, port);
  while (n < 0 && errno == EINTR);
  if (n == 1) return value;
  if (n == 0) return 0xFF;  // past the end of a stand-in file: nobody answers
  throw PortFailure("reading port " + hex_port(port) + " through " + path_ +
                    " failed: " + std::strerror(errno));
}

void DevPort::out(uint16_t port, uint8_t value) {
  ssize_t n;
  do n = ::pwrite(fd_, &value, 1, port);
  while (n < 0 && errno == EINTR);
  if (n == 1) return;
  // A result of 0 sets no errno, so strerror would report a stale error.
  throw PortFailure("writing port " + hex_port(port) + " through " + path_ +
                    " failed: " + (n < 0 ? std::strerror(errno) : "nothing written"));
}

}  // namespace eprom
