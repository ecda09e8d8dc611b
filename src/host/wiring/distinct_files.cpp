#include "host/wiring/distinct_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stream_names.h"
#include "host/options/option_table.h"
#include "host/printer/printer_choice.h"
#include "host/wiring/card_choice.h"

namespace eprom {

namespace {

std::string role_of(const FileSpec& declared) {
  if (!declared.role.empty()) return std::string(declared.role);
  switch (declared.kind) {
    case FileKind::kImage: return "the image";
    case FileKind::kSocket: return "the socket file";
    case FileKind::kBoardImage: return "the board's image";
    case FileKind::kLog: return "the log file";
    case FileKind::kMapFolder: return "the map directory";
    case FileKind::kTrace: return "the trace file";
    case FileKind::kScreen: return "the screen file";
    case FileKind::kChart: return "the chart";
    case FileKind::kPrinterFile: return "the printer file";
    case FileKind::kFixture: return "the fixture file";
    case FileKind::kSerialFile: return "the serial file";
    case FileKind::kKeys: return "the key script";
    case FileKind::kDat: return "the DAT file";
  }
  return "the file";
}

// The names an option of the table gives, if it was given.
std::vector<std::string> option_values(const Options& o, OptionId id) {
  std::optional<std::string> value;
  switch (id) {
    case kOptLog: value = o.log; break;
    case kOptMap: value = o.map; break;
    case kOptTrace: value = o.trace; break;
    case kOptKeys: value = o.keys; break;
    case kOptScreen: value = o.screen; break;
    case kOptInto: value = o.job.into; break;
    case kOptSerialFile: value = o.job.serial_file; break;
    case kOptChart: value = o.job.chart; break;
    case kOptDat: return o.job.dats.value_or(std::vector<std::string>{});
    // The simulated card's files; a real card has neither.
    case kOptSocket:
      if (o.card == CardKind::kSim) value = o.socket;
      break;
    case kOptFixture:
      if (o.card == CardKind::kSim) value = o.fixture;
      break;
    // The printer's output is a file unless it goes to a command.
    case kOptPrinter:
      if (!printer_target(printer_asked(o)).command)
        value = o.printer.value_or(kDefaultPrinterFile);
      break;
    default: throw std::logic_error("an option names a file the check does not know");
  }
  if (!value) return {};
  return {*value};
}

std::vector<std::string> operand_values(const JobOptions& job, int operand) {
  if (operand == 0) return job.operands;
  if (static_cast<std::size_t>(operand) > job.operands.size()) return {};
  return {job.operands[static_cast<std::size_t>(operand) - 1]};
}

StreamUse stream_use(FileUse use) {
  return use == FileUse::kIn ? StreamUse::kRead : StreamUse::kWrite;
}

// A name that leads nowhere yet stands for the path it will be made at.
std::string future_path(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : canonical.lexically_normal().string();
}

// future_path() of each name once: the same name comes up for its identity and against the map
// directory, and every step of a resolution is a system call.
class FuturePaths {
 public:
  const std::string& operator()(const std::string& path) {
    const auto [at, fresh] = resolved_.try_emplace(path);
    if (fresh) at->second = future_path(path);
    return at->second;
  }

