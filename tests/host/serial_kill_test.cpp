// A run killed at any moment leaves a serial file that never gives out a spent serial again,
// and stations that share one serial file never give a serial twice nor skip one unnoted.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

constexpr uint32_t kField = 0x80;  // --serial 0x80:4:1:ascii
constexpr uint32_t kFieldBytes = 4;

pid_t start_series(const ScratchDir& dir, const std::string& parts, const char* how_many) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  const int in = open("input", O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  close_range(3, ~0U, 0);
  unsetenv("SUDO_UID");
  unsetenv("SUDO_GID");
  const std::string socket = parts + "/%d.bin";
  const std::vector<std::string> args = {
      EPROM_BINARY, "program", "-t",       "2764",           "image.bin",     how_many,
      "--socket",   socket,    "--serial", "0x80:4:1:ascii", "--serial-file", "next.txt"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(EPROM_BINARY, argv.data());
  _exit(127);
}

// The serials the parts of a run in `parts` hold, each checked against the file's next one
// and against those of the runs before.
void check_parts(const ScratchDir& dir, const std::string& parts, uint64_t next,
                 std::set<uint64_t>& carried) {
  for (uint32_t part = 1;; ++part) {
    const std::string socket = read_file(dir.file(parts + "/" + std::to_string(part) + ".bin"));
    if (socket.empty()) break;
    const std::string field = socket.substr(kField, kFieldBytes);
    if (field == std::string(kFieldBytes, '\xFF')) continue;  // killed before its pulses
    ASSERT_EQ(field.find_first_not_of("0123456789"), std::string::npos)
        << "part " << part << " holds a whole serial or none";
    const uint64_t serial = std::stoull(field);
    EXPECT_LT(serial, next) << "the file would give out serial " << serial << " again";
    EXPECT_TRUE(carried.insert(serial).second) << "serial " << serial << " in two parts";
  }
}

TEST(SerialFile, KilledRunsNeverGiveASpentSerialAgain) {
  ScratchDir dir;
  write_file(dir.file("image.bin"), std::string(0x100, '\x5A'));
  write_file(dir.file("input"), std::string(200, '\n'));
  std::mt19937 random(20261225);
  std::set<uint64_t> carried;  // serials some part holds, of every run so far
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string parts = "parts" + std::to_string(run);
    ASSERT_EQ(std::system(("mkdir '" + dir.file(parts) + "'").c_str()), 0);
    const pid_t pid = start_series(dir, parts, "--repeat");
    ASSERT_GT(pid, 0);
    usleep(std::uniform_int_distribution<useconds_t>(0, 150000)(random));
    kill(pid, SIGKILL);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);

    const std::string text = read_file(dir.file("next.txt"));
    if (text.empty()) {
      // Killed before the file was made: no serial was given out either.
      EXPECT_TRUE(carried.empty());
      continue;
    }
    ASSERT_EQ(text.back(), '\n') << text;
    check_parts(dir, parts, std::stoull(text), carried);
  }
  // A run to its end after them all: its two parts carry serials none of them gave out.
  const std::size_t before = carried.size();
  ASSERT_EQ(std::system(("mkdir '" + dir.file("last") + "'").c_str()), 0);
  ASSERT_EQ(finish_binary(start_series(dir, "last", "--count=2")), 0);
  check_parts(dir, "last", std::stoull(read_file(dir.file("next.txt"))), carried);
  EXPECT_EQ(carried.size(), before + 2);
}

// One run of a station: its name, its parts' folder and log, and whether it was killed.
struct StationRun {
  int station = 0;
  std::string folder;  // parts and log, in the scratch dir
  pid_t pid = -1;
  bool killed = false;
};

