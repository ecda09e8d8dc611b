#pragma once
// Where each operation of the program begins and ends, for whoever keeps a record of them. The
// menu's dispatch (and any other front end that runs operations) tells the observer the entry's
// key letter before the entry runs and again when it has returned.

#include <string_view>

namespace eprom {

class OperationObserver {
 public:
  virtual ~OperationObserver() = default;
  // `key` is the main menu's letter of the entry, in lower case ('m', 'p', 'v' ...).
  virtual void operation_begins(char key) = 0;
  virtual void operation_ends() = 0;
  // The program has shown the operator a fault of a DOS file service, this message (its text
  // as the program holds it, "$" and all), so the record names the fault as the screen did.
  virtual void fault_shown(std::string_view /*message*/) {}
};

}  // namespace eprom
