#include "host/script/trace_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/ground/printable.h"

namespace eprom {

namespace {

// Written out in blocks of about this size, as the stream's buffer would.
constexpr std::size_t kBlock = 4096;

}  // namespace

TraceWriter::~TraceWriter() {
  // A run broken off by a signal ends here, without close(): the trace still gets its end,
  // and what it lost is told all the same.
  if (closed_) return;
  if (const std::string lost = close(); !lost.empty()) tell_error(lost);
}

void TraceWriter::failed(int error) {
  if (error_.empty()) error_ = error != 0 ? std::strerror(error) : "write failed";
  std::fclose(out_);
  out_ = nullptr;
  pending_.clear();
}

// Written by hand rather than through the stream: a stop signal that breaks off a write to a
// pipe must not cost the trace its end, the clean-up's port accesses.
void TraceWriter::write_pending() {
  const int fd = fileno(out_);
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    failed(n < 0 ? errno : 0);
    return;
  }
  pending_.clear();
}

void TraceWriter::add(const char* line, int size) {
  if (out_ == nullptr || size <= 0) return;
  pending_.append(line, static_cast<std::size_t>(size));
  if (pending_.size() >= kBlock) write_pending();
}

void TraceWriter::port_out(uint16_t port, uint8_t value) {
  char line[16];
  add(line, std::snprintf(line, sizeof line, "OUT %03X %02X\n", port, value));
}

void TraceWriter::port_in(uint16_t port, uint8_t value) {
  char line[16];
  add(line, std::snprintf(line, sizeof line, "IN %03X %02X\n", port, value));
}

void TraceWriter::wait(uint32_t counts) {
  char line[24];
  add(line, std::snprintf(line, sizeof line, "WAIT %04X\n", counts));
}

std::string TraceWriter::close() {
  closed_ = true;
  if (out_ != nullptr) {
    if (!pending_.empty()) write_pending();
    if (out_ != nullptr) {
      const int closed = std::fclose(out_);
      out_ = nullptr;
      if (closed != 0 && error_.empty()) error_ = std::strerror(errno);
    }
  }
  if (error_.empty()) return "";
  return "cannot write the trace file \"" + path_ + "\": " + error_ + " (the trace is cut short)";
}

}  // namespace eprom
