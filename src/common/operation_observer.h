#pragma once
// Where each operation of the program begins and ends, for whoever keeps a record of them. The
// menu's dispatch, and the shell's commands for each step, tell the observer the operation
// before it runs and again when it has returned.

#include <string_view>

#include "common/operation.h"

namespace eprom {

class OperationObserver {
 public:
  virtual ~OperationObserver() = default;
  virtual void operation_begins(Operation operation) = 0;
  virtual void operation_ends() = 0;
  // The program has shown the operator a fault of a DOS file service, this message (its text
  // as the program holds it, "$" and all), so the record names the fault as the screen did.
  virtual void fault_shown(std::string_view /*message*/) {}
};

}  // namespace eprom
