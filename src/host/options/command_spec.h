#pragma once
// What a command is, declared once: its name, what it takes (operands, options, a part type,
// the card), which of its words name files it reads or writes and of what kind, its help and
// the function that runs it. Parsing, help, completion, suggestions, the check of the run's
// files and dispatch are all read off the table of these (host/launch/command_table.cpp).

#include <span>
#include <string>
#include <string_view>

namespace eprom {

struct Options;

// Every option the program knows. Those without a short form get numbers above every
// character, as getopt_long wants them.
enum OptionId : int {
  kOptType = 't',
  kOptQuiet = 'q',
  kOptHelp = 'h',
  kOptVersion = 'V',
  kOptKeys = 256,
  kOptScreen,
  kOptTrace,
  kOptRealtime,
  kOptCard,
  kOptChip,
  kOptSocket,
  kOptFixture,
  kOptPrinter,
  kOptStart,
  kOptAlgorithm,
  kOptFormat,
  kOptOffset,
  kOptTruncate,
  kOptAll,
  kOptNoVerify,
  kOptJson,
  kOptLog,
  kOptMap,
  kOptChart,
  kOptCount,
  kOptRepeat,
  kOptLength,
  kOptEnd,
  kOptSerial,
  kOptSerialFile,
  kOptProgress,
  kOptSplit,
  kOptSwap,
  kOptCopies,
  kOptReads,
  kOptVote,
  kOptInto,
  kOptIo,
  kOptStation,
  kOptDat,
};

// What a file a command names holds (as `eprom help --io` prints it).
enum class FileKind {
  kImage,
  kSocket,
  kBoardImage,
  kLog,
  kMapFolder,
  kTrace,
  kScreen,
  kChart,
  kPrinterFile,
  kFixture,
  kSerialFile,
  kKeys,
  kDat,
};

// kInOut: read, then written back or replaced.
enum class FileUse { kIn, kOut, kInOut };

// Where a file's name is given: an option's value, or an operand (1 for the first; 0 for
// every operand).
struct FilePlace {
  OptionId option{};  // 0 for an operand
  int operand = 0;
};

struct FileSpec {
  FilePlace place;
  FileUse use;
  FileKind kind;
  // The file is read back or replaced in place: it cannot be a pipe or a terminal.
  bool seekable = false;
  // What messages call it, where its kind's name would not tell it from another ("OUT").
  std::string_view role = {};
};

// An option as a command takes it; `help` empty takes the option's own.
struct OptionUse {
  OptionId id;
  std::string_view help = {};
};

enum class TypeUse { kNone, kOptional, kNeeded };

using Runner = int (*)(const Options&);

struct CommandSpec {
  std::string_view name = {};
  std::string_view synopsis = {};  // "read -t TYPE IMAGE", as `eprom help` lists the commands
  std::string_view summary = {};   // what it does, in a line or two of `eprom help`
  std::string_view usage = {};     // "Usage: eprom NAME ..." lines, without the program's name
  std::string_view text = {};      // what it does, a paragraph to be wrapped
  // Operands: at least min_operands, at most max_operands (-1: no limit); their names for the
  // messages, as in "IMAGE OUT".
  int min_operands = 0;
  int max_operands = 0;
  std::string_view operand_names = {};
  TypeUse type = TypeUse::kNone;
  bool drives_card = false;   // the card is touched
  bool changes_part = false;  // the part is programmed: the socket file is written back
  // Takes the options of a run: the card's, the record's and the progress (help lists the
  // card's for a command that drives the card).
  bool run_options = false;
  std::span<const OptionUse> options = {};  // its own, besides the run options
  // Options it refuses with a reason of their own (`help` holds the message).
  std::span<const OptionUse> refused = {};
  std::span<const FileSpec> files = {};  // its own files, besides the run options'
  std::string_view examples = {};        // command lines, one a line
  Runner run = nullptr;
  // The rules that tie its options together, checked after parsing; gives a message or "".
  std::string (*check)(const Options&) = nullptr;
};

// The menu's name in `help --io`: the program without a command word.
inline constexpr std::string_view kMenuName = "menu";
// "help [COMMAND]", the word that asks for a page of help rather than a job.
inline constexpr std::string_view kHelpWord = "help";

}  // namespace eprom
