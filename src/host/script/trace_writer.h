#pragma once
// The --trace file: every port access and every counted wait, in order, one a line. A write
// that fails stops the trace there; close() says what was lost, so that the run can tell it
// when it ends and fail. A trace that ends without close() (a run broken off by a signal)
// tells it itself.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/port_bus.h"

namespace eprom {

class TraceWriter final : public PortObserver {
 public:
  // Takes the file, opened for writing under `path`.
  TraceWriter(std::FILE* out, std::string path) : out_(out), path_(std::move(path)) {}
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void port_out(uint16_t port, uint8_t value) override;
  void port_in(uint16_t port, uint8_t value) override;
  void wait(uint32_t counts);

  // Flushes and closes the file; the message to tell when any of it was lost, else empty.
  std::string close();

 private:
  void add(const char* line, int size);
  void write_pending();
  void failed(int error);

  std::FILE* out_;
  std::string path_;
  std::string error_;
  std::string pending_;  // lines not yet written
  bool closed_ = false;
};

}  // namespace eprom
