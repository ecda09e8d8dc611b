#pragma once
// A scratch directory made with mkdtemp that is the current directory while it lives, and
// small helpers for the files in it. The program's names are at most 18 characters, so the
// tests work with names relative to it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace eprom::testing {

class WorkingScratchDir {
 public:
  WorkingScratchDir() : previous_(std::filesystem::current_path()) {
    std::string templ = (std::filesystem::temp_directory_path() / "eprom-files-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = templ;
    std::filesystem::current_path(path_);
  }
  ~WorkingScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // Read-only entries would not stop the removal: only the directories' modes matter.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkingScratchDir(const WorkingScratchDir&) = delete;
  WorkingScratchDir& operator=(const WorkingScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` bytes that differ from their neighbours, so that a shifted or cut copy shows.
inline std::vector<uint8_t> pattern_bytes(std::size_t count, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
  return bytes;
}

// Every name in a directory, dot-files included.
inline std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

}  // namespace eprom::testing
