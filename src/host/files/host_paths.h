#pragma once
// DOS names on the host's one file tree. "\" and "/" both separate directories; a drive
// letter and colon are taken and dropped ("C:NAME" is NAME in the current directory,
// "C:\DIR\NAME" is /DIR/NAME). Each component is looked up as written first; when that
// finds nothing, by a name that differs only in case, and then by its short alias, so that
// every name the program lists leads back to its file. Names are paths and nothing more:
// they go to the system calls as they are and never through a shell.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/folder_names.h"

namespace eprom::hostpath {

// One entry of a host directory, with the name the program sees for it.
struct Entry {
  std::string host_name;
  std::string listed_name;          // fits 8+3 (dosname::listed_names)
  unsigned char type = DT_UNKNOWN;  // as the listing gives it (d_type)
};

// Every entry of `dir` but "." and "..", sorted by listed name without regard to case. An
// empty `dir` is the current directory. Gives false, with errno set, when it cannot be read.
// Nothing is asked of the entries themselves: a folder of thousands costs its listing alone.
bool read_directory(const std::string& dir, std::vector<Entry>& entries);

// The kind of file (S_IFREG, S_IFDIR ...) an entry of `dir` is, through a symbolic link; 0 for
// a link that leads nowhere or an entry that is gone. Only links and entries whose kind the
// listing does not tell cost a stat.
mode_t file_type(const std::string& dir, const Entry& entry);

// `name` in `dir`, joined as the other paths here are.
std::string join(const std::string& dir, std::string_view name);

// `name` in `dir`: exactly, then ignoring case, then as an alias; nullptr when none fits.
const Entry* find_entry(const std::vector<Entry>& entries, std::string_view name);

// Where a DOS name leads. `error` is 0 or a DOS code (3 when a directory on the way is
// missing or the name is empty); `exists` tells whether the last component was found.
struct Resolved {
  uint16_t error = 0;
  std::string path;  // host path; relative names stay relative to the current directory
  bool exists = false;
};

// A name of a file: a name that is empty or ends in a separator names none (3). A name that
// is there as written is found without a listing of its directory; only one that is not is
// looked for among the others, in `kept` where it keeps the folder.
Resolved resolve_file(std::string_view dos_name, FolderNames* kept = nullptr);
// The host path of a name whose last component is taken as written, in the directory the
// rest leads to; empty where there is none. For names the binding made itself.
std::string written_path(std::string_view dos_name, FolderNames* kept = nullptr);
// A directory: a name that is empty, a bare drive or ends in a separator is fine; the
// directory must exist (3 otherwise).
Resolved resolve_directory(std::string_view dos_name, FolderNames* kept = nullptr);

// The drive number (1 = A:) a DOS name gives, or 3 (C:), the one tree's drive, without one.
uint8_t drive_number(std::string_view dos_name);
// Splits a DOS name after its drive and directory.
std::size_t directory_length(std::string_view dos_name);

// Whether DOS would call the file read-only: no write permission, by its mode bits or for
// this process (which makes a file of mode 0444 read-only even for root).
bool read_only(const std::string& path, const struct stat& info);

}  // namespace eprom::hostpath
