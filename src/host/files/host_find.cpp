// Find first, find next and delete by file control block on host directories.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "host/files/dos_errors.h"
#include "host/files/dos_names.h"
#include "host/files/host_files.h"
#include "host/files/host_paths.h"

namespace eprom {

namespace {

// Whether a search of `attribute` lists the entry.
bool listed_by(const std::string& dir, const hostpath::Entry& e, uint16_t attribute) {
  if (e.host_name.front() == '.' && (attribute & kAttrHidden) == 0) return false;
  const mode_t type = hostpath::file_type(dir, e);
  return type == S_IFREG || (type == S_IFDIR && (attribute & kAttrDirectory) != 0);
}

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void HostFiles::set_dta(uint8_t* dta) { dta_ = dta != nullptr ? dta : own_dta_.data(); }

bool HostFiles::fill_dta(const Found& found) {
  // What a file is, is asked only of the files a search hands out: a browser that shows 100
  // names of a folder of thousands stats 100 files.
  struct stat info {};
  if (stat(found.path.c_str(), &info) != 0) return false;  // gone since the listing
  uint8_t attribute = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
  if (S_ISREG(info.st_mode) && hostpath::read_only(found.path, info)) attribute |= kAttrReadOnly;
  if (found.hidden) attribute |= kAttrHidden;
  const auto size = static_cast<uint32_t>(std::min<int64_t>(info.st_size, 0xFFFFFFFF));
  uint16_t time = 0, date = 0;
  std::tm t{};
  const time_t mtime = info.st_mtime;
  if (localtime_r(&mtime, &t) != nullptr && t.tm_year >= 80) {
    time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  }

  std::fill(dta_, dta_ + kFindRecordBytes, uint8_t{0});
  dta_[kFindDrive] = drive_;
  std::memcpy(dta_ + kFindTemplate, template_.data(), template_.size());
  dta_[kFindAttribute] = attribute;
  put16(dta_ + kFindTime, time);
  put16(dta_ + kFindDate, date);
  put16(dta_ + kFindSize, static_cast<uint16_t>(size));
  put16(dta_ + kFindSize + 2, static_cast<uint16_t>(size >> 16));
  std::memcpy(dta_ + kFindName, found.listed_name.data(),
              std::min<std::size_t>(found.listed_name.size(), 12));
  return true;
}

DosResult HostFiles::find_first(const char* pattern, uint16_t attribute) {
  found_.clear();
  next_found_ = 0;
  const std::string_view text = pattern;
  const std::size_t dir_length = hostpath::directory_length(text);
  const std::string_view name = text.substr(dir_length);
  if (name.empty()) return DosResult::failure(kDosPathNotFound);
  const hostpath::Resolved dir = hostpath::resolve_directory(text.substr(0, dir_length), &kept_);
  if (dir.error != 0) return DosResult::failure(dir.error);
  std::vector<hostpath::Entry> entries;
  if (!hostpath::read_directory(dir.path, entries)) {
    return DosResult::failure(dos_error_of(errno));
  }
  drive_ = hostpath::drive_number(text);

  auto add = [&](const hostpath::Entry& e) {
    found_.push_back(
        Found{hostpath::join(dir.path, e.host_name), e.listed_name, e.host_name.front() == '.'});
  };

  // A name without wildcards is looked up like a name to open, so a long host name typed in
  // full finds its file; the template is then the listed name, which names that file alone.
  if (!dosname::has_wildcards(name)) {
    const hostpath::Entry* e = hostpath::find_entry(entries, name);
    if (e != nullptr && listed_by(dir.path, *e, attribute)) {
      template_ = dosname::to_template(e->listed_name);
      add(*e);
    }
  }
  if (found_.empty()) {
    template_ = dosname::to_template(name);
    for (const hostpath::Entry& e : entries) {
      if (dosname::matches(template_, dosname::to_template(e.listed_name)) &&
          listed_by(dir.path, e, attribute)) {
        add(e);
      }
    }
  }
  return find_next();
}

DosResult HostFiles::find_next() {
  while (next_found_ < found_.size()) {
    if (fill_dta(found_[next_found_++])) return DosResult::success();
  }
  return DosResult::failure(kDosNoMoreFiles);
}

DosResult HostFiles::delete_fcb(const uint8_t* fcb) {
  static constexpr DosResult kNoneDeleted = DosResult{0xFF, 0};
  // The drive byte needs no looking at: the host has one tree, and an FCB names no directory,
  // so the file is in the current one.
  dosname::Template name;
  std::memcpy(name.data(), fcb + kFindTemplate, name.size());
  std::vector<hostpath::Entry> entries;
  if (!hostpath::read_directory("", entries)) return kNoneDeleted;
  bool deleted = false;
  for (const hostpath::Entry& e : entries) {
    if (!dosname::matches(name, dosname::to_template(e.listed_name)) || !listed_by("", e, 0))
      continue;
    struct stat info {};
    if (stat(e.host_name.c_str(), &info) != 0) continue;
    if (hostpath::read_only(e.host_name, info)) continue;  // DOS leaves read-only files
    if (unlink(e.host_name.c_str()) == 0) deleted = true;
  }
  return deleted ? DosResult::success() : kNoneDeleted;
}

}  // namespace eprom
