/*
 * Feeds a source through one buffer in which from_ to to_ marks the unread bytes; fill() adds to
 * them and the other methods use them up. The views handed out point into that buffer or into
 * cut_line_, so a later call can overwrite them. take() and next_line() keep line_ in step with
 * the newlines passed, but next_run() does not.
 */
#include "images/text_reader.h"

#include <algorithm>
#include <cstring>

namespace eprom {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// The range from tab to carriage return takes in the \r that a CRLF line end leaves behind.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  return line;
}

}  // namespace

void refuse_line(const std::string& name, std::size_t line, const std::string& what) {
  throw ImageError(name + ":" + std::to_string(line) + ": " + what);
}

TextReader::TextReader(ImageSource& source, const std::string& name)
    : source_(source), name_(name), buffer_(kBufferBytes) {}

// A read of 0 bytes counts as the end for good, so the buffer must have room on entry; look() must
// therefore not be asked for more than kBufferBytes.
bool TextReader::fill() {
  if (at_end_) return false;
  if (from_ != 0) {
    std::memmove(buffer_.data(), buffer_.data() + from_, to_ - from_);
    to_ -= from_;
    from_ = 0;
  }
  const std::size_t n = source_.read(buffer_.data() + to_, buffer_.size() - to_);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  total_ += n;
  if (total_ > kLargestImageFile)
    throw ImageError(name_ + ": larger than 16 MB, too large for an image of a part");
  to_ += n;
  return true;
}

std::string_view TextReader::look(std::size_t n) {
  while (to_ - from_ < n && fill()) {
  }
  return {buffer_.data() + from_, std::min(n, to_ - from_)};
}

void TextReader::take(std::size_t n) {
  line_ += static_cast<std::size_t>(
      std::count(buffer_.data() + from_, buffer_.data() + from_ + n, '\n'));
  from_ += n;
}

std::string_view TextReader::next_run() {
  if (from_ == to_) fill();
  const std::string_view run(buffer_.data() + from_, to_ - from_);
  from_ = to_;
  return run;
}

bool TextReader::next_line(std::string_view& line) {
  cut_ = false;
  // Reads on until the buffer holds the line's end, more than the longest line, or the rest.
  const char* end = nullptr;
  // searched is counted from from_, so it still holds after fill() has moved the bytes to the
  // front.
  for (std::size_t searched = 0;;) {
    end = static_cast<const char*>(
        std::memchr(buffer_.data() + from_ + searched, '\n', to_ - from_ - searched));
    if (end != nullptr || to_ - from_ > kLongestLine) break;
    searched = to_ - from_;
    if (!fill()) break;
  }
  // A last line without a newline is still given, while a newline at the very end adds no empty
  // line.
  if (end == nullptr && from_ == to_) return false;
  number_ = line_;
  const char* start = buffer_.data() + from_;
  const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : to_ - from_;
  if (length <= kLongestLine) {
    line = trimmed({start, length});
    from_ += length;
    if (end != nullptr) {
      ++from_;
      ++line_;
    }
    return true;
  }
  // Too long for a record: its start is kept, the rest passed over.
  cut_ = true;
  // Copied out, because the fill() calls below overwrite the buffer that start points into.
  cut_line_.assign(start, kLongestLine);
  while (end == nullptr) {
    from_ = to_;
    if (!fill()) break;
    end = static_cast<const char*>(std::memchr(buffer_.data() + from_, '\n', to_ - from_));
  }
  if (end != nullptr) {
    from_ = static_cast<std::size_t>(end - buffer_.data()) + 1;
    ++line_;
  }
  line = trimmed(cut_line_);
  return true;
}

}  // namespace eprom
