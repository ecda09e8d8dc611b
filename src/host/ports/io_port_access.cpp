/*
 * Drives I/O ports with the processor's own instructions on x86 Linux; elsewhere stubs keep the
 * interface and refuse each grant. A port has to be granted before it is read or written, as the
 * instruction otherwise faults.
 */
#include "host/ports/io_port_access.h"

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#define EPROM_HAS_IO_PORTS 1
#include <sys/io.h>

#include <cerrno>
#include <cstring>
#endif

namespace eprom {

#ifdef EPROM_HAS_IO_PORTS

std::string ProcessorIoPorts::grant(uint16_t first, uint16_t count) {
  if (ioperm(first, count, 1) == 0) return {};
  const int error = errno;
  std::string why = std::strerror(error);
  if (error == EPERM) why += " (it needs root or CAP_SYS_RAWIO)";
  return why;
}

void ProcessorIoPorts::revoke(uint16_t first, uint16_t count) { ioperm(first, count, 0); }

uint8_t ProcessorIoPorts::in(uint16_t port) {
  uint8_t value;
  // volatile keeps a read whose value goes unused, since reading a port can itself act on the
  // device. "Nd" lets a constant port up to 255 be encoded in the instruction; others go through
  // DX.
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void ProcessorIoPorts::out(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

#else

std::string ProcessorIoPorts::grant(uint16_t, uint16_t) {
  return "the processor's I/O ports are there only on x86 Linux (try --card devport)";
}

void ProcessorIoPorts::revoke(uint16_t, uint16_t) {}

// Never reached: no port is attached without a grant.
uint8_t ProcessorIoPorts::in(uint16_t) { return 0xFF; }
void ProcessorIoPorts::out(uint16_t, uint8_t) {}

#endif

}  // namespace eprom
