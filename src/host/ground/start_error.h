#pragma once

#include <stdexcept>

namespace eprom {

// Thrown by a binding that cannot be had at start, with the one-line message the user sees;
// the program then ends with status 2 before the card is driven.
struct StartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace eprom
