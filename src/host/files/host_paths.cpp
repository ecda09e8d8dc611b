#include "host/files/host_paths.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <numeric>
#include <tuple>

#include "host/files/dos_names.h"
#include "platform/dos_files.h"

namespace eprom::hostpath {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

bool has_drive(std::string_view dos_name) {
  if (dos_name.size() < 2 || dos_name[1] != ':') return false;
  const char letter = upper(dos_name[0]);
  return letter >= 'A' && letter <= 'Z';
}

std::string upper_string(const std::string& s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

// 0 when `path` is a directory; else 5 where the way to it may not be searched, 3 otherwise.
uint16_t directory_error(const std::string& path) {
  struct stat info {};
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0) {
    return errno == EACCES ? kDosAccessDenied : kDosPathNotFound;
  }
  return S_ISDIR(info.st_mode) ? 0 : kDosPathNotFound;
}

bool has_refused_char(std::string_view part) {
  return std::any_of(part.begin(), part.end(), [](char c) {
    return dosname::is_refused_char(static_cast<unsigned char>(c));
  });
}

struct Split {
  bool absolute = false;
  std::vector<std::string_view> parts;
  bool trailing_separator = false;
};

Split split(std::string_view dos_name) {
  Split s;
  if (has_drive(dos_name)) dos_name.remove_prefix(2);
  s.absolute = !dos_name.empty() && is_separator(dos_name.front());
  s.trailing_separator = !dos_name.empty() && is_separator(dos_name.back());
  std::size_t start = 0;
  while (start <= dos_name.size()) {
    std::size_t end = start;
    while (end < dos_name.size() && !is_separator(dos_name[end])) ++end;
    if (end > start) s.parts.push_back(dos_name.substr(start, end - start));
    start = end + 1;
  }
  return s;
}

// The names of `dir` and what the listing tells of their kinds, in the listing's order.
bool list_names(const std::string& dir, std::vector<std::string>& names,
                std::vector<unsigned char>* types = nullptr) {
  const std::unique_ptr<DIR, DirCloser> d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return false;
  while (const dirent* e = readdir(d.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
    if (types != nullptr) types->push_back(e->d_type);
  }
  return true;
}

// Looks up one component in `dir`; sets `found` to the host name that fits. A name that is
// there as written needs no listing; one that is not is looked for by case (among the names
// `kept`, where it keeps the folder), and only a name that could be an alias (they all hold a
// "~"), or one that several names match but for case, needs the listed names.
uint16_t lookup(const std::string& dir, std::string_view part, std::string& found,
                FolderNames* kept) {
  found.clear();
  if (part == "." || part == "..") {
    found = std::string(part);
    return 0;
  }
  struct stat info {};
  if (lstat(join(dir, part).c_str(), &info) == 0) {
    found = std::string(part);
    return 0;
  }
  const int as_written = errno;
  const bool could_be_alias = part.find('~') != std::string_view::npos;
  if (as_written == ENOENT && kept != nullptr) {
    std::vector<std::string> alike;
    if (kept->alike(dir, part, alike)) {
      if (alike.size() == 1) {
        found.swap(alike.front());
        return 0;
      }
      if (alike.empty() && !could_be_alias) return 0;
    }
  }
  std::vector<std::string> names;
  if (!list_names(dir, names)) {
    if (errno != EACCES) return kDosPathNotFound;
    // A directory that may be searched but not listed: only the name as written is found.
    // One that may not be searched either refuses every name in it.
    return as_written == EACCES ? kDosAccessDenied : 0;
  }
  const std::string* only = nullptr;
  int alike = 0;
  for (const std::string& name : names) {
    if (name == part) {  // found by the listing where the way to it may not be searched
      found = name;
      return 0;
    }
    if (dosname::equal_ignoring_case(name, part)) {
      only = &name;
      ++alike;
    }
  }
  if (alike == 1) {
    found = *only;
    return 0;
  }
  if (alike == 0 && !could_be_alias) return 0;
  std::vector<Entry> entries;
  if (!read_directory(dir, entries)) return kDosPathNotFound;
  if (const Entry* e = find_entry(entries, part)) found = e->host_name;
  return 0;
}

Resolved resolve(std::string_view dos_name, bool want_directory, FolderNames* kept) {
  Resolved r;
  const Split s = split(dos_name);
  if (!want_directory && (s.parts.empty() || s.trailing_separator)) {
    r.error = kDosPathNotFound;
    return r;
  }
  // DOS refuses such a name before it looks at the disk.
  if (std::any_of(s.parts.begin(), s.parts.end(), has_refused_char)) {
    r.error = kDosPathNotFound;
    return r;
  }
  std::string path = s.absolute ? "/" : "";
  const std::size_t dirs = want_directory ? s.parts.size() : s.parts.size() - 1;
  for (std::size_t i = 0; i < s.parts.size(); ++i) {
    std::string found;
    if (const uint16_t error = lookup(path, s.parts[i], found, kept)) {
      r.error = error;
      return r;
    }
    if (i < dirs) {
      if (found.empty()) {
        r.error = kDosPathNotFound;
        return r;
      }
      if (const uint16_t error = directory_error(join(path, found))) {
        r.error = error;
        return r;
      }
      path = join(path, found);
      continue;
    }
    r.exists = !found.empty();
    path = join(path, r.exists ? found : std::string(s.parts[i]));
  }
  if (want_directory) {
    if (const uint16_t error = directory_error(path)) {
      r.error = error;
      return r;
    }
    r.exists = true;
  }
  r.path = path;
  return r;
}

}  // namespace

bool read_directory(const std::string& dir, std::vector<Entry>& entries) {
  entries.clear();
  std::vector<std::string> names;
  std::vector<unsigned char> types;
  if (!list_names(dir, names, &types)) return false;
  std::vector<std::string> listed = dosname::listed_names(names);
  // Sorted on keys made once, the listed names in upper case (8+3 names hold no byte above
  // 0x7F, so a byte order is the order of their characters), rather than on names cased again
  // at every comparison.
  std::vector<std::string> keys(names.size());
  std::transform(listed.begin(), listed.end(), keys.begin(), upper_string);
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a], names[a]) < std::tie(keys[b], names[b]);
  });
  entries.reserve(order.size());
  for (const std::size_t i : order) {
    entries.push_back(Entry{std::move(names[i]), std::move(listed[i]), types[i]});
  }
  return true;
}

