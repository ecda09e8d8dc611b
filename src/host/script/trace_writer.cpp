#include "host/script/trace_writer.h"

namespace eprom {

void TraceWriter::port_out(uint16_t port, uint8_t value) {
  std::fprintf(out_, "OUT %03X %02X\n", port, value);
}

void TraceWriter::port_in(uint16_t port, uint8_t value) {
  std::fprintf(out_, "IN %03X %02X\n", port, value);
}

void TraceWriter::wait(uint32_t counts) { std::fprintf(out_, "WAIT %04X\n", counts); }

}  // namespace eprom
