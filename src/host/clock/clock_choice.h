#pragma once

#include <memory>

#include "platform/clock.h"

namespace eprom {

// The clock of the program's waits: real time, or virtual time that passes only as the
// program counts it.
std::unique_ptr<Clock> make_clock(bool real_time);

}  // namespace eprom
