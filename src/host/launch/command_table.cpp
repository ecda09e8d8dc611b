/*
 * Describes every shell command as constant data and hands the descriptions out as one read-only
 * span. main gives that span to parse_options, then either prints help built from it or calls the
 * run function of the chosen entry; usage_text, command_help and io_text are given the same
 * entries. The arrays of options and files stand before the table because its entries refer to
 * them. What a count of operands or a list of options cannot express is left to small check
 * functions, which return a complaint, or an empty string when the options agree.
 */
#include "host/launch/command_table.h"

#include <array>

#include "host/ground/printable.h"
#include "host/options/options.h"
#include "host/report/report_command.h"
#include "host/shell/archive_commands.h"
#include "host/shell/command_runner.h"
#include "host/shell/convert_command.h"
#include "host/shell/types_command.h"

namespace eprom {

namespace {

// The row for a command whose first operand is an image to read. program and convert copy it into
// their arrays; verify and checksum make it their whole file list with std::span(&kImageIn, 1),
// which keeps its address, so it has to stay an object with static lifetime. A change here reaches
// all four commands, while compare and identify spell out rows of their own.
constexpr FileSpec kImageIn{{{}, 1}, FileUse::kIn, FileKind::kImage};

// read

constexpr OptionUse kReadOptions[] = {
    {kOptFormat,
     "the format, whatever the name says: raw (bin, binary), ihex (hex, intel), "
     "srec (motorola: the narrowest S-records that hold the part), s19, s28, s37"},
    {kOptOffset, "HEX and S-record addresses are the part's plus ADDR"},
    {kOptStart,
     "with --length or --end: the range's first address; alone: from ADDR to the "
     "part's end"},
    {kOptLength,
     "just N cells from --start (HEX and S-records at their addresses, raw: the "
     "bytes alone)"},
    {kOptEnd, "as --length, the range up to ADDR, ADDR included"},
    {kOptReads,
     "read N times (2 to 100) and compare: cells that differ are named, status 1, "
     "nothing written"},
    {kOptVote, "with --reads: write each bit as most reads gave it"},
    {kOptSplit, "the part is every Nth byte of --into's FILE from byte K"},
    {kOptSwap, "the two bytes of each 16-bit word of FILE swapped"},
    {kOptInto,
     "the board's image the part's bytes go into; its other bytes stay (a new FILE: "
     "0xFF); a regular file, not a pipe, a terminal or standard output"},
    {kOptDat,
     "a ROM catalogue the part is looked up in: the verdict and the record name the ROMs "
     "it is; once for each catalogue"},
};
// Pairs an option with the reason read turns it down, not with help. command_help does not print
// this list, so the sentence has to make sense alone, to a user who has just typed the option. An
// option listed here should not stand in kReadOptions as well, or the help would offer what the
// command refuses.
constexpr OptionUse kReadRefuses[] = {
    {kOptCopies,
     "--copies has no way back: a read cannot tell which copy a byte is (read the "
     "part as it is)"},
};
// A row names its place either by operand position or by option. Both ways of writing a result are
// here, the image operand and --into, although read_rules lets one run use just one of them.
// --into is kInOut rather than kOut because the bytes of the board's image that do not belong to
// the part are kept, so the old content matters. --dat has one row however often it is given.
constexpr FileSpec kReadFiles[] = {
    {{{}, 1}, FileUse::kOut, FileKind::kImage},
    {{kOptInto}, FileUse::kInOut, FileKind::kBoardImage, true},
    {{kOptDat}, FileUse::kIn, FileKind::kDat},
};

// Checks how the options of read combine, first complaint wins. The entry's min_operands is 0
// because the --into form takes no image, so the need for an operand in the plain form is enforced
// here and not by the count.
std::string read_rules(const Options& o) {
  const JobOptions& job = o.job;
  // A majority needs more than one read, so two is the least that passes. With --reads 3, a bit
  // read as 1, 1 and 0 is to be written as 1. --reads without --vote is fine: it compares and
  // votes on nothing.
  if (job.vote && job.reads < 2)
    return "--vote goes with --reads N: it takes each bit as most reads gave it";
  // Split and swap describe positions in a board's image, which a file holding the part alone does
  // not have. With --split 2:1, byte 3 of the part belongs at 3 * 2 + 1 = 7 of FILE. The test
  // comes before those on operands, so "read --split 2:0 copy.bin" is told to name --into and is
  // not taken for a plain read.
  if ((job.split || job.swap) && !job.into)
    return "read --split and --swap put the part's bytes into their places in a board's "
           "image: name it with --into FILE";
  // The two destinations exclude each other. The test for an empty list also guards front(), which
  // must not be called on an empty container; keep both in one condition.
  if (job.into && !job.operands.empty())
    return "read --into writes FILE: it takes no image " + quoted(job.operands.front());
  // The opposite case: neither destination was given. Together with the rule above, exactly one of
  // --into and the image operand is left when this function accepts, so "read -t 2764" alone is
  // refused here.
  if (!job.into && job.operands.empty()) return "\"read\" needs an image file";
  return "";
}

// program

constexpr OptionUse kProgramOptions[] = {
    {kOptType,
     "the part's type, a part number of the type screen's lists, or MC68701 (the "
     "fixture)"},
    {kOptStart, "the part's address of a raw image's first byte"},
    {kOptAlgorithm},
    {kOptFormat,
     "the image's format (default: by its content): raw, ihex, srec, s19, s28, "
     "s37, or bin, binary, hex, intel, motorola"},
    {kOptOffset, "HEX and S-record addresses less ADDR are the part's"},
    {kOptTruncate},
    {kOptAll, "pulse every byte, also those the part holds already"},
    {kOptNoVerify, "no verify pass at the end"},
    {kOptSplit,
     "program every Nth byte of IMAGE from byte K (the two parts of a 16-bit bus: "
     "2:0 and 2:1)"},
    {kOptSwap, "the two bytes of each 16-bit word of IMAGE swapped"},
    {kOptCopies, "fill the part with copies of a smaller IMAGE"},
    {kOptCount,
     "a series of N parts; each after the first is asked for, and a line of "
     "standard input answers (q stops)"},
    {kOptRepeat, "a series until the operator answers q"},
    {kOptSerial,
     "each part's serial into its image at ADDR, LEN bytes as le, be, bcd or ascii "
     "(default le)"},
    {kOptSerialFile, "keeps the next serial, from run to run and station to station"},
};
// The serial file is kInOut because the next serial is read from it and stored back for the
// following run. The image has the shared input row, so "-" for standard input concerns the
// operand and not this file.
constexpr FileSpec kProgramFiles[] = {
    kImageIn,
    {{kOptSerialFile}, FileUse::kInOut, FileKind::kSerialFile, true},
};

// verify

constexpr OptionUse kVerifyOptions[] = {
    {kOptStart,
     "alone: the part's address of a raw image's first byte; with --length or "
     "--end: the range's first address, and a raw image holds the part from 0"},
    {kOptLength, "compare just N cells from --start"},
    {kOptEnd, "as --length, the range up to ADDR, ADDR included"},
    {kOptFormat, "the image's format (default: by its content)"},
    {kOptOffset, "HEX and S-record addresses less ADDR are the part's"},
    {kOptTruncate},
    {kOptSplit, "the part's share of a board's IMAGE, as program takes it"},
    {kOptSwap, "as program takes it"},
    {kOptCopies, "as program takes it"},
};

// blank, list

constexpr OptionUse kRangeOptions[] = {
    {kOptStart, "the range's first address (alone: to the part's end)"},
    {kOptLength, "just N cells from --start"},
    {kOptEnd, "as --length, the range up to ADDR, ADDR included"},
};
// The first three rows repeat kRangeOptions word for word, since an array cannot include another
// one and still be a plain constant list. A change to how a range is described has to be made in
// both places, or blank and list will explain the same options differently.
constexpr OptionUse kListOptions[] = {
    {kOptStart, "the range's first address (alone: to the part's end)"},
    {kOptLength, "just N cells from --start"},
    {kOptEnd, "as --length, the range up to ADDR, ADDR included"},
    {kOptPrinter,
     "a file (appended to), a printer device, \"|COMMAND\", or - for standard "
     "output (default: eprom-printer.txt)"},
};
// list takes no operand, so its one file comes from an option. The row says where the target is
// named, not that it is a regular file: by the option's help it may also be a device, a command or
// standard output.
constexpr FileSpec kListFiles[] = {
    {{kOptPrinter}, FileUse::kOut, FileKind::kPrinterFile},
};

// checksum

constexpr OptionUse kChecksumOptions[] = {
    {kOptType, "with a layout: the part's size (--copies needs it)"},
    {kOptFormat, "the image's format (default: by its content)"},
    {kOptOffset, "HEX and S-record addresses less ADDR are the buffer's"},
    {kOptTruncate, "a raw image larger than the buffer is cut to it"},
    {kOptSplit, "the sums of the part's share, as program takes it"},
    {kOptSwap, "as program takes it"},
    {kOptCopies, "as program takes it"},
    {kOptJson,
     "one JSON object: image, format, start, count, with_data, gap_fill, crc32, "
     "sum16, checksum_2k"},
};

// Checks when a part type makes sense for checksum. The entry marks the type kOptional, which
// allows it both with and without a layout, so the finer conditions are decided here.
std::string checksum_rules(const Options& o) {
  const JobOptions& job = o.job;
  // A type matters only when the image is laid out for a part; a plain sum has no use for it.
  // "checksum -t 2764 firmware.hex" is therefore refused instead of the type being silently
  // ignored.
  if (job.type && !job.laid_out()) return "\"checksum\" needs no part type";
  // The number of copies follows from the part's size: an 8 KB image goes four times into a 27256
  // (32 KB) but once into a 2764 (8 KB), so without a type there is no answer. --split and --swap
  // without a type pass both rules.
  if (job.copies && !job.type) return "checksum --copies needs the part the copies fill: -t TYPE";
  return "";
}

// convert

constexpr OptionUse kConvertOptions[] = {
    {kOptFormat,
     "OUT's format, whatever its name says: raw (bin, binary), ihex (hex, intel), "
     "srec (motorola), s19, s28, s37"},
    {kOptOffset,
     "HEX and S-record addresses, IMAGE's and OUT's, are the buffer's plus ADDR (a "
     "raw side has none)"},
    {kOptTruncate, "a raw IMAGE larger than the buffer is cut to it"},
    {kOptQuiet},
};
// Rows 1 and 2 match the order of the operands, the input first. The false in the second row is
// there just so that the name "OUT" can follow it; the fields are positional, and a name put
// directly after the kind would land in the wrong one.
constexpr FileSpec kConvertFiles[] = {
    kImageIn,
    {{{}, 2}, FileUse::kOut, FileKind::kImage, false, "OUT"},
};

// report

constexpr OptionUse kReportOptions[] = {
    {kOptChart},
    {kOptJson, "the same as JSON Lines: one object a run, one of all"},
};
// Position 0 is used here and in kIdentifyFiles, the two commands whose max_operands is -1: their
// files are a list of open length, so no single number fits. Commands with a fixed count use 1 and
// 2. The chart is the one file report writes, and it is named by an option.
constexpr FileSpec kReportFiles[] = {
    {{{}, 0}, FileUse::kIn, FileKind::kLog, false, "the job log"},
    {{kOptChart}, FileUse::kOut, FileKind::kChart},
};

// identify, compare

constexpr OptionUse kIdentifyOptions[] = {
    {kOptDat, "a ROM catalogue: Logiqx XML or the text form, once for each (one at least)"},
    {kOptFormat,
     "the images' format, whatever their names say: raw (bin, binary), ihex (hex, "
     "intel), srec (motorola), s19, s28, s37"},
    {kOptOffset, "HEX and S-record addresses less ADDR are the image's"},
    {kOptQuiet, "print nothing: the status alone tells"},
};
// Images and catalogues are both open lists, but they are told apart by place: bare operands are
// images, and each catalogue follows its own --dat. One row covers all catalogues of a run.
// Nothing here is an output; the answer is the text and the status.
constexpr FileSpec kIdentifyFiles[] = {
    {{{}, 0}, FileUse::kIn, FileKind::kImage},
    {{kOptDat}, FileUse::kIn, FileKind::kDat},
};

// Makes --dat compulsory. The entry can demand at least one image through min_operands, but its
// option list only says what is accepted, not what has to be present, so "identify dump.bin" would
// otherwise pass with nothing to look it up in.
std::string identify_rules(const Options& o) {
  if (!o.job.dats) return "\"identify\" looks the images up in ROM catalogues: --dat FILE";
  return "";
}

// The same three options as identify, with the format's help reworded for two images: one --format
// holds for both A and B, so files of different formats have to be told apart by leaving it out.
// Keep the --offset and --quiet wording in step with kIdentifyOptions.
constexpr OptionUse kCompareOptions[] = {
    {kOptFormat,
     "both images' format, whatever their names say: raw (bin, binary), ihex (hex, "
     "intel), srec (motorola), s19, s28, s37"},
    {kOptOffset, "HEX and S-record addresses less ADDR are the image's"},
    {kOptQuiet, "print nothing: the status alone tells"},
};
// Two numbered rows and not one open row, since the command takes exactly two operands and their
// order counts: A is the reference that B is described against.
constexpr FileSpec kCompareFiles[] = {
    {{{}, 1}, FileUse::kIn, FileKind::kImage},
    {{{}, 2}, FileUse::kIn, FileKind::kImage},
};

// The array's size is deduced, so a new entry needs no count, but every element must be written as
// CommandSpec{...}. Designated initializers have to follow the order in which the struct declares
// its members; a member left out keeps its default. The entries' order is the order of the general
// help. usage is printed as it stands, so each of its lines must end in a newline, while text is
// wrapped later and needs none. examples is cut at newlines, with none after the last. A
// max_operands of -1 goes with the commands that take a list.
constexpr std::array kCommands = {
    CommandSpec{
        .name = "read",
        .synopsis = "read -t TYPE IMAGE",
        .summary = "read the part into IMAGE, in the format its name asks for; \"-\" is "
                   "standard output, and the verdicts then go to standard error",
        .usage = "Usage: eprom read -t TYPE [OPTION]... IMAGE\n"
                 "       eprom read -t TYPE [--split N:K] [--swap] [OPTION]... --into FILE\n",
        .text = "Reads the part in the socket into IMAGE, in the format its name asks for "
                "(.hex .ihx .ihex: Intel HEX; .s19 .s28 .s37 .srec .mot: Motorola S-records; "
                "any other name: raw), or puts its bytes into their places in a board's "
                "image FILE (--into). IMAGE \"-\" is standard output (raw unless --format), "
                "and the verdict goes to standard error; /dev/stdout, /dev/fd/N, a FIFO or a "
                "device is written straight.",
        .min_operands = 0,
        .max_operands = 1,
        .operand_names = "an image file",
        .type = TypeUse::kNeeded,
        .drives_card = true,
        .run_options = true,
        .options = kReadOptions,
        .refused = kReadRefuses,
        .files = kReadFiles,
        .examples = "eprom read -t 2764 --socket chip.bin copy.hex\n"
                    "eprom read -t 27256 --socket even.bin --split 2:0 --into board.bin",
        .run = run_read,
        .check = read_rules,
    },
    CommandSpec{
        .name = "program",
        .synopsis = "program -t TYPE IMAGE",
        .summary = "read the part, refuse if it needs erasing, program the cells that need "
                   "it, then verify",
        .usage = "Usage: eprom program -t TYPE [OPTION]... IMAGE\n",
        .text = "Reads the part, refuses with no pulse when a cell would need a bit turned "
                "from 0 to 1 (\"needs erasing\"), programs the cells that need it, then "
                "verifies. -t MC68701 fills the fixture and shows its three instructions. "
                "IMAGE \"-\" is standard input.",
        .min_operands = 1,
        .max_operands = 1,
        .operand_names = "an image file",
        .type = TypeUse::kNeeded,
        .drives_card = true,
        .changes_part = true,
        .run_options = true,
        .options = kProgramOptions,
        .files = kProgramFiles,
        .examples = "eprom program -t 27256 --socket chip.bin firmware.hex\n"
                    "eprom program -t 2764 --count 5 --socket parts/%d.bin firmware.hex\n"
                    "eprom program -t 27256 --repeat --serial 0x7FF0:4:1000 \\\n"
                    "    --serial-file next.txt fw.hex",
        .run = run_program_command,
    },
    CommandSpec{
        .name = "verify",
        .synopsis = "verify -t TYPE IMAGE",
        .summary = "compare the part with IMAGE (\"-\": standard input)",
        .usage = "Usage: eprom verify -t TYPE [OPTION]... IMAGE\n",
        .text = "Compares the part with IMAGE; what differs goes to standard error with the "
                "count of differing cells, the first and the last, and what the job record "
                "makes of them. IMAGE \"-\" is standard input.",
        .min_operands = 1,
        .max_operands = 1,
        .operand_names = "an image file",
        .type = TypeUse::kNeeded,
        .drives_card = true,
        .run_options = true,
        .options = kVerifyOptions,
        .files = std::span(&kImageIn, 1),
        .examples = "eprom verify -t HN27C256 --socket chip.bin firmware.s19",
        .run = run_verify,
    },
    CommandSpec{
        .name = "blank",
        .synopsis = "blank -t TYPE",
        .summary = "check that every cell is erased (0xFF)",
        .usage = "Usage: eprom blank -t TYPE [OPTION]...\n",
        .text = "Checks that every cell of the part is erased (0xFF).",
        .type = TypeUse::kNeeded,
        .drives_card = true,
        .run_options = true,
        .options = kRangeOptions,
        .examples = "eprom blank -t 27512",
        .run = run_blank,
    },
    CommandSpec{
        .name = "list",
        .synopsis = "list -t TYPE",
        .summary = "list the part on the printer (--printer)",
        .usage = "Usage: eprom list -t TYPE [OPTION]...\n",
        .text = "Lists the part on the printer: addresses, bytes in hex and as characters.",
        .type = TypeUse::kNeeded,
        .drives_card = true,
        .run_options = true,
        .options = kListOptions,
        .files = kListFiles,
        .examples = "eprom list -t 2764 --printer listing.txt",
        .run = run_list,
    },
    CommandSpec{
        .name = "checksum",
        .synopsis = "checksum IMAGE",
        .summary = "CRC-32 and 16-bit sum of IMAGE from its first data address to its last "
                   "(gaps as FF), and the menu's 2 KB checksum of the buffer; needs no card",
        .usage = "Usage: eprom checksum [-t TYPE] [OPTION]... IMAGE\n",
        .text = "The CRC-32 (as zlib and srec_cat -crc32 give it) and the 16-bit sum of "
                "IMAGE's bytes from its first data address to its last, gaps as FF, and the "
                "menu's 2 KB checksum of the buffer; the verdict names the range. IMAGE \"-\" "
                "is standard input. Needs no card.",
        .min_operands = 1,
        .max_operands = 1,
        .operand_names = "an image file",
        .type = TypeUse::kOptional,
        .run_options = true,
        .options = kChecksumOptions,
        .files = std::span(&kImageIn, 1),
        .examples = "eprom checksum firmware.hex",
        .run = run_checksum,
        .check = checksum_rules,
    },
    CommandSpec{
        .name = "convert",
        .synopsis = "convert IMAGE OUT",
        .summary = "IMAGE, read as checksum reads it, written to OUT in the format its name "
                   "or --format asks for, as read writes it; needs no card",
        .usage = "Usage: eprom convert [OPTION]... IMAGE OUT\n",
        .text = "Reads IMAGE as program, verify and checksum read it, and writes it to OUT in "
                "the format OUT's name asks for, as read writes a part: HEX and S-records "
                "from the first data address to the last, a raw file from address 0; gaps as "
                "FF. IMAGE \"-\" is standard input, OUT \"-\" standard output (raw unless "
                "--format). What IMAGE holds wrong is refused with its file and line, and OUT "
                "left as it was. OUT cannot be IMAGE. Needs no card.",
        .min_operands = 2,
        .max_operands = 2,
        .operand_names = "IMAGE and OUT, the file it reads and the one it writes",
        .options = kConvertOptions,
        .files = kConvertFiles,
        .examples = "eprom convert --offset 0xE000 rom.bin rom.hex",
        .run = run_convert,
    },
    CommandSpec{
        .name = "report",
        .synopsis = "report LOG...",
        .summary = "what job logs (--log) add up to: per run and in all the parts, good, "
                   "refused, failed and the yield; the pulses per byte; the cells hard across "
                   "parts; the unstable cells; needs no card",
        .usage = "Usage: eprom report [OPTION]... LOG...\n",
        .text = "What job logs (--log) add up to: for each run and for all, the parts, good, "
                "refused and failed, and the yield; per station; the pulses per byte; every "
                "hard cell, as ranges; the unstable cells; a serial seen on two parts, loudly "
                "(status 1). A line that is no job record is told with its file and line and "
                "left out (status 2). LOG \"-\" is standard input. Needs no card.",
        .min_operands = 1,
        .max_operands = -1,
        .operand_names = "a job log (LOG..., as --log writes them)",
        .options = kReportOptions,
        .files = kReportFiles,
        .examples = "eprom report batch.log --chart batch.png",
        .run = run_report,
    },
    CommandSpec{
        .name = "identify",
        .synopsis = "identify IMAGE... --dat FILE...",
        .summary = "which ROMs of the catalogues (DAT files) each image is: exactly, or as a "
                   "half, a repeat, one byte lane, byte-swapped or inverted; needs no card",
        .usage = "Usage: eprom identify [OPTION]... IMAGE... --dat FILE...\n",
        .text = "Looks each IMAGE up in the ROM catalogues (Logiqx XML or the older text "
                "form) and tells which ROMs it is: exactly (size, CRC-32 and SHA-1 agree), or "
                "partly, saying how: a half or quarter of the image; the ROM repeated across "
                "it (a smaller part read as a larger type); its even or odd bytes (one part "
                "of a 16-bit pair); byte-swapped; inverted; a half or quarter of the ROM, the "
                "rest blank; two images the ROM's halves or byte lanes, four in order its "
                "quarters. Images are read as "
                "convert reads them, from address 0, up to 16 MB. A malformed catalogue is "
                "told with its file and line. Status 0 when every image was found, 1 when "
                "one was not, 2 for bad input. Needs no card.",
        .min_operands = 1,
        .max_operands = -1,
        .operand_names = "an image file (IMAGE...)",
        .options = kIdentifyOptions,
        .files = kIdentifyFiles,
        .examples = "eprom identify dump.bin --dat arcade.xml",
        .run = run_identify,
        .check = identify_rules,
    },
    CommandSpec{
        .name = "compare",
        .synopsis = "compare A B",
        .summary = "how two images relate: identical, byte-swapped, inverted, two data or "
                   "address lines swapped, a half, a repeat, a byte lane, or which cells and "
                   "bits differ and what that says of the lines; needs no card",
        .usage = "Usage: eprom compare [OPTION]... A B\n",
        .text = "Tells how image B relates to image A: identical (status 0), or (status 1) B "
                "byte-swapped, inverted, with two data lines or two address lines swapped "
                "(named), a half or quarter of A (or A of B), A repeated, the even or odd "
                "bytes of A; otherwise the cells and bits that differ, and what verify would "
                "make of them (a data or address line held at 0 or 1). Images are read as "
                "identify reads them. Status 2 for bad input. Needs no card.",
        .min_operands = 2,
        .max_operands = 2,
        .operand_names = "A and B, the two images",
        .options = kCompareOptions,
        .files = kCompareFiles,
        .examples = "eprom compare first.bin second.bin",
        .run = run_compare,
    },
    CommandSpec{
        .name = "types",
        .synopsis = "types [PATTERN]",
        .summary = "the types and the catalogued part numbers -t takes, with their type and "
                   "programming voltage; PATTERN (any case) narrows the list",
        .usage = "Usage: eprom types [PATTERN]\n",
        .text = "Lists the types and the part numbers of the type screen's catalogue that -t "
                "takes, each with its type and programming voltage. PATTERN, in any case, "
                "keeps the lines whose name holds it; none: status 1.",
        .min_operands = 0,
        .max_operands = 1,
        .examples = "eprom types 27C256",
        .run = run_types,
    },
};

}  // namespace

// The array has static lifetime, so the span, the entries and pointers to them, such as the
// command main runs, stay valid for the whole run. Nothing is copied, and calling it again gives
// the same entries in the same order.
std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace eprom
