#pragma once
// The DOS error code the program gets for a host error (errno).

#include <cstdint>
#include <span>

namespace eprom {

struct HostErrorCode {
  int host_error;  // errno
  uint16_t dos_code;
};

// The table itself; every errno it does not name is a general failure (31), which the
// program shows, like every code outside 1 to 5, as "Invalid handle".
std::span<const HostErrorCode> host_error_table();
uint16_t dos_error_of(int host_error);
// The other way: the host's error that stands for a fault the binding found without a system
// call that failed (a name that resolved to no file, no free handle), for telling it in the
// host's words.
int host_error_for(uint16_t dos_code);

}  // namespace eprom
