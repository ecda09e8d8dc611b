#pragma once
// Names that stand for a descriptor the program was started with rather than for a file: "-"
// (standard input for what is read, standard output for what is written), /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N. Such a name is read or written
// through the descriptor itself: opening it again would start a regular file that a shell
// redirect put there at its first byte, and a new file renamed over it would leave the
// descriptor on the old one.

#include <optional>
#include <string>

namespace eprom {

enum class StreamUse { kRead, kWrite };

// The descriptor `name` stands for, if it stands for one.
std::optional<int> named_descriptor(const std::string& name, StreamUse use);

// A name the file system knows for the same file: "-" becomes /dev/stdin or /dev/stdout; any
// other name is given back as it is.
std::string stream_path(const std::string& name, StreamUse use);

// "standard output", "standard input", or the name in quotes, for messages.
std::string stream_shown(const std::string& name, StreamUse use);

}  // namespace eprom
