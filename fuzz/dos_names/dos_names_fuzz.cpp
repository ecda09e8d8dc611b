// DOS names and patterns on the host's files, against a small scratch tree made once per
// process: exact names, names that differ in case, 8.3 aliases (among them a real file named
// like another's alias), a directory, a read-only file, a hidden one, a dangling link and a
// pipe. Whatever a name or pattern is, the services answer with a DOS code or a result; every
// name a search lists fits 8.3, matches the search, is listed once, and opens its own file;
// and the alias maker gives every name of any set a distinct 8.3 name.
//
// Names that would leave the scratch tree (a root, "..") are not tried: the tree is the test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "host/files/dos_names.h"
#include "host/files/host_files.h"
#include "host/files/host_paths.h"

namespace {

using namespace eprom;

std::string g_tree;

void make_file(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0 || ::write(fd, contents.data(), contents.size()) < 0 || ::close(fd) != 0)
    fuzz::fail("cannot make the scratch tree", path);
}

void make_tree(const std::string& root) {
  for (const char* name : {"ROM.BIN", "rom.bin", "a", "longfilename.text", "longfilename.txt2",
                           "my rom.bin", "LONGFI~1.TEX", ".hidden", "\xc3\x84\xc3\x96.bin", "x.y.z",
                           "NAME.", "Dir.x/inner.bin", "Dir.x/Deep/x.y"}) {
    const std::string path = root + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    make_file(path, name);
  }
  make_file(root + "/readonly.bin", "read only", 0444);
  if (symlink("nowhere", (root + "/dangling").c_str()) != 0 ||
      mkfifo((root + "/fifo").c_str(), 0644) != 0)
    fuzz::fail("cannot make the scratch tree's link and pipe");
}

bool leaves_tree(const std::string& name) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  return (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) ||
         name.find("..") != std::string::npos;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A name and what the services make of it.
void try_name(HostFiles& files, const std::string& name) {
  const hostpath::Resolved r = hostpath::resolve_file(name);
  if (r.error == 0 && r.exists) {
    struct stat info {};
    if (lstat(r.path.c_str(), &info) != 0) fuzz::fail("a name resolved to nothing", name);
  }
  const DosResult opened = files.open(name.c_str(), 0);
  if (opened.ok()) {
    if (r.error != 0 || !r.exists) fuzz::fail("a file opened that does not resolve", name);
    struct stat info {};
    if (stat(r.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      fuzz::fail("a file opened that is no ordinary file", name);
    uint8_t bytes[64];
    const DosResult read = files.read(static_cast<uint16_t>(opened.value), bytes, sizeof bytes);
    if (!read.ok() || read.value != std::min<uint32_t>(sizeof bytes, info.st_size))
      fuzz::fail("an opened file does not read", name);
    if (!files.close(static_cast<uint16_t>(opened.value)).ok())
      fuzz::fail("an opened file does not close", name);
  } else if (opened.error == 0 || opened.error > kDosFileExists) {
    fuzz::fail("an open failed without a DOS code", name);
  }
  files.get_attributes(name.c_str());
  hostpath::resolve_directory(name);
}

// A search and every name it lists.
void try_pattern(HostFiles& files, const std::string& pattern, uint16_t attribute) {
  std::array<uint8_t, kFindRecordBytes + 16> dta{};
  files.set_dta(dta.data());
  const std::string dir = pattern.substr(0, hostpath::directory_length(pattern));
  std::set<std::string> seen;
  for (DosResult r = files.find_first(pattern.c_str(), attribute); r.ok(); r = files.find_next()) {
    const char* found = reinterpret_cast<const char*>(dta.data() + kFindName);
    const std::string name(found, strnlen(found, 13));
    if (!dosname::fits_8_3(name)) fuzz::fail("a search listed a name that does not fit 8.3", name);
    dosname::Template searched;
    std::memcpy(searched.data(), dta.data() + kFindTemplate, searched.size());
    if (!dosname::matches(searched, dosname::to_template(name)))
      fuzz::fail("a search listed a name it does not match", name);
    if (!seen.insert(upper(name)).second) fuzz::fail("a search listed a name twice", name);
    if ((dta[kFindAttribute] & kAttrDirectory) != 0) continue;
    const DosResult opened = files.open((dir + name).c_str(), 0);
    if (!opened.ok()) fuzz::fail("a listed file does not open by its listed name", dir + name);
    files.close(static_cast<uint16_t>(opened.value));
    if (seen.size() > 100) fuzz::fail("a search lists more than the tree holds");
  }
  files.set_dta(nullptr);
}

void try_templates(const std::string& a, const std::string& b) {
  const dosname::Template ta = dosname::to_template(a);
  const dosname::Template tb = dosname::to_template(b);
  for (const char c : ta)
    if (c >= 'a' && c <= 'z') fuzz::fail("a template in lower case", a);
  if (!dosname::matches(ta, ta)) fuzz::fail("a template that does not match itself", a);
  if (dosname::matches(ta, tb) && !dosname::has_wildcards(a) &&
      !std::equal(ta.begin(), ta.end(), tb.begin()))
    fuzz::fail("a name without wildcards matches another", a + " / " + b);
  if (dosname::fits_8_3(a) && dosname::has_wildcards(a)) fuzz::fail("a wildcard fits 8.3", a);
  if (dosname::equal_ignoring_case(a, b) != (upper(a) == upper(b)))
    fuzz::fail("case-blind equality is not", a + " / " + b);
}

// The names of a directory: no two alike.
void try_listing(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  const std::vector<std::string> listed = dosname::listed_names(names);
  if (listed.size() != names.size()) fuzz::fail("a listing of another length");
  std::set<std::string> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!dosname::fits_8_3(listed[i])) fuzz::fail("an alias that does not fit 8.3", listed[i]);
    if (!seen.insert(upper(listed[i])).second) fuzz::fail("two names listed alike", listed[i]);
    if (listed[i] != names[i] && dosname::fits_8_3(names[i])) {
      // Only a name that differs only in case from one before it gives way.
      bool earlier = false;
      for (const std::string& other : names)
        if (other < names[i] && dosname::equal_ignoring_case(other, names[i])) earlier = true;
      if (!earlier) fuzz::fail("an 8.3 name listed under an alias", names[i]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  tmpl += "/eprom-fuzz-names-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  g_tree = tmpl;
  make_tree(g_tree);
  if (chdir(g_tree.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ec;
    if (chdir("/") == 0) std::filesystem::remove_all(g_tree, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t what = in.byte();
  const uint16_t attribute = in.byte() & (kAttrHidden | kAttrDirectory);
  std::vector<std::string> texts;
  while (!in.empty() && texts.size() < 16) texts.push_back(in.text_until('\0'));
  texts.resize(std::max<std::size_t>(texts.size(), 2));
  for (const std::string& t : texts)
    if (t.size() > 128 || leaves_tree(t)) return 0;

  static HostFiles files;
  switch (what % 4) {
    case 0: try_name(files, texts[0]); break;
    case 1: try_pattern(files, texts[0], attribute); break;
    case 2: try_templates(texts[0], texts[1]); break;
    case 3: try_listing(texts); break;
  }
  return 0;
}
