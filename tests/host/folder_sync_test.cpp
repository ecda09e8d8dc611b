// A file replaced by a rename is on the disk only once its folder is: a folder sync that fails
// fails the write. The failure is made with strace's fault injection on the one fsync of the
// folder that follows the file's rename; a first traced run finds which call that is.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

bool strace_works() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// The program run under strace: LeakSanitizer cannot work under ptrace and would fail a
// sanitized build's run at its end, so it is left out of those runs alone.
std::string under_strace(const std::string& arguments) {
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace " + arguments;
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Which fsync of its thread (counted from 1, as strace's when= counts them) syncs the folder
// `folder` first after a rename or link that gives `name` its file: 0 when none does.
int folder_sync_after(const std::string& trace, const std::string& folder,
                      const std::string& name) {
  std::istringstream lines(trace);
  std::map<std::string, int> fsyncs;  // by thread
  bool named = false;
  for (std::string line; std::getline(lines, line);) {
    // "TID  call(...)": strace pads the thread's id.
    const std::size_t gap = line.find(' ');
    const std::size_t at = line.find_first_not_of(' ', gap);
    if (gap == std::string::npos || at == std::string::npos) continue;
    const std::string thread = line.substr(0, gap);
    const std::string call = line.substr(at);
    if ((call.rfind("renameat", 0) == 0 || call.rfind("linkat", 0) == 0 ||
         call.rfind("rename(", 0) == 0) &&
        has(call, ", \"" + name + "\""))
      named = true;
    if (call.rfind("fsync(", 0) != 0) continue;
    const int count = ++fsyncs[thread];
    if (named && has(call, "<" + folder + ">")) return count;
  }
  return 0;
}

// Runs bash commands in `folder`, from a script file beside it.
int run_script(const std::string& folder, const std::string& commands) {
  const std::string script = folder + ".sh";
  write_file(script, commands + "\n");
  const int status = std::system(("cd '" + folder + "' && bash '" + script + "'").c_str());
  unlink(script.c_str());
  return status;
}

struct SyncCase {
  const char* name;
  std::string setup;    // shell commands run in the folder first
  std::string args;     // the command line
  std::string renamed;  // the file whose folder sync fails
  std::vector<std::string> says;
  std::string check;  // a shell test that must hold afterwards
};

TEST(FolderSync, AFailedFolderSyncFailsTheWrite) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  const std::string image = "head -c 8192 /dev/zero | tr '\\0' '\\132' >image.bin";
  const std::vector<SyncCase> cases = {
      {"the serial file: the run stops before the pulse that carries the serial",
       image + " && echo 1000 >next.txt",
       "program -t 2764 image.bin --socket part.bin --serial 0x1FF0:2:1000 --serial-file next.txt",
       "next.txt",
       {"cannot write the serial file \"next.txt\"", "its folder could not be synced",
        "nothing pulsed", "serial 1000 is spent and not on the part",
        "serial 1000 spent on no part"},
       // Nothing pulsed, and the file gives the serial after the spent one.
       "cmp -s part.bin <(head -c 8192 /dev/zero | tr '\\0' '\\377') && "
       "[ \"$(cat next.txt)\" = 1001 ] && grep -q '\"serial\":1000' next.txt.history"},
      {"a socket file made at the start: the refused run leaves none",
       image,
       "program -t 2764 image.bin --socket new.bin",
       "new.bin",
       {"cannot create the socket file \"new.bin\"", "its folder could not be synced"},
       "[ ! -e new.bin ]"},
      {"a read's image",
       "",
       "read -t 2764 out.bin",
       "out.bin",
       {"\"out.bin\" could not be written", "its folder could not be synced"},
       ""},
      {"the socket file written back",
       image + " && head -c 8192 /dev/zero | tr '\\0' '\\377' >part.bin",
       "program -t 2764 image.bin --socket part.bin",
       "part.bin",
       {"cannot sync the socket file \"part.bin\"", "its folder could not be synced"},
       ""},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string folder = real_path(dir.path());
    ASSERT_EQ(run_script(folder, c.setup), 0) << c.setup;
    // The same run first, traced, on copies of the files, to find the call.
    ScratchDir scout;
    const std::string scout_folder = real_path(scout.path());
    ASSERT_EQ(std::system(("cp -a '" + folder + "/.' '" + scout_folder + "/'").c_str()), 0);
    const BinaryRun traced = run_binary(
        c.args, scout_folder,
        under_strace("-f -y -o trace.txt -e trace=fsync,rename,renameat,renameat2,linkat "));
    ASSERT_EQ(traced.status, 0) << traced.out;
    const int call =
        folder_sync_after(read_file(scout_folder + "/trace.txt"), scout_folder, c.renamed);
    ASSERT_GT(call, 0) << "no sync of the folder after " << c.renamed << " was renamed\n"
                       << read_file(scout_folder + "/trace.txt");

    const BinaryRun run =
        run_binary(c.args, folder,
                   under_strace("-f -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=") +
                       std::to_string(call) + " ");
    EXPECT_EQ(run.status, 2) << run.out;
    for (const std::string& s : c.says) EXPECT_TRUE(has(run.out, s)) << s << "\n" << run.out;
    if (!c.check.empty()) {
      EXPECT_EQ(run_script(folder, c.check), 0) << c.check;
    }
  }
}

}  // namespace
}  // namespace eprom::testing
