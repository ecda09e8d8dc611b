// The bash completion offers the commands, each command's own options and the options' values.

#include <gtest/gtest.h>

#include <string>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// COMPREPLY for the words typed so far (the last one is being completed), with the two
// bash-completion helpers the script uses standing in for the package's.
std::string complete(const std::string& typed) {
  ScratchDir dir;
  const std::string script =
      "_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]}; "
      "words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; split=false; }\n"
      "_filedir() { COMPREPLY=(FILES); }\ncompopt() { :; }\n"
      "source '" EPROM_SOURCE_DIR
      "/completion/eprom.bash'\n"
      "COMP_WORDS=(" +
      typed +
      ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_eprom\necho \"${COMPREPLY[*]}\"\n";
  write_file(dir.file("run.sh"), script);
  FILE* p = popen(("bash '" + dir.file("run.sh") + "'").c_str(), "r");
  std::string out;
  char buf[512];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(Completion, CommandsOptionsAndValues) {
  EXPECT_EQ(complete("eprom ''"), "read program verify blank list checksum");
  EXPECT_EQ(complete("eprom --card sim p"), "program");
  EXPECT_EQ(complete("eprom program -t 271"), "27128 27128A");
  EXPECT_EQ(complete("eprom program --al"), "--algorithm --all");
  EXPECT_EQ(complete("eprom blank --al"), "") << "blank takes neither";
  EXPECT_EQ(complete("eprom program --algorithm s"), "standard");
  EXPECT_EQ(complete("eprom read --format i"), "ihex");
  EXPECT_EQ(complete("eprom verify -t 2764 f"), "FILES");
  EXPECT_EQ(complete("eprom --ke"), "--keys");
}

}  // namespace
}  // namespace eprom::testing
