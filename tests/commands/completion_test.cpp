// The bash completion offers the commands, each command's own options and the options' values.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>

#include "host/binary.h"
#include "host/launch/command_table.h"
#include "host/options/option_table.h"

namespace eprom::testing {
namespace {

// COMPREPLY for the words typed so far (the last one is being completed), either with two
// stand-ins for the bash-completion package's helpers or, as on a machine without the package,
// with none (files are then completed from the scratch folder, which holds fw.hex and a folder).
std::string complete(const std::string& typed, bool with_package = true) {
  // Completion is tried in a real bash: a script sources the completion file, fills COMP_WORDS and
  // COMP_CWORD as bash does on Tab, calls _eprom and prints COMPREPLY on one line. The typed text
  // is pasted into the array as shell source, so bash splits it into words, and '' stands for a
  // word not yet begun. An empty result means nothing was offered.
  ScratchDir dir;
  write_file(dir.file("fw.hex"), ":00000001FF\n");
  mkdir(dir.file("maps").c_str(), 0700);
  const std::string helpers =
      with_package
          ? "_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; "
            "prev=${COMP_WORDS[COMP_CWORD-1]}; words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; "
            "split=false; }\n_filedir() { COMPREPLY=(FILES); }\ncompopt() { :; }\n"
          : "";
  // The helpers are defined before the completion is sourced and called. COMP_CWORD is the last
  // index: "eprom --card sim p" has four words, so it becomes 3 and p is completed.
  const std::string script = "cd '" + dir.path() + "'\n" + helpers + "source '" + EPROM_SOURCE_DIR +
                             "/completion/eprom.bash'\n"
                             "COMP_WORDS=(" +
                             typed +
                             ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                             "_eprom\necho \"${COMPREPLY[*]}\"\n";
  write_file(dir.file("run.sh"), script);
  // Error output is merged into the result, so a complaint from bash makes the comparison fail
  // instead of passing unnoticed.
  FILE* p = popen(("bash --norc '" + dir.file("run.sh") + "' 2>&1").c_str(), "r");
  std::string out;
  char buf[512];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  // Removes the newline that echo adds, so that an empty COMPREPLY comes back as an empty string.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The answers are compared as whole strings, so the order of the words counts as well: a command's
// own options come before those for the card, as in "--copies --card --chip".
TEST(Completion, CommandsOptionsAndValues) {
  EXPECT_EQ(complete("eprom ''"),
            "read program verify blank list checksum convert report identify compare types help");
  EXPECT_EQ(complete("eprom --card sim p"), "program");
  EXPECT_EQ(complete("eprom program -t 271"), "27128 27128A");
  EXPECT_EQ(complete("eprom program --al"), "--algorithm --all");
  EXPECT_EQ(complete("eprom blank --al"), "") << "blank takes neither";
  EXPECT_EQ(complete("eprom program --algorithm s"), "standard");
  EXPECT_EQ(complete("eprom read --format i"), "ihex intel");
  EXPECT_EQ(complete("eprom program --pro"), "--progress");
  EXPECT_EQ(complete("eprom blank --progress ''"), "bar json none");
  EXPECT_EQ(complete("eprom --progress json b"), "blank") << "the value is not the command";
  EXPECT_EQ(complete("eprom verify -t 2764 f"), "FILES");
  EXPECT_EQ(complete("eprom --ke"), "--keys");
  EXPECT_EQ(complete("eprom read --l"), "--length --log");
  EXPECT_EQ(complete("eprom list --start 0x10 --e"), "--end") << "a range's value is no command";
  EXPECT_EQ(complete("eprom program --le"), "") << "program takes no range";
  EXPECT_EQ(complete("eprom blank --m"), "--map");
  EXPECT_EQ(complete("eprom help ''"),
            "read program verify blank list checksum convert report identify compare types");
  EXPECT_EQ(complete("eprom identify dump.bin --d"), "--dat");
  EXPECT_EQ(complete("eprom identify --dat f"), "FILES") << "a catalogue is a file";
  EXPECT_EQ(complete("eprom identify --dat a.dat f"), "FILES") << "so are the images";
  EXPECT_EQ(complete("eprom compare a.bin f"), "FILES");
  EXPECT_EQ(complete("eprom read --da"), "--dat");
  EXPECT_EQ(complete("eprom convert --"), "--format --offset --truncate --quiet --help")
      << "convert takes no card";
  EXPECT_EQ(complete("eprom convert --format s"), "srec s19 s28 s37");
  EXPECT_EQ(complete("eprom convert fw.hex f"), "FILES") << "OUT is a file too";
  EXPECT_EQ(complete("eprom report --c"), "--chart") << "the report takes no card";
  EXPECT_EQ(complete("eprom report --chart c.png r"), "FILES");
  EXPECT_EQ(complete("eprom program --rep"), "--repeat");
  EXPECT_EQ(complete("eprom program --seri"), "--serial --serial-file");
  EXPECT_EQ(complete("eprom program --serial-file f"), "FILES");
  EXPECT_EQ(complete("eprom program --count 3 f"), "FILES") << "the count is not the command";
  EXPECT_EQ(complete("eprom read --sw"), "--swap");
  EXPECT_EQ(complete("eprom verify --c"), "--copies --card --chip");
  EXPECT_EQ(complete("eprom read --c"), "--card --chip") << "a read has no way back from copies";
  // The choices follow from what is typed: splitting over 2 parts leaves the indexes 0 and 1.
  EXPECT_EQ(complete("eprom program --split 2:"), "2:0 2:1");
  EXPECT_EQ(complete("eprom read --split 2:1 --into b"), "FILES");
  EXPECT_EQ(complete("eprom read --reads 3 --v"), "--vote");
}

TEST(Completion, EachCommandOffersOnlyTheTypesItTakes) {
  EXPECT_EQ(complete("eprom program -t M"), "MC68701");
  EXPECT_EQ(complete("eprom read -t M"), "") << "the fixture is not read through the socket";
  EXPECT_EQ(complete("eprom verify -t 2725"), "27256 27256A");
}

// Splits at white space and drops order and duplicates, for comparisons where only membership
// matters.
std::set<std::string> word_set(const std::string& words) {
  std::istringstream in(words);
  std::set<std::string> set;
  for (std::string w; in >> w;) set.insert(w);
  return set;
}

// The names are compared with "--help" and "--type", so option_name has to supply the leading
// dashes. The name field of an OptionSpec comes without them.
std::set<std::string> long_names(std::span<const OptionUse> options) {
  std::set<std::string> names;
  for (const OptionUse& u : options) names.insert(option_name(u.id));
  return names;
}

// The completion is written by hand: these hold it to the table of commands, so that a command,
// an option or a value added there and not here fails.
TEST(Completion, OffersWhatTheTableOfCommandsDeclares) {
  // Each name is followed by a space, so adding "help" gives the exact line expected. The
  // completion must therefore list the commands in the table's order.
  std::string commands;
  for (const CommandSpec& c : command_table()) commands += std::string(c.name) + " ";
  EXPECT_EQ(complete("eprom ''"), commands + "help");
  for (const CommandSpec& c : command_table()) {
    const std::string name(c.name);
    const std::set<std::string> offered = word_set(complete("eprom " + name + " --"));
    // Two sets bound the offer: wanted must be offered, taken may be. Taken starts as a copy of
    // wanted and grows by options that are accepted but need not be shown, such as the card
    // options of a command that has run options but drives no card.
    std::set<std::string> wanted = long_names(c.options);
    wanted.insert("--help");
    if (c.run_options) wanted.merge(long_names(record_options()));
    if (c.drives_card) wanted.merge(long_names(card_options()));
    std::set<std::string> taken = wanted;
    if (c.run_options) taken.merge(long_names(card_options()));
    if (c.type != TypeUse::kNone) taken.insert("--type");
    // The two loops check both directions: the first finds an option missing from the completion,
    // the second one offered to a command that does not take it.
    for (const std::string& o : wanted)
      EXPECT_TRUE(offered.count(o)) << "eprom " << name << ": " << o << " is not offered";
    for (const std::string& o : offered)
      EXPECT_TRUE(taken.count(o)) << "eprom " << name << ": " << o << " is offered, not taken";
  }
  for (const OptionSpec& o : option_table()) {
    // Flags are left out because no value follows them. For the others "v" is a dummy value; were
    // it taken for the command word, "bla" would no longer complete to "blank".
    if (o.value.empty()) continue;
    // The value is skipped in looking for the command word.
    EXPECT_EQ(complete("eprom --" + std::string(o.name) + " v bla"), "blank") << o.name;
    // Options without fixed choices pass here, as the loop over the choices then has nothing to
    // read. Extra words in the offer are not objected to, only missing ones.
    const std::set<std::string> offered =
        word_set(complete("eprom program --" + std::string(o.name) + " ''"));
    std::istringstream choices{std::string(o.choices)};
    for (std::string choice; choices >> choice;)
      EXPECT_TRUE(offered.count(choice)) << "--" << o.name << " " << choice << " is not offered";
  }
}

// With no helpers defined, the completion has to find the current word and the files by itself, so
// real names from the scratch folder appear instead of FILES. In the --format=s2 form option and
// value are one array word, and the answer is the value alone, s28, without the option in front.
TEST(Completion, WorksWithoutTheBashCompletionPackage) {
  EXPECT_EQ(complete("eprom b", false), "blank");
  EXPECT_EQ(complete("eprom verify -t 2764 f", false), "fw.hex");
  EXPECT_EQ(complete("eprom --map m", false), "maps");
  EXPECT_EQ(complete("eprom read --format=s2", false), "s28");
  EXPECT_EQ(complete("eprom checksum --progress=n", false), "none");
  EXPECT_EQ(complete("eprom program --no", false), "--no-verify");
}

}  // namespace
}  // namespace eprom::testing