 private:
  std::map<std::string, std::string> resolved_;
};

// What a name is, for telling two names apart: a regular file, a FIFO or a pipe by its device
// and inode, a name not made yet by its path. Devices give nothing: writing /dev/null or a
// terminal twice is harmless, and the binding that opens one refuses what it cannot take.
struct Identity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string future;  // for a missing name
  bool comparable() const { return known || !future.empty(); }
  bool operator==(const Identity& other) const {
    if (known != other.known) return false;
    return known ? device == other.device && inode == other.inode : future == other.future;
  }
};

bool compared(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

Identity identity_of(const RunFile& f, FuturePaths& future_paths) {
  Identity id;
  struct stat st {};
  // "-" and /dev/fd/N are the descriptor the program was started with, whatever a shell
  // redirect put there.
  if (const auto fd = named_descriptor(f.name, stream_use(f.use))) {
    if (::fstat(*fd, &st) == 0 && compared(st)) {
      id.known = true;
      id.device = st.st_dev;
      id.inode = st.st_ino;
    }
    return id;
  }
  if (::stat(f.name.c_str(), &st) == 0) {
    if (compared(st)) {
      id.known = true;
      id.device = st.st_dev;
      id.inode = st.st_ino;
    }
  } else if (errno == ENOENT) {
    id.future = future_paths(f.name);
  }
  return id;
}

std::string descriptor_shown(int fd) {
  switch (fd) {
    case STDIN_FILENO: return "standard input";
    case STDOUT_FILENO: return "standard output";
    case STDERR_FILENO: return "standard error";
    default: return "descriptor " + std::to_string(fd);
  }
}

// "r.log", or "-" (standard input).
std::string shown(const RunFile& f) {
  if (const auto fd = named_descriptor(f.name, stream_use(f.use)))
    return quoted(f.name) + " (" + descriptor_shown(*fd) + ")";
  return quoted(f.name);
}

// A file read back or replaced in place must be one: a pipe cannot be read again, a terminal
// cannot be replaced, and a file renamed over standard output's name leaves the descriptor on
// the old one.
void refuse_unseekable(const RunFile& f) {
  if (!f.seekable) return;
  const std::string why = " is read back and replaced in place: name a regular file";
  if (const auto fd = named_descriptor(f.name, stream_use(f.use)))
    throw StartError(f.role + " " + quoted(f.name) + " is " + descriptor_shown(*fd) + "; it" + why);
  struct stat st {};
  if (::stat(f.name.c_str(), &st) != 0) return;  // made at its first write
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
    throw StartError(f.role + " " + quoted(f.name) + " is a pipe; it" + why);
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    throw StartError(f.role + " " + quoted(f.name) + " is a device; it" + why);
}

// Takes the longest run of characters `in` accepts from the front of `s`, when it is at least
// `least` long and, if `exactly`, no longer; false otherwise, and `s` as it was.
template <class In>
bool take(std::string_view& s, In in, std::size_t least, bool exactly = false) {
  std::size_t n = 0;
  while (n < s.size() && in(s[n])) ++n;
  if (n < least || (exactly && n != least)) return false;
  s.remove_prefix(n);
  return true;
}

bool take_char(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }
bool is_pass_char(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// The name of a picture --map writes: NNN-PASS.png, or RUN-NNN-PASS.png where RUN is
// YYYYMMDDTHHMMSSZ-PID-HEX. Matched by hand: a regular expression costs more to build than
// the rest of the check together.
bool is_picture_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".png";
  if (!name.ends_with(kSuffix)) return false;
  name.remove_suffix(kSuffix.size());
  // The run's part begins with eight digits and a T, which NNN- cannot: no going back.
  std::string_view run = name;
  if (take(run, is_digit, 8, true) && take_char(run, 'T') && take(run, is_digit, 6, true) &&
      take_char(run, 'Z') && take_char(run, '-') && take(run, is_digit, 1) && take_char(run, '-') &&
      take(run, is_hex_digit, 1) && take_char(run, '-'))
    name = run;
  return take(name, is_digit, 1) && take_char(name, '-') && take(name, is_pass_char, 1) &&
         name.empty();
}

// One of the pictures --map writes in the map directory; both paths as future_path() gives
// them.
bool is_map_picture(const std::string& path, const std::string& map_dir) {
  const std::filesystem::path p = path;
  return p.parent_path() == std::filesystem::path(map_dir) &&
         is_picture_name(p.filename().string());
}

}  // namespace

// The order files are checked in, so that a message names the later of two: the card's
// files, the front end's, the record's, then the job's own.
int rank(const FileSpec& declared) {
  switch (declared.kind) {
    case FileKind::kSocket: return 0;
    case FileKind::kFixture: return 1;
    case FileKind::kKeys: return 2;
    case FileKind::kScreen: return 3;
    case FileKind::kTrace: return 4;
    case FileKind::kLog: return declared.place.option != 0 ? 5 : 8;
    case FileKind::kSerialFile: return 6;
    case FileKind::kPrinterFile: return 7;
    case FileKind::kImage:
    case FileKind::kDat: return 8;
    case FileKind::kBoardImage: return 9;
    case FileKind::kChart:
    case FileKind::kMapFolder: return 10;
  }
  return 10;
}

std::vector<RunFile> run_files(const Options& options) {
  std::vector<FileSpec> declared_files = files_of_command(options.command);
  std::stable_sort(declared_files.begin(), declared_files.end(),
                   [](const FileSpec& a, const FileSpec& b) { return rank(a) < rank(b); });
  std::vector<RunFile> files;
  // The real card through a port file: written, and no file of the run's.
  if (options.card == CardKind::kDevPort &&
      (options.command == nullptr || options.command->drives_card))
    files.push_back({"the port file", options.devport_path, FileUse::kInOut, false});
  for (const FileSpec& declared : declared_files) {
    if (declared.kind == FileKind::kMapFolder) continue;  // a directory: checked on its own
    const std::vector<std::string> names =
        declared.place.option != 0 ? option_values(options, declared.place.option)
                                   : operand_values(options.job, declared.place.operand);
    for (const std::string& name : names) {
      files.push_back({role_of(declared), name, declared.use, declared.seekable});
      // Each draw from the serial file is noted in its history beside it (serial_numbers.h).
      if (declared.kind == FileKind::kSerialFile)
        files.push_back({"the serial file's history", name + ".history", FileUse::kOut, false});
    }
  }
  return files;
}

void refuse_shared_files(const Options& options) {
  const std::vector<RunFile> files = run_files(options);
  for (const RunFile& f : files)
    if (f.name.empty()) throw StartError(f.role + " has an empty name");
  if (options.map && options.map->empty()) throw StartError("the map directory has an empty name");
  for (const RunFile& f : files) refuse_unseekable(f);

  std::vector<Identity> ids;
  ids.reserve(files.size());
  FuturePaths future_paths;
  for (const RunFile& f : files) ids.push_back(identity_of(f, future_paths));
  const std::string map_dir = options.map ? future_paths(*options.map) : "";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path =
        options.map ? future_paths(stream_path(files[i].name, stream_use(files[i].use))) : "";
    // The directory is made at start: a file of that name would not be written after the job.
    if (options.map && path == map_dir)
      throw StartError(files[i].role + " " + quoted(files[i].name) + " is the map directory");
    if (options.map && is_map_picture(path, map_dir))
      throw StartError(files[i].role + " " + quoted(files[i].name) +
                       " is a picture the map directory " + quoted(*options.map) + " is to get");
    for (std::size_t j = 0; j < i; ++j) {
      if (files[i].use == FileUse::kIn && files[j].use == FileUse::kIn) continue;
      if (ids[i].comparable() && ids[i] == ids[j])
        throw StartError(files[i].role + " " + shown(files[i]) + " is the same file as " +
                         files[j].role + " " + shown(files[j]));
    }
  }
}

}  // namespace eprom
