/*
 * Resolves names that mean an inherited descriptor, giving callers its number, a path the file
 * system accepts or wording for a message.
 */
#include "host/ground/stream_names.h"

#include <unistd.h>

#include <charconv>
#include <string_view>

#include "host/ground/printable.h"

namespace eprom {

namespace {

std::optional<int> number_after(std::string_view name, std::string_view prefix) {
  // substr stops at the name's end, so a name shorter than the prefix compares unequal instead of
  // throwing.
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  int fd = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  // The whole rest must be a non-negative int: "/dev/fd/3" gives 3, while "/dev/fd/",
  // "/dev/fd/3x", "/dev/fd/-1" and a number too large for int give nullopt.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || fd < 0)
    return std::nullopt;
  return fd;
}

}  // namespace

std::optional<int> named_descriptor(const std::string& name, StreamUse use) {
  if (name == "-") return use == StreamUse::kRead ? STDIN_FILENO : STDOUT_FILENO;
  if (name == "/dev/stdin") return STDIN_FILENO;
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  if (auto fd = number_after(name, "/dev/fd/")) return fd;
  return number_after(name, "/proc/self/fd/");
}

std::string stream_path(const std::string& name, StreamUse use) {
  if (name != "-") return name;
  return use == StreamUse::kRead ? "/dev/stdin" : "/dev/stdout";
}

std::string stream_shown(const std::string& name, StreamUse use) {
  if (name == "-" || name == "/dev/stdin" || name == "/dev/stdout")
    return use == StreamUse::kRead ? "standard input" : "standard output";
  return quoted(name);
}

}  // namespace eprom
