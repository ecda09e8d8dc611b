#pragma once
// Putting new contents under a file's name without ever losing the old ones unannounced. Every
// file the program writes whole goes through here: a saved buffer, the simulated socket, the
// fixture's memory.
//
// The usual way is a new file that no name reaches while it is written (O_TMPFILE; where the
// file system has none, a hidden name made with O_EXCL), synced, given the old file's mode,
// owner and group, then renamed over the old one and the directory synced: the name holds the
// old contents or the new, whatever happens, and a process killed while it writes leaves
// nothing behind. (Replacing a name that exists takes a hidden name for the instant between
// the link and the rename, made from the file's own name; one left there by a process killed
// in that instant is a complete copy, which the next replace of the same file removes.)
//
// A rename makes the name a new file, which is wrong where the old one is more than its
// contents: a file with other hard links (they would keep the old data), one whose owner or
// group the new file cannot be given, one in a directory that may not be written (or whose
// sticky bit keeps the rename from it), a bind-mounted file. Those are written in place, as
// careful editors do: the old contents are held first and written back when the write fails.
// A symbolic link is followed: the file it leads to gets the data, and the link stays.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "host/files/unique_fd.h"

namespace eprom {

enum class ReplaceStatus {
  kDone,        // the name holds the new contents
  kNotWritten,  // nothing changed: the name holds what it held, or is still missing
  kDamaged,     // a write in place failed and the old contents could not be put back either
  // The name holds the new contents, but the sync of its folder failed: a power cut may still
  // bring back the old ones. A failed write all the same.
  kFolderNotSynced,
};

struct ReplaceOptions {
  mode_t new_mode = 0666;  // for a file that does not exist yet (the umask applies)
  bool only_new = false;   // refuse (EEXIST) where the name is taken
  bool lock = false;       // the new file is locked (flock) before its name appears
  // Synced to the disk, file and directory, before the call returns. Without, the name still
  // holds the old contents or the new whatever the program does (a full disk, a kill), but a
  // power cut may lose the new: for what a later run makes again, as the job record's maps.
  bool durable = true;
};

struct ReplaceResult {
  ReplaceStatus status = ReplaceStatus::kNotWritten;
  int error = 0;          // errno of what failed
  bool in_place = false;  // written over the old file rather than renamed into its place
  // With ReplaceOptions::lock and a new file under the name (kDone or kFolderNotSynced): that
  // file, locked. Empty after a write in place, where the file under the name is the one that
  // was there.
  UniqueFd file;
  bool ok() const { return status == ReplaceStatus::kDone; }
};

ReplaceResult replace_file(const std::string& path, std::span<const uint8_t> data,
                           const ReplaceOptions& options = {});

// The hidden name a replace of the file named `base` (in its folder) links its new file under
// for the instant before the rename. A writer killed in that instant leaves its copy there,
// where the next replace of the same file finds it at once: no listing of a folder that may
// hold thousands of files. A copy there that a live writer holds is left alone.
std::string linked_copy_name(const std::string& base);

// Why the write failed, for a message that names the file: the error, and what it left.
std::string replace_failure_text(const ReplaceResult& result);

// Syncs the folder that holds `path` (its entries, as a rename left them). Gives 0 or the
// errno; a file system that cannot sync folders is no failure.
int sync_folder_of(const std::string& path);

// The file a name leads to once every symbolic link on the way is followed (at most 40); the
// name itself when it is no link, or the end of a link that leads nowhere. Gives false, with
// errno, for a loop or a link that cannot be read.
bool follow_links(const std::string& path, std::string& target);

// The largest file that a write in place holds in memory; a larger one is not written (EFBIG).
inline constexpr std::size_t kLargestHeldFile = std::size_t{64} << 20;

}  // namespace eprom
