/*
 * Holds the table of options and, beside it, the lists that say which options and files belong to
 * a command's run, to the card and to the menu. The lookups search the table by id or by long
 * name, and the parser builds getopt_long's list from the same rows. files_of_command joins a
 * command's own files with the lists its flags call for, and place_name, kind_name and use_name
 * turn the parts of such an entry into words. The data is constant, so the calls may come in any
 * order.
 */
#include "host/options/option_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

namespace eprom {

namespace {

using G = OptionGroup;

// Each row spells out OptionSpec because the array's element type and size are deduced from the
// rows, which bare braces would not allow. An id needs exactly one row: option_spec throws without
// one, and a second would never be found. Names must stay string literals, since the parser hands
// name.data() to getopt_long, which reads up to the terminating NUL. An empty value text makes the
// option one that takes no value. An id that is a character must also stand in the parser's short
// option string.
constexpr std::array kOptions = {
    // The commands' own.
    OptionSpec{kOptType, "type", "TYPE",
               "2764 2764A 27128 27128A 27256 27256A 27512, or MC68701 (program only: the "
               "fixture transfer and its three instructions), or a part number of the type "
               "screen's lists (HN27C256 is a 27256; eprom types lists them)",
               G::kCommand},
    OptionSpec{kOptStart, "start", "ADDR",
               "program, verify: the part's address of a raw image's first byte (default 0); "
               "read, blank, list, verify: with --length or --end, the range's first address "
               "(alone: read, blank and list to the part's end)",
               G::kCommand},
    OptionSpec{kOptLength, "length", "N",
               "read, verify, blank, list: just N cells from --start (default 0); read writes "
               "HEX and S-records at their addresses, raw files the bytes alone; a raw image "
               "verified then holds the range if as long as it, else the part from 0",
               G::kCommand},
    OptionSpec{kOptEnd, "end", "ADDR", "as --length, the range up to ADDR, ADDR included",
               G::kCommand},
    OptionSpec{kOptAlgorithm, "algorithm", "intelligent|standard",
               "program: the pulse algorithm (default intelligent)", G::kCommand,
               "intelligent standard"},
    OptionSpec{kOptFormat, "format", "F",
               "the image's format: raw (bin, binary), ihex (hex, intel), srec (motorola), "
               "s19, s28 or s37. Default: by content past leading blanks (\":\" Intel HEX, "
               "\"S0\"..\"S9\" S-records, otherwise raw); a read and OUT go by the name (.hex "
               ".ihx .ihex: Intel HEX; .s19 .s28 .s37 .srec .mot: S-records; any other: raw)",
               G::kCommand, "raw ihex srec s19 s28 s37 bin binary hex intel motorola"},
    OptionSpec{kOptOffset, "offset", "ADDR",
               "HEX and S-record addresses minus ADDR are the part's (a ROM at 0xE000 of its "
               "board: --offset 0xE000); not for raw images",
               G::kCommand},
    OptionSpec{kOptTruncate, "truncate", "",
               "a raw image larger than the part is cut to the part's size", G::kCommand},
    OptionSpec{kOptAll, "all", "",
               "program: pulse every byte, as the menu does (default: skip cells without data "
               "and runs of cells the part already holds)",
               G::kCommand},
    OptionSpec{kOptNoVerify, "no-verify", "", "program: no verify pass after programming",
               G::kCommand},
    OptionSpec{kOptCount, "count", "N",
               "program: a series of N parts; each after the first is asked for on standard "
               "error (\"Insert part K of N, then press Enter\") and a line read from standard "
               "input: q, or its end, stops",
               G::kCommand},
    OptionSpec{kOptRepeat, "repeat", "", "program: a series until the operator stops it",
               G::kCommand},
    OptionSpec{kOptSerial, "serial", "ADDR:LEN:FIRST[:CODING]",
               "program: each part's serial number into its image at ADDR, in LEN bytes coded "
               "le (the default), be, bcd or ascii, the first part FIRST; a part refused "
               "before any pulse leaves its number to the next",
               G::kCommand},
    OptionSpec{kOptSerialFile, "serial-file", "FILE",
               "program: FILE keeps the next serial from run to run (one decimal number; made "
               "with FIRST when missing); each serial is drawn from it under its lock before "
               "the first pulse that carries it, so that stations may share one FILE, and "
               "noted in FILE.history",
               G::kCommand},
    OptionSpec{kOptReads, "reads", "N",
               "read: read the part N times (2 to 100) and compare; cells that differ are "
               "unstable, named with the values seen and the bits that moved: status 1, and "
               "the image is not written",
               G::kCommand},
    OptionSpec{kOptVote, "vote", "",
               "read --reads: write each bit as most reads gave it "
               "(status 1)",
               G::kCommand},
    OptionSpec{kOptSplit, "split", "N:K",
               "the part holds every Nth byte of the board's image from byte K (a 16-bit bus: "
               "2:0 and 2:1): program, verify and checksum take the part's share; read puts "
               "the part's bytes into --into FILE",
               G::kCommand, "2:0 2:1"},
    OptionSpec{kOptSwap, "swap", "", "the two bytes of each 16-bit word change places first",
               G::kCommand},
    OptionSpec{kOptCopies, "copies", "",
               "program, verify, checksum: fill the part with copies of a smaller image (a "
               "2764's in a 27256); checksum then takes -t for the part",
               G::kCommand},
    OptionSpec{kOptInto, "into", "FILE",
               "read, instead of IMAGE: put the part's bytes into their places in the board's "
               "image FILE, keeping its other bytes (a new FILE is made as long as the board, "
               "0xFF where no part has been read yet); a regular file, not a pipe",
               G::kCommand},
    OptionSpec{kOptDat, "dat", "FILE",
               "a ROM catalogue (DAT file: Logiqx XML or the text form) the image is looked up "
               "in; once for each catalogue; a regular file, as it is read twice",
               G::kCommand},
    OptionSpec{kOptChart, "chart", "FILE.png",
               "report: draw the pulses per byte and the hard and failed cells by address as "
               "one chart",
               G::kCommand},
    // Every run's.
    OptionSpec{kOptQuiet, "quiet", "", "print nothing but errors", G::kRun},
    OptionSpec{kOptJson, "json", "", "print the job record's lines instead of the verdicts",
               G::kRun},
    OptionSpec{kOptProgress, "progress", "bar|json|none",
               "the progress on standard error: a bar when that is a terminal (the default), "
               "JSON Lines (step, address, done, total, seconds_left, state) whatever it is, "
               "or none",
               G::kRun, "bar json none"},
    OptionSpec{kOptTrace, "trace", "FILE", "write every port access and counted wait to FILE",
               G::kRun},
    OptionSpec{kOptLog, "log", "FILE",
               "append one line of JSON to FILE for each operation, when it ends: what it did, "
               "its outcome, the pulses each byte needed, what failed and a diagnosis where "
               "the data supports one",
               G::kRun},
    OptionSpec{kOptMap, "map", "DIR",
               "after each read, verify, blank check and programming pass, write a picture of "
               "the part to DIR/RUN-NNN-PASS.png: RUN the run's id, NNN the operation's number, "
               "PASS what it was (20270102T104406Z-8413-5fdb3825-001-blank-check.png); DIR is "
               "made if missing",
               G::kRun},
    OptionSpec{kOptStation, "station", "NAME",
               "the station's name every line of the job record carries (default: the host's "
               "name), so that several stations can share one log or one --serial-file",
               G::kRun},
    // The menu's.
    OptionSpec{kOptKeys, "keys", "FILE",
               "run without a terminal, taking keys from FILE (\"-\": standard input); see "
               "Key scripts below",
               G::kMenu},
    OptionSpec{kOptScreen, "screen", "FILE",
               "with --keys: write the screen to FILE when the "
               "run ends",
               G::kMenu},
    // The card's.
    OptionSpec{kOptCard, "card", "sim|ports|devport[=PATH]",
               "the card: sim, the simulated one (the default); ports, the real card through "
               "the processor's I/O ports (x86 Linux, root or CAP_SYS_RAWIO; root is given up "
               "once the ports are granted); devport, the real card through /dev/port or PATH "
               "(root or CAP_SYS_RAWIO; root is given up once the file is open)",
               G::kCard, "sim ports devport"},
    OptionSpec{kOptRealtime, "realtime", "",
               "counted waits take real time (one count is 50 ms / 0x5100), as they always do "
               "with a real card; a pass runs under SCHED_FIFO with its memory locked where "
               "the program may (root, CAP_SYS_NICE or RLIMIT_RTPRIO), otherwise under normal "
               "scheduling, where load can make a pulse run late (told once, as the run ends)",
               G::kCard},
    OptionSpec{kOptChip, "chip", "TYPE[,SETTING]...",
               "the part in the simulated socket (default 2764, or the type -t names), with "
               "settings that make it slow, dead, stuck or flaky (eprom --help tells them)",
               G::kCard},
    OptionSpec{kOptSocket, "socket", "FILE",
               "the simulated part's contents, kept between runs; in a series one file a part, "
               "the name holding %d for its number",
               G::kCard},
    OptionSpec{kOptFixture, "fixture", "FILE",
               "receives the simulated MC68701 fixture's memory after each transfer", G::kCard},
    // The printer's.
    OptionSpec{kOptPrinter, "printer", "TARGET",
               "where the printer's output goes (default: the file eprom-printer.txt in the "
               "current directory); see Printer below",
               G::kPrinter},
    // The program's.
    OptionSpec{kOptHelp, "help", "",
               "show this help; eprom help COMMAND or eprom COMMAND --help: that command's "
               "usage, with examples; eprom help --io: the files each command reads and writes",
               G::kProgram},
    OptionSpec{kOptVersion, "version", "", "show the version", G::kProgram},
    OptionSpec{kOptIo, "io", "",
               "with help: one line for each file a command reads or writes: COMMAND, WHERE "
               "(the option, or operand:N), in|out|inout and what it holds, TAB between",
               G::kProgram},
};

// The parser accepts these for a command with run_options set. An option here whose value names a
// file needs a row in kRecordFiles too, or files_of_command would not report it; --quiet, --json,
// --progress and --station name none.
constexpr OptionUse kRecordOptions[] = {
    {kOptQuiet}, {kOptJson}, {kOptProgress}, {kOptTrace}, {kOptLog}, {kOptMap}, {kOptStation},
};
// The parser accepts these for any command with run_options, even one that does not drive the
// card. Their files are another matter: files_of_command adds those only when drives_card is set.
constexpr OptionUse kCardOptions[] = {
    {kOptCard}, {kOptChip}, {kOptSocket}, {kOptFixture}, {kOptRealtime},
};
// The inner braces fill FilePlace: the option is set and operand stays 0, so place_name prints the
// option's name. `seekable` is left false here, as these outputs are not read back or replaced in
// place.
constexpr FileSpec kRecordFiles[] = {
    {{kOptLog}, FileUse::kOut, FileKind::kLog},
    {{kOptMap}, FileUse::kOut, FileKind::kMapFolder},
    {{kOptTrace}, FileUse::kOut, FileKind::kTrace},
};
// The socket file is read at start and written back at every idle of the card where the part
// has changed: by a command that programs it; the others only read it.
constexpr FileSpec kCardFiles[] = {
    {{kOptSocket}, FileUse::kInOut, FileKind::kSocket, true},
    {{kOptFixture}, FileUse::kOut, FileKind::kFixture},
};
// Differs from kCardFiles in the socket's use alone: kIn in place of kInOut. The socket stays
// marked seekable although it is only read, and the fixture file is still an output, whether or
// not the part is changed.
constexpr FileSpec kReadOnlyCardFiles[] = {
    {{kOptSocket}, FileUse::kIn, FileKind::kSocket, true},
    {{kOptFixture}, FileUse::kOut, FileKind::kFixture},
};
// Without a command word the parser refuses what is not listed here, apart from --help, --version
// and --io. The card's options are here in full, but of the record's only --trace, --log, --map
// and --station, so --quiet, --json and --progress need a command.
constexpr OptionUse kMenuOptions[] = {
    {kOptKeys}, {kOptScreen}, {kOptPrinter}, {kOptTrace},   {kOptLog},      {kOptMap},
    {kOptCard}, {kOptChip},   {kOptSocket},  {kOptFixture}, {kOptRealtime}, {kOptStation},
};
// Written out in full because files_of_command returns this list alone for the menu and adds
// nothing from the record's or the card's lists. A file option added to those lists and to
// kMenuOptions needs its row here as well. The socket is kInOut, as for a command that programs
// the part.
constexpr FileSpec kMenuFiles[] = {
    {{kOptKeys}, FileUse::kIn, FileKind::kKeys},
    {{kOptScreen}, FileUse::kOut, FileKind::kScreen},
    {{kOptPrinter}, FileUse::kOut, FileKind::kPrinterFile},
    {{kOptLog}, FileUse::kOut, FileKind::kLog},
    {{kOptMap}, FileUse::kOut, FileKind::kMapFolder},
    {{kOptTrace}, FileUse::kOut, FileKind::kTrace},
    {{kOptSocket}, FileUse::kInOut, FileKind::kSocket, true},
    {{kOptFixture}, FileUse::kOut, FileKind::kFixture},
};

}  // namespace

// The span views an array that lives as long as the program, so callers may keep it and the texts
// it leads to.
std::span<const OptionSpec> option_table() { return kOptions; }

// A linear search by id, returning a reference into the table that stays valid for the whole run.
// Callers that hold a plain int cast it to OptionId first, so an id without a row can get this
// far.
const OptionSpec& option_spec(OptionId id) {
  const auto* found = std::find_if(kOptions.begin(), kOptions.end(),
                                   [id](const OptionSpec& o) { return o.id == id; });
  // A missing row is a mistake in the program, not in what the user typed, so it throws rather
  // than giving an error message to print.
  if (found == kOptions.end()) throw std::logic_error("an option missing from the table");
  return *found;
}

std::string option_name(OptionId id, bool with_short) {
  std::string name = "--" + std::string(option_spec(id).name);
  // An id below 256 is itself the short option's character: kOptType is 't', which gives "-t,
  // --type" with `with_short`. kOptKeys is 256 and gives just "--keys", as do the ids after it.
  if (!with_short || id >= 256) return name;
  return std::string("-") + static_cast<char>(id) + ", " + name;
}

// Only the exact long name matches. Unlike getopt_long it accepts no abbreviation, so "ver" finds
// nothing, and neither does "--log" with its dashes.
std::optional<OptionId> option_named(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (o.name == name) return o.id;
  return std::nullopt;
}

std::span<const OptionUse> record_options() { return kRecordOptions; }
std::span<const OptionUse> card_options() { return kCardOptions; }
std::span<const OptionUse> menu_options() { return kMenuOptions; }

// Lists the files a command could name, whether or not a given command line names them. A null
// command stands for the menu. Otherwise the command's own files come first, then the record's,
// then the card's.
std::vector<FileSpec> files_of_command(const CommandSpec* command) {
  if (command == nullptr) return {std::begin(kMenuFiles), std::end(kMenuFiles)};
  std::vector<FileSpec> files(command->files.begin(), command->files.end());
  if (command->run_options)
    files.insert(files.end(), std::begin(kRecordFiles), std::end(kRecordFiles));
  // The card's files hang on drives_card, not on run_options. The part's being changed only
  // chooses how the socket is used: a command with changes_part but without drives_card gets
  // neither list.
  if (command->drives_card && command->changes_part)
    files.insert(files.end(), std::begin(kCardFiles), std::end(kCardFiles));
  else if (command->drives_card)
    files.insert(files.end(), std::begin(kReadOnlyCardFiles), std::end(kReadOnlyCardFiles));
  return files;
}

// Option 0 marks an operand, which works because no OptionId is 0. Operands count from 1, and 0
// means each of them: {0, 2} gives "operand:2", {0, 0} gives "operand:*", and {kOptLog} gives
// "--log".
std::string place_name(FilePlace place) {
  if (place.option != 0) return option_name(place.option);
  return place.operand == 0 ? "operand:*" : "operand:" + std::to_string(place.operand);
}

// These words are a column of `eprom help --io`, so changing one changes what a script reading
// that output sees. The views are of string literals and stay valid.
std::string_view kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::kImage: return "image";
    case FileKind::kSocket: return "socket";
    case FileKind::kBoardImage: return "board-image";
    case FileKind::kLog: return "log";
    case FileKind::kMapFolder: return "map-folder";
    case FileKind::kTrace: return "trace";
    case FileKind::kScreen: return "screen";
    case FileKind::kChart: return "chart";
    case FileKind::kPrinterFile: return "printer-file";
    case FileKind::kFixture: return "fixture";
    case FileKind::kSerialFile: return "serial-file";
    case FileKind::kKeys: return "keys";
    case FileKind::kDat: return "dat";
  }
  // Reached only by a value that is none of the enumerators. With no default case, a compiler that
  // checks switches over enums can warn when a new kind lacks its word.
  return "?";
}

// The direction as seen from the program: "in" is read, "out" is written, and "inout" is read and
// then written back or replaced, as the socket file is when the part is programmed.
std::string_view use_name(FileUse use) {
  switch (use) {
    case FileUse::kIn: return "in";
    case FileUse::kOut: return "out";
    case FileUse::kInOut: return "inout";
  }
  return "?";
}

}  // namespace eprom
