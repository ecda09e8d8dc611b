/*
 * Writes port accesses and waits as text lines until the first failure. That failure closes the
 * file and nulls out_, which turns later calls into no-ops, while error_ keeps the reason for
 * close() to report. The destructor closes the file without reporting, so close() must come first
 * where a loss matters.
 */
#include "host/script/trace_writer.h"

#include <cerrno>
#include <cstring>

namespace eprom {

TraceWriter::~TraceWriter() {
  if (out_ != nullptr) std::fclose(out_);
}

void TraceWriter::failed() {
  if (error_.empty()) error_ = errno != 0 ? std::strerror(errno) : "write failed";
  std::fclose(out_);
  out_ = nullptr;
}

void TraceWriter::port_out(uint16_t port, uint8_t value) {
  if (out_ != nullptr && std::fprintf(out_, "OUT %03X %02X\n", port, value) < 0) failed();
}

void TraceWriter::port_in(uint16_t port, uint8_t value) {
  if (out_ != nullptr && std::fprintf(out_, "IN %03X %02X\n", port, value) < 0) failed();
}

void TraceWriter::wait(uint32_t counts) {
  if (out_ != nullptr && std::fprintf(out_, "WAIT %04X\n", counts) < 0) failed();
}

std::string TraceWriter::close() {
  if (out_ != nullptr) {
    // Cleared so that an error flag left by an earlier write is not explained by a stale errno;
    // failed() then says "write failed".
    errno = 0;
    const bool flushed = std::fflush(out_) == 0 && std::ferror(out_) == 0;
    if (!flushed) {
      failed();
    } else {
      const int closed = std::fclose(out_);
      out_ = nullptr;
      if (closed != 0 && error_.empty()) error_ = std::strerror(errno);
    }
  }
  if (error_.empty()) return "";
  return "cannot write the trace file \"" + path_ + "\": " + error_ + " (the trace is cut short)";
}

}  // namespace eprom
