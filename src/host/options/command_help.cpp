#include "host/options/command_help.h"

#include <array>

namespace eprom {

namespace {

struct CommandHelp {
  std::string_view name;
  std::string_view text;
  std::string_view example;  // a command line as a user types it
};

// The card options every command but checksum takes, as the full help gives them.
constexpr std::string_view kCardLines =
    "  --card sim|ports|devport[=PATH]   the card (default: the simulated one)\n"
    "  --chip TYPE[,SETTING]...          the simulated part (see eprom --help)\n"
    "  --socket FILE                     the simulated part's contents, kept between runs\n"
    "  --realtime                        counted waits take real time\n"
    "  --trace FILE, --log FILE, --map DIR\n"
    "                                    the port trace, the job record, the part's pictures\n"
    "  --station NAME                    the station the record names (host name)\n"
    "  -q, --quiet                       print nothing but errors\n"
    "  --json                            print the job record's lines instead of the verdicts\n"
    "  --progress bar|json|none          the progress on standard error: a bar on a terminal\n"
    "                                    (default), JSON Lines, or none\n";

constexpr std::array<CommandHelp, 8> kHelp = {{
    {"read",
     "Usage: eprom read -t TYPE [OPTION]... IMAGE\n"
     "       eprom read -t TYPE [--split N:K] [--swap] [OPTION]... --into FILE\n"
     "Reads the part in the socket into IMAGE, in the format its name asks for (.hex .ihx\n"
     ".ihex: Intel HEX; .s19 .s28 .s37 .srec .mot: Motorola S-records; any other name: raw),\n"
     "or puts its bytes into their places in a board's image FILE (--into).\n"
     "IMAGE \"-\" is standard output (raw unless --format), and the verdict goes to standard\n"
     "error; /dev/stdout, /dev/fd/N, a FIFO or a device is written straight.\n"
     "\n"
     "  -t, --type TYPE                   2764 2764A 27128 27128A 27256 27256A 27512, or a\n"
     "                                    part number of the type screen's lists (HN27C256)\n"
     "  --format raw|ihex|srec            the format, whatever the name says\n"
     "  --offset ADDR                     HEX and S-record addresses are the part's plus ADDR\n"
     "  --start ADDR --length N|--end ADDR  just these cells (HEX and S-records at their\n"
     "                                    addresses, raw: the bytes alone)\n"
     "  --reads N                         read N times (2 to 100) and compare: cells that\n"
     "                                    differ are named, status 1, nothing written\n"
     "  --vote                            with --reads: write each bit as most reads gave it\n"
     "  --split N:K                       the part is every Nth byte of FILE from byte K\n"
     "  --swap                            the two bytes of each 16-bit word of FILE swapped\n"
     "  --into FILE                       the board's image the part's bytes go into; its\n"
     "                                    other bytes stay (a new FILE: 0xFF)\n",
     "eprom read -t 27256 --socket even.bin --split 2:0 --into board.bin"},
    {"program",
     "Usage: eprom program -t TYPE [OPTION]... IMAGE\n"
     "Reads the part, refuses with no pulse when a cell would need a bit turned from 0 to 1\n"
     "(\"needs erasing\"), programs the cells that need it, then verifies. -t MC68701 fills\n"
     "the fixture and shows its three instructions.\n"
     "\n"
     "  -t, --type TYPE                   the part's type or a catalogued part number\n"
     "  --start ADDR                      the part's address of a raw image's first byte\n"
     "  --algorithm intelligent|standard  the pulse algorithm (default intelligent)\n"
     "  --format raw|ihex|srec            the image's format (default: by its content)\n"
     "  --offset ADDR                     HEX and S-record addresses less ADDR are the part's\n"
     "  --truncate                        a raw image larger than the part is cut to it\n"
     "  --all                             pulse every byte, also those the part holds already\n"
     "  --no-verify                       no verify pass at the end\n"
     "  --split N:K                       program every Nth byte of IMAGE from byte K (the\n"
     "                                    two parts of a 16-bit bus: 2:0 and 2:1)\n"
     "  --swap                            the two bytes of each 16-bit word of IMAGE swapped\n"
     "  --copies                          fill the part with copies of a smaller IMAGE\n"
     "  --count N                         a series of N parts; each after the first is asked\n"
     "                                    for, and a line of standard input answers (q stops)\n"
     "  --repeat                          a series until the operator answers q\n"
     "  --serial ADDR:LEN:FIRST[:CODING]  each part's serial into its image at ADDR, LEN\n"
     "                                    bytes as le, be, bcd or ascii (default le)\n"
     "  --serial-file FILE                keeps the next serial, from run to run and\n"
     "                                    station to station\n"
     "  --socket FILE                     the simulated part; in a series one file a part,\n"
     "                                    the name holding %d for its number\n",
     "eprom program -t 27256 --socket chip.bin firmware.hex\n"
     "eprom program -t 2764 --count 5 --socket parts/%d.bin firmware.hex\n"
     "eprom program -t 27256 --repeat --serial 0x7FF0:4:1000 --serial-file next.txt fw.hex"},
    {"verify",
     "Usage: eprom verify -t TYPE [OPTION]... IMAGE\n"
     "Compares the part with IMAGE; what differs goes to standard error with the count of\n"
     "differing cells, the first and the last, and what the job record makes of them.\n"
     "\n"
     "  -t, --type TYPE                   the part's type or a catalogued part number\n"
     "  --start ADDR                      the part's address of a raw image's first byte\n"
     "  --start ADDR --length N|--end ADDR  compare just these cells; a raw image then\n"
     "                                    holds the part from 0\n"
     "  --format raw|ihex|srec            the image's format (default: by its content)\n"
     "  --offset ADDR                     HEX and S-record addresses less ADDR are the part's\n"
     "  --truncate                        a raw image larger than the part is cut to it\n"
     "  --split N:K, --swap, --copies     the part's share of a board's IMAGE, as program\n"
     "                                    takes it\n",
     "eprom verify -t HN27C256 --socket chip.bin firmware.s19"},
    {"blank",
     "Usage: eprom blank -t TYPE [OPTION]...\n"
     "Checks that every cell of the part is erased (0xFF).\n"
     "\n"
     "  -t, --type TYPE                   the part's type or a catalogued part number\n"
     "  --start ADDR --length N|--end ADDR  just these cells, in the part's addresses\n",
     "eprom blank -t 27512"},
    {"list",
     "Usage: eprom list -t TYPE [OPTION]...\n"
     "Lists the part on the printer: addresses, bytes in hex and as characters.\n"
     "\n"
     "  -t, --type TYPE                   the part's type or a catalogued part number\n"
     "  --start ADDR --length N|--end ADDR  just these cells, in the part's addresses\n"
     "  --printer TARGET                  a file (appended to), a printer device, or\n"
     "                                    \"|COMMAND\", or - for standard output\n"
     "                                    (default: eprom-printer.txt)\n",
     "eprom list -t 2764 --printer listing.txt"},
    {"checksum",
     "Usage: eprom checksum [-t TYPE] [OPTION]... IMAGE\n"
     "The CRC-32 (as zlib and srec_cat -crc32 give it) and the 16-bit sum of IMAGE's bytes\n"
     "from its first data address to its last, gaps as FF, and the menu's 2 KB checksum of\n"
     "the buffer; the verdict names the range. IMAGE \"-\" is standard input. Needs no card.\n"
     "\n"
     "  --format raw|ihex|srec            the image's format (default: by its content)\n"
     "  --offset ADDR                     HEX and S-record addresses less ADDR are the buffer's\n"
     "  --truncate                        a raw image larger than the buffer is cut to it\n"
     "  --split N:K, --swap, --copies     the sums of the part's share, as program takes it\n"
     "  -t, --type TYPE                   with a layout: the part's size (--copies needs it)\n"
     "  -q, --quiet, --progress          as for the other commands\n"
     "  --json                            one JSON object: image, format, start, count,\n"
     "                                    with_data, gap_fill, crc32, sum16, checksum_2k\n",
     "eprom checksum firmware.hex"},
    {"convert",
     "Usage: eprom convert [OPTION]... IMAGE OUT\n"
     "Reads IMAGE as program, verify and checksum read it, and writes it to OUT in the format\n"
     "OUT's name asks for, as read writes a part: HEX and S-records from the first data\n"
     "address to the last, a raw file from address 0; gaps as FF. IMAGE \"-\" is standard\n"
     "input, OUT \"-\" standard output (raw unless --format). What IMAGE holds wrong is\n"
     "refused with its file and line, and OUT left as it was. Needs no card.\n"
     "\n"
     "  --format raw|ihex|srec|s19|s28|s37  OUT's format, whatever its name says\n"
     "  --offset ADDR                     HEX and S-record addresses, IMAGE's and OUT's, are\n"
     "                                    the buffer's plus ADDR (a raw side has none)\n"
     "  --truncate                        a raw IMAGE larger than the buffer is cut to it\n"
     "  -q, --quiet                       print nothing but errors\n",
     "eprom convert --offset 0xE000 rom.bin rom.hex"},
    {"report",
     "Usage: eprom report [OPTION]... LOG...\n"
     "What job logs (--log) add up to: for each run and for all, the parts, good, refused and\n"
     "failed, and the yield; per station; the pulses per byte; every hard cell, as ranges;\n"
     "the unstable cells; a serial seen on two parts, loudly (status 1). A line that is no\n"
     "job record is told with its file and line and left out (status 2); needs no card.\n"
     "\n"
     "  --chart FILE.png                  draw the pulses per byte and the hard and failed\n"
     "                                    cells by address as one chart\n"
     "  --json                            the same as JSON Lines: one object a run, one of all\n",
     "eprom report batch.log --chart batch.png"},
}};

}  // namespace

std::optional<std::string> command_help(std::string_view command) {
  for (const CommandHelp& help : kHelp) {
    if (help.name != command) continue;
    std::string text(help.text);
    if (command != "checksum" && command != "report" && command != "convert") text += kCardLines;
    text += "\nExample:\n  ";
    text += help.example;
    text += "\n";
    return text;
  }
  return std::nullopt;
}

}  // namespace eprom