pid_t start_station(const ScratchDir& dir, const StationRun& run) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  const int in = open("answers", O_RDONLY);
  const int out = open((run.folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  close_range(3, ~0U, 0);
  exec_binary({"program", "-t", "2764", "image.bin", "--repeat", "--socket", run.folder + "/%d.bin",
               "--serial", "0x80:4:1:ascii", "--serial-file", "next.txt", "--log",
               run.folder + "/run.log", "--station", "s" + std::to_string(run.station)});
}

std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Four stations draw from one serial file at once; one after another is killed with SIGKILL at
// a moment of the seeded random's choosing and started again, while the others go on.
TEST(SerialFile, StationsSharingTheFileNeverGiveASerialTwiceNorSkipOneUnnoted) {
  constexpr int kStations = 4;
  constexpr int kKills = 16;
  ScratchDir dir;
  write_file(dir.file("image.bin"), std::string(0x100, '\x5A'));
  write_file(dir.file("answers"), std::string(24, '\n'));  // 25 parts a run, then its end
  std::mt19937 random(20270102);
  std::vector<StationRun> runs;
  std::vector<std::size_t> current(kStations);  // each station's run under way
  const auto start = [&](int station) {
    StationRun run;
    run.station = station;
    run.folder = "run" + std::to_string(runs.size());
    ASSERT_EQ(std::system(("mkdir '" + dir.file(run.folder) + "'").c_str()), 0);
    run.pid = start_station(dir, run);
    ASSERT_GT(run.pid, 0);
    current[station] = runs.size();
    runs.push_back(run);
  };
  for (int station = 0; station < kStations; ++station) start(station);
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
    const int station = std::uniform_int_distribution<int>(0, kStations - 1)(random);
    StationRun& run = runs[current[station]];
    kill(run.pid, SIGKILL);
    int raw = 0;
    ASSERT_EQ(waitpid(run.pid, &raw, 0), run.pid);
    run.killed = WIFSIGNALED(raw);  // it may have ended by itself just before
    start(station);
  }
  for (const std::size_t at : current) {
    SCOPED_TRACE(runs[at].folder);
    EXPECT_EQ(finish_binary(runs[at].pid), 0) << read_file(dir.file(runs[at].folder + "/out"));
  }

  const std::string next_text = read_file(dir.file("next.txt"));
  ASSERT_FALSE(next_text.empty());
  ASSERT_EQ(next_text.back(), '\n') << next_text;
  const uint64_t next = std::stoull(next_text);
  // The history: who drew each number, the last draw of a number being the one that counts.
  std::map<uint64_t, nlohmann::json> drawn;
  for (const nlohmann::json& line : json_lines(read_file(dir.file("next.txt.history"))))
    drawn[line.at("serial").get<uint64_t>()] = line;
  for (uint64_t serial = 1; serial < next; ++serial)
    EXPECT_TRUE(drawn.count(serial)) << "serial " << serial << " skipped without a word";

  std::set<uint64_t> carried;
  uint32_t parts_carrying = 0;
  for (const StationRun& run : runs) {
    SCOPED_TRACE(run.folder);
    const std::string station = "s" + std::to_string(run.station);
    std::set<uint64_t> on_parts;
    for (uint32_t part = 1;; ++part) {
      const std::string socket =
          read_file(dir.file(run.folder + "/" + std::to_string(part) + ".bin"));
      if (socket.empty()) break;
      const std::string field = socket.substr(kField, kFieldBytes);
      if (field == std::string(kFieldBytes, '\xFF')) continue;  // no pulse carried a serial
      ASSERT_EQ(field.find_first_not_of("0123456789"), std::string::npos)
          << "part " << part << " holds a whole serial or none";
      const uint64_t serial = std::stoull(field);
      EXPECT_LT(serial, next) << "the file would give out serial " << serial << " again";
      EXPECT_TRUE(carried.insert(serial).second) << "serial " << serial << " on two parts";
      on_parts.insert(serial);
      ++parts_carrying;
      ASSERT_TRUE(drawn.count(serial)) << serial;
      EXPECT_EQ(drawn[serial].at("station"), station) << "serial " << serial;
      EXPECT_EQ(drawn[serial].at("part"), part) << "serial " << serial;
    }
    if (run.killed) continue;
    // A run that ended by itself says of each serial it drew whether a part carries it.
    std::set<uint64_t> told_carried;
    std::set<uint64_t> told_spent;
    std::string id;
    for (const nlohmann::json& line : json_lines(read_file(dir.file(run.folder + "/run.log")))) {
      EXPECT_EQ(line.at("station"), station);
      id = line.at("run");
      if (line.at("operation") == "part" && line.at("serial_outcome") == "carried")
        told_carried.insert(line.at("serial").get<uint64_t>());
      if (line.at("operation") == "series")
        for (const nlohmann::json& n : line.at("spent_serials"))
          told_spent.insert(n.get<uint64_t>());
    }
    EXPECT_EQ(told_carried, on_parts);
    for (const auto& [serial, line] : drawn) {
      if (line.at("run") == id) {
        EXPECT_TRUE(told_carried.count(serial) || told_spent.count(serial)) << serial;
      }
    }
  }
  // The kills came while the stations were at work: the file moved on well past the start.
  EXPECT_GT(parts_carrying, 4U * kStations);
}

}  // namespace
}  // namespace eprom::testing
