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
bool listed_by(const hostpath::Entry& e, uint16_t attribute) {
  if (!e.have_stat) return false;
  if (e.host_name.front() == '.' && (attribute & kAttrHidden) == 0) return false;
  if (S_ISREG(e.info.st_mode)) return true;
  return S_ISDIR(e.info.st_mode) && (attribute & kAttrDirectory) != 0;
}

uint8_t attribute_of(const std::string& dir, const hostpath::Entry& e) {
  uint8_t attribute = S_ISDIR(e.info.st_mode) ? kAttrDirectory : kAttrArchive;
  const std::string path = dir.empty() ? e.host_name : dir + "/" + e.host_name;
  if (S_ISREG(e.info.st_mode) && hostpath::read_only(path, e.info)) attribute |= kAttrReadOnly;
  if (e.host_name.front() == '.') attribute |= kAttrHidden;
  return attribute;
}

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void HostFiles::set_dta(uint8_t* dta) { dta_ = dta != nullptr ? dta : own_dta_.data(); }

void HostFiles::fill_dta(const Found& found) {
  std::fill(dta_, dta_ + kFindRecordBytes, uint8_t{0});
  dta_[kFindDrive] = drive_;
  std::memcpy(dta_ + kFindTemplate, template_.data(), template_.size());
  dta_[kFindAttribute] = found.attribute;
  put16(dta_ + kFindTime, found.time);
  put16(dta_ + kFindDate, found.date);
  put16(dta_ + kFindSize, static_cast<uint16_t>(found.size));
  put16(dta_ + kFindSize + 2, static_cast<uint16_t>(found.size >> 16));
  std::memcpy(dta_ + kFindName, found.listed_name.data(),
              std::min<std::size_t>(found.listed_name.size(), 12));
}

DosResult HostFiles::find_first(const char* pattern, uint16_t attribute) {
  found_.clear();
  next_found_ = 0;
  const std::string_view text = pattern;
  const std::size_t dir_length = hostpath::directory_length(text);
  const std::string_view name = text.substr(dir_length);
  if (name.empty()) return DosResult::failure(kDosPathNotFound);
  const hostpath::Resolved dir = hostpath::resolve_directory(text.substr(0, dir_length));
  if (dir.error != 0) return DosResult::failure(dir.error);
  std::vector<hostpath::Entry> entries;
  if (!hostpath::read_directory(dir.path, entries)) {
    return DosResult::failure(dos_error_of(errno));
  }
  drive_ = hostpath::drive_number(text);

  auto add = [&](const hostpath::Entry& e) {
    Found f;
    f.listed_name = e.listed_name;
    f.attribute = attribute_of(dir.path, e);
    f.size = static_cast<uint32_t>(std::min<off_t>(e.info.st_size, 0xFFFFFFFF));
    std::tm t{};
    const time_t mtime = e.info.st_mtime;
    if (localtime_r(&mtime, &t) != nullptr && t.tm_year >= 80) {
      f.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
      f.date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    }
    found_.push_back(f);
  };

  // A name without wildcards is looked up like a name to open, so a long host name typed in
  // full finds its file; the template is then the listed name, which names that file alone.
  if (!dosname::has_wildcards(name)) {
    const hostpath::Entry* e = hostpath::find_entry(entries, name);
    if (e != nullptr && listed_by(*e, attribute)) {
      template_ = dosname::to_template(e->listed_name);
      add(*e);
    }
  }
  if (found_.empty()) {
    template_ = dosname::to_template(name);
    for (const hostpath::Entry& e : entries) {
      if (listed_by(e, attribute) &&
          dosname::matches(template_, dosname::to_template(e.listed_name))) {
        add(e);
      }
    }
  }
  if (found_.empty()) return DosResult::failure(kDosNoMoreFiles);
  fill_dta(found_[0]);
  next_found_ = 1;
  return DosResult::success();
}

DosResult HostFiles::find_next() {
  if (next_found_ >= found_.size()) return DosResult::failure(kDosNoMoreFiles);
  fill_dta(found_[next_found_++]);
  return DosResult::success();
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
    if (!listed_by(e, 0) || !dosname::matches(name, dosname::to_template(e.listed_name))) continue;
    if (hostpath::read_only(e.host_name, e.info)) continue;  // DOS leaves read-only files
    if (unlink(e.host_name.c_str()) == 0) deleted = true;
  }
  return deleted ? DosResult::success() : kNoneDeleted;
}

}  // namespace eprom
