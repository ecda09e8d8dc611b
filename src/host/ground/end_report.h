#pragma once
// What went wrong where nobody could be told at the time (a printer command that failed after
// its listing had come back as printed, one ended as the program was stopped): told on standard
// error when this ends, at the very end of the run, when the terminal is the shell's again.
// It lives longer than the printer, whose own end may add to it.

#include <string>
#include <utility>
#include <vector>

#include "host/ground/printable.h"

namespace eprom {

class EndReport {
 public:
  EndReport() = default;
  EndReport(const EndReport&) = delete;
  EndReport& operator=(const EndReport&) = delete;
  ~EndReport() {
    for (const std::string& message : messages_) tell_error(message);
  }
  void add(const std::string& message) { messages_.push_back(message); }
  // What was added so far, told by the caller rather than at the end.
  std::vector<std::string> take() { return std::exchange(messages_, {}); }

 private:
  std::vector<std::string> messages_;
};

}  // namespace eprom
