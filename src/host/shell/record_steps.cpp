#include "host/shell/record_steps.h"

namespace eprom {

RecordSteps::RecordSteps(const Program& prog, const Options&, bool) : prog_(prog) {}

void RecordSteps::attach(PortBus&, BusTee&, ObservedClock&) {}

void RecordSteps::begins(char key) {
  key_ = key;
  began_ = std::chrono::steady_clock::now();
}

JobRecord RecordSteps::ends() {
  JobRecord r;
  r.key = key_;
  r.count = byte_count(prog_.P.BUFSIZE);
  r.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
  return r;
}

std::string RecordSteps::json(const JobRecord& record) const {
  return std::string("{\"key\":\"") + record.key + "\"}";
}

}  // namespace eprom
