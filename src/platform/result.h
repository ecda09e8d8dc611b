#pragma once
// What a step that can fail gives back: its value, or why it failed in words the operator reads
// ("cannot open x.bin: No such file or directory"). Failing is no exception here: a bad file
// name or a refused option is the ordinary case, and the caller decides what it ends.
//
//   Result<Image> loaded = load(...);
//   if (!loaded) return Failure{loaded.error()};
//   use(loaded.value());
//
// A step with nothing to give back returns Result<void>: `return {};` for done.

#include <string>
#include <utility>
#include <variant>

namespace eprom {

// Why a step failed; a Result of any type is made from it.
struct Failure {
  std::string error;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value is ok
  Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value of a step that failed is not there to take: std::bad_variant_access.
  T& value() & { return std::get<0>(held_); }
  const T& value() const& { return std::get<0>(held_); }
  T&& value() && { return std::get<0>(std::move(held_)); }
  T value_or(T other) const& { return ok() ? std::get<0>(held_) : std::move(other); }

  // Empty for a step that did what it was asked.
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(held_).error;
  }

 private:
  std::variant<T, Failure> held_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.error)), ok_(false) {}  // NOLINT

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool ok_ = true;
};

}  // namespace eprom
