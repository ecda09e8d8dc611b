#include "host/shell/record_steps.h"

namespace eprom {

JobRecord RecordSteps::ends() {
  bindings_.operation_ends();
  const JobRecord* last = bindings_.last_record();
  return last != nullptr ? *last : JobRecord{};
}

}  // namespace eprom
