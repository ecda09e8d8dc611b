#pragma once

namespace eprom {

// Owns whatever a card binding attached to the bus; its end detaches it (and, for the
// simulated card, writes the socket back).
class CardBinding {
 public:
  virtual ~CardBinding() = default;
  // In a child process the program starts, between fork and exec: gives up whatever of the
  // card the child must not inherit (a real card's port grant, its /dev/port). Makes system
  // calls only.
  virtual void release_in_child() {}
};

}  // namespace eprom