mode_t file_type(const std::string& dir, const Entry& entry) {
  switch (entry.type) {
    case DT_REG: return S_IFREG;
    case DT_DIR: return S_IFDIR;
    case DT_FIFO: return S_IFIFO;
    case DT_CHR: return S_IFCHR;
    case DT_BLK: return S_IFBLK;
    case DT_SOCK: return S_IFSOCK;
    default: break;
  }
  struct stat info {};
  return stat(join(dir, entry.host_name).c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

const Entry* find_entry(const std::vector<Entry>& entries, std::string_view name) {
  for (const Entry& e : entries) {
    if (e.host_name == name) return &e;
  }
  for (const Entry& e : entries) {
    if (dosname::equal_ignoring_case(e.host_name, name)) return &e;
  }
  for (const Entry& e : entries) {
    if (dosname::equal_ignoring_case(e.listed_name, name)) return &e;
  }
  return nullptr;
}

Resolved resolve_file(std::string_view dos_name, FolderNames* kept) {
  return resolve(dos_name, false, kept);
}

Resolved resolve_directory(std::string_view dos_name, FolderNames* kept) {
  return resolve(dos_name, true, kept);
}

std::string written_path(std::string_view dos_name, FolderNames* kept) {
  const std::size_t dir_length = directory_length(dos_name);
  const std::string_view name = dos_name.substr(dir_length);
  if (name.empty()) return {};
  const Resolved dir = resolve_directory(dos_name.substr(0, dir_length), kept);
  return dir.error == 0 ? join(dir.path, name) : std::string();
}

uint8_t drive_number(std::string_view dos_name) {
  return has_drive(dos_name) ? static_cast<uint8_t>(upper(dos_name[0]) - 'A' + 1) : 3;
}

std::size_t directory_length(std::string_view dos_name) {
  std::size_t length = has_drive(dos_name) ? 2 : 0;
  for (std::size_t i = 0; i < dos_name.size(); ++i) {
    if (is_separator(dos_name[i])) length = i + 1;
  }
  return length;
}

bool read_only(const std::string& path, const struct stat& info) {
  return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

}  // namespace eprom::hostpath
