#include "host/wiring/distinct_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stream_names.h"
#include "host/printer/printer_choice.h"

namespace eprom {

namespace {

struct RunFile {
  std::string role;  // "the log file", ...
  std::string path;
  bool output;
};

// A name that leads nowhere yet stands for the path it will be made at.
std::string future_path(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : canonical.lexically_normal().string();
}

// What a name is, for telling two names apart: a regular file by its device and inode, a name
// not made yet by its path. Devices, FIFOs and the like give nothing: writing /dev/null twice
// is harmless, and the binding that opens one refuses what it cannot take.
struct Identity {
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string future;  // for a missing name
  bool comparable() const { return regular || !future.empty(); }
  bool operator==(const Identity& other) const {
    if (regular != other.regular) return false;
    return regular ? device == other.device && inode == other.inode : future == other.future;
  }
};

Identity identity_of(const std::string& path) {
  Identity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      id.regular = true;
      id.device = st.st_dev;
      id.inode = st.st_ino;
    }
  } else if (errno == ENOENT) {
    id.future = future_path(path);
  }
  return id;
}

std::vector<RunFile> files_of(const Options& options) {
  std::vector<RunFile> files;
  // "-" and /dev/stdout stand for the file a shell redirect put there, if it is one.
  const auto add = [&files](const std::optional<std::string>& path, const char* role, bool output) {
    if (path)
      files.push_back(
          {role, stream_path(*path, output ? StreamUse::kWrite : StreamUse::kRead), output});
  };
  if (options.card == CardKind::kSim) {
    add(options.socket, "the socket file", false);  // written back, but as what it was read as
    add(options.fixture, "the fixture file", true);
  } else if (options.card == CardKind::kDevPort) {
    add(options.devport_path, "the port file", true);
  }
  if (options.keys && *options.keys != "-") add(options.keys, "the key script", false);
  add(options.screen, "the screen file", true);
  add(options.trace, "the trace file", true);
  add(options.log, "the log file", true);
  add(options.job.serial_file, "the serial file", true);
  // Each draw from the serial file is noted in its history beside it (see serial_numbers.h).
  if (options.job.serial_file)
    add(*options.job.serial_file + ".history", "the serial file's history", true);
  const JobOptions& job = options.job;
  const bool lists = job.command.empty() || job.command == "list";
  const PrinterTarget printer = printer_target(options);
  if (lists && !printer.command)
    add(options.printer.value_or(kDefaultPrinterFile), "the printer file", true);
  if (!job.command.empty() && job.command != "blank" && job.command != "list" &&
      !job.operands.empty())
    add(job.operands.front(), "the image", job.command == "read");
  add(job.into, "the board's image", true);
  return files;
}

// One of the pictures --map writes: NNN-PASS.png in the map directory.
bool is_map_picture(const std::string& path, const std::string& map_dir) {
  static const std::regex kPicture("[0-9]+-[a-z-]+\\.png");
  const std::filesystem::path p = future_path(path);
  return p.parent_path() == std::filesystem::path(future_path(map_dir)) &&
         std::regex_match(p.filename().string(), kPicture);
}

}  // namespace

void refuse_shared_files(const Options& options) {
  const std::vector<RunFile> files = files_of(options);
  for (const RunFile& f : files)
    if (f.path.empty()) throw StartError(f.role + " has an empty name");
  if (options.map && options.map->empty()) throw StartError("the map directory has an empty name");

  std::vector<Identity> ids;
  ids.reserve(files.size());
  for (const RunFile& f : files) ids.push_back(identity_of(f.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The directory is made at start: a file of that name would not be written after the job.
    if (options.map && future_path(files[i].path) == future_path(*options.map))
      throw StartError(files[i].role + " " + quoted(files[i].path) + " is the map directory");
    if (options.map && is_map_picture(files[i].path, *options.map))
      throw StartError(files[i].role + " " + quoted(files[i].path) +
                       " is a picture the map directory " + quoted(*options.map) + " is to get");
    for (std::size_t j = 0; j < i; ++j) {
      if (!(files[i].output || files[j].output)) continue;
      if (ids[i].comparable() && ids[i] == ids[j])
        throw StartError(files[i].role + " " + quoted(files[i].path) + " is the same file as " +
                         files[j].role + " " + quoted(files[j].path));
    }
  }
}

}  // namespace eprom
