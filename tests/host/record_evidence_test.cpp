// The record as evidence of what was done: each line of the log names its run, who asked for
// it (the menu, or a command and the words typed), and the image file read or written; maps
// never take another run's names.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/binary.h"
#include "host/record_readers.h"

namespace eprom::testing {
namespace {

using nlohmann::json;

std::string crc_text(const std::string& bytes) {
  char text[16];
  std::snprintf(
      text, sizeof text, "%08lX",
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  return text;
}

// 8 KB that no two addresses share by chance, and a HEX file of bytes 0x100-0x17F of them.
std::string part_bytes() {
  std::string bytes(0x2000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
  return bytes;
}

std::string intel_hex(const std::string& bytes, uint32_t first, uint32_t count) {
  std::string out;
  for (uint32_t at = first; at < first + count; at += 16) {
    char line[64];
    unsigned sum = 16 + (at >> 8) + (at & 0xFF);
    int n = std::snprintf(line, sizeof line, ":10%04X00", at);
    for (uint32_t i = 0; i < 16; ++i) {
      const auto b = static_cast<uint8_t>(bytes[at + i]);
      sum += b;
      n += std::snprintf(line + n, sizeof line - n, "%02X", b);
    }
    std::snprintf(line + n, sizeof line - n, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    out += line;
  }
  return out + ":00000001FF\n";
}

TEST(RecordEvidence, EveryLineNamesItsRunWhoAskedAndTheImageFile) {
  ScratchDir dir;  // one for all: the runs share the log's directory and the maps'
  const std::string part = part_bytes();
  write_file(dir.file("fw.bin"), part);
  write_file(dir.file("part.bin"), part);
  write_file(dir.file("fw.hex"), intel_hex(part, 0x100, 0x80));
  const json no_image = nullptr;
  const auto image = [](const char* use, const char* file, const char* format, uint32_t first,
                        uint32_t bytes, const std::string& crc) {
    return json{{"use", use},     {"file", file},   {"format", format},
                {"first", first}, {"bytes", bytes}, {"crc32", crc}};
  };
  json not_written = image("not-written", "big.hex", "Intel HEX", 0, 0x2000, crc_text(part));
  not_written["error"] = "File too large";

  struct Case {
    const char* name;
    const char* keys;    // for the menu's runs
    const char* prefix;  // for the shell that starts the program
    std::vector<std::string> args;
    std::vector<const char*> passes;  // of the run's lines, in order ("" for none)
    json image;                       // on every line of the run
  };
  const Case cases[] = {
      {"the menu loads and programs",
       "kfw.bin<Enter><Enter><Enter> q",
       "",
       {"--keys", "keys", "--log", "log.jsonl", "--map", "maps"},
       {"programming"},
       image("read", "fw.bin", "raw", 0, 0x2000, crc_text(part))},
      {"the menu saves",
       "jout.bin<Enter> q",
       "",
       {"--keys", "keys", "--log", "log.jsonl", "--map", "maps"},
       {""},
       image("written", "out.bin", "raw", 0, 0x2000, crc_text(std::string(0x2000, '\0')))},
      {"the menu's save is cut short",
       "jbig.bin<Enter> q",
       "ulimit -f 4; ",
       {"--keys", "keys", "--log", "log.jsonl"},
       {""},
       no_image},
      {"a command programs a HEX file",
       "",
       "",
       {"program", "-t", "2764", "--socket", "blank.bin", "fw.hex", "--log", "log.jsonl", "--map",
        "maps", "-q"},
       {"read", "programming", "verify"},
       image("read", "fw.hex", "Intel HEX", 0x100, 0x80, crc_text(part.substr(0x100, 0x80)))},
      {"a command reads into S-records",
       "",
       "",
       {"read", "-t", "2764", "--socket", "part.bin", "out.s19", "--log", "log.jsonl", "--map",
        "maps", "-q"},
       {"read"},
       image("written", "out.s19", "S-records (S1)", 0, 0x2000, crc_text(part))},
      {"a command's file is cut short",
       "",
       "ulimit -f 8; ",
       {"read", "-t", "2764", "--socket", "part.bin", "big.hex", "--log", "log.jsonl", "-q"},
       {"read"},
       not_written},
      {"a command without an image",
       "",
       "",
       {"blank", "-t", "2764", "--socket", "part.bin", "--log", "log.jsonl", "--map", "maps", "-q"},
       {"blank-check"},
       no_image},
  };
  std::set<std::string> runs;
  std::size_t maps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.file("keys"), c.keys);
    write_file(dir.file("blank.bin"), std::string(0x2000, '\xFF'));
    std::filesystem::remove(dir.file("log.jsonl"));  // a limit on file sizes would stop it
    std::string command_line;
    for (const std::string& a : c.args) command_line += " " + a;
    run_binary(command_line, dir.path(), c.prefix);
    const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
    ASSERT_EQ(lines.size(), c.passes.size());

    const std::string run = lines[0]["run"].get<std::string>();
    EXPECT_TRUE(std::regex_match(run, std::regex(R"(\d{8}T\d{6}Z-\d+-[0-9a-f]{8})"))) << run;
    EXPECT_TRUE(runs.insert(run).second) << "a new run has an id of its own";
    const bool menu = std::string(c.keys) != "";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const json& line = lines[i];
      SCOPED_TRACE(line.dump());
      EXPECT_EQ(line["run"], run);
      EXPECT_EQ(line["from"], menu ? "menu" : "command");
      if (menu)
        EXPECT_FALSE(line.contains("command"));
      else
        EXPECT_EQ(line["command"], c.args[0]);
      EXPECT_EQ(line["arguments"], json(c.args));
      EXPECT_EQ(line.value("image", json(nullptr)), c.image);
      const std::string pass = c.passes[i];
      EXPECT_EQ(line.value("pass", ""), pass);
      if (pass.empty() || command_line.find("--map") == std::string::npos) continue;
      char name[64];
      std::snprintf(name, sizeof name, "-%03d-", line["sequence"].get<int>());
      EXPECT_TRUE(std::filesystem::exists(dir.file("maps/" + run + name + pass + ".png")));
      ++maps;
    }
  }
  // Every run's first map is its 001: none took the place of another's.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.file("maps")))
    ++files;
  EXPECT_EQ(files, maps);
}

TEST(RecordEvidence, TheWordsTypedAreKeptAsTheyWere) {
  struct Case {
    std::string name;    // of the image file, as typed
    std::string logged;  // as a JSON parser gives it back (UTF-8)
  };
  const Case cases[] = {
      {"quote\"and\\backslash.bin", "quote\"and\\backslash.bin"},
      {"new\nline\tand tab.bin", "new\nline\tand tab.bin"},
      {"caf\xc3\xa9.bin", "caf\xc3\xa9.bin"},
      {"latin\xe9.bin", "latin\xc3\xa9.bin"},  // not UTF-8: each byte is taken as Latin-1
      {"--log", "--log"},                      // a file named like an option, after "--"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    ScratchDir dir;
    write_file(dir.file(c.name), std::string(0x800, '\x11'));
    const std::vector<std::string> args = {"checksum", "--log", "log.jsonl", "--", c.name};
    ASSERT_EQ(finish_binary(start_binary(args, dir.path())), 0);
    const std::vector<json> lines = log_lines(dir.file("log.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["arguments"], json({"checksum", "--log", "log.jsonl", "--", c.logged}));
    EXPECT_EQ(lines[0]["image"]["file"], c.logged);
  }
}

}  // namespace
}  // namespace eprom::testing
