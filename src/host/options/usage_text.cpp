/*
 * Holds the program's complete help as one fixed text, from the command forms through the job
 * options and exit statuses to the front end, card and printer sections. Nothing in it is put
 * together from the command table or from the constants in options.h. Limits and defaults
 * therefore stand here a second time, such as the 100 of kMostReads, the 2764 of Options::chip and
 * the /dev/port of Options::devport_path. A change to one of those values needs the same change in
 * this text.
 */
#include "host/options/options.h"

namespace eprom {

// Takes no input and returns a new string on each call. Some entries depend on one another: the
// exit statuses are listed after the job options, but status 3, for a key script that runs out, is
// given under --keys, so a new status has to be checked against both places. The counts under
// --chip are in the unit given under --realtime, 50 ms / 0x5100: the default 0x144 is 324 of 20736
// counts, about 0.78 ms, and the 0x800 of the slow example is about 4.9 ms. In --split 2:1, byte 2
// of the part is byte 2 * 2 + 1 = 5 of the board's image.
std::string usage_text() {
  // A raw string, so line breaks, leading spaces and quotes are printed just as they stand, and a
  // backslash would be too. The text starts right after the opening parenthesis to avoid a blank
  // first line, and the line break before the closing one ends the output with a newline. A
  // closing parenthesis directly followed by a double quote would end the literal early, so new
  // wording must not put the two together. Descriptions start 27 characters in for the commands
  // and job options, and 22 in from the front end section on; indenting this text to match the
  // code would shift the printed columns.
  return R"(Usage: eprom [OPTION]...              the menu, in this terminal
       eprom COMMAND [OPTION]... [IMAGE]  one job, then back to the shell
       eprom report LOG... [--chart FILE.png]
       eprom convert [--format F] [--offset ADDR] IMAGE OUT
Operator's program for the EPROM programmer card: reads, blank-checks, verifies and
programs 2764 to 27512 EPROMs and fills the MC68701 fixture, from an 80x25 text menu.
With no options it runs in this terminal on the simulated card.

Commands (the part is in the socket when the command is typed):
  read -t TYPE IMAGE       read the part into IMAGE (.hex .ihx: Intel HEX; .s19 .s28 .s37
                           .srec .mot: Motorola S-records; any other name: raw); "-" is
                           standard output (raw unless --format), where the verdicts
                           then go to standard error
  program -t TYPE IMAGE    read the part, refuse if it needs erasing, program the cells
                           that need it, then verify
  verify -t TYPE IMAGE     compare the part with IMAGE ("-": standard input, for program,
                           verify and checksum too)
  blank -t TYPE            check that every cell is erased (0xFF)
  list -t TYPE             list the part on the printer (--printer)
  checksum IMAGE           CRC-32 and 16-bit sum of IMAGE from its first data address to
                           its last (gaps as FF), and the menu's 2 KB checksum of the
                           buffer; needs no card
  convert IMAGE OUT        IMAGE, read as checksum reads it, written to OUT in the format
                           its name or --format asks for, as read writes it; needs no card
  report LOG...            what job logs (--log) add up to: per run and in all the parts,
                           good, refused, failed and the yield; the pulses per byte; the
                           cells hard across parts; the unstable cells. Needs no card
  --chart FILE.png         report: draw the pulses per byte and the hard and failed cells
                           by address as one chart
  -t, --type TYPE          2764 2764A 27128 27128A 27256 27256A 27512, or MC68701 (program
                           only: the fixture transfer and its three instructions), or a
                           part number of the type screen's lists (HN27C256 is a 27256)
  --start ADDR             program/verify: the part's address of the image's first byte
                           (raw images; default 0)
  --length N, --end ADDR   read, verify, blank, list: with --start (default 0), just the
                           cells from ADDR on, N of them or to --end's (read: HEX and
                           S-records at their addresses, raw the bytes alone; verify: a
                           raw image then holds the part from 0); --start alone: read,
                           blank and list to the part's end
  --algorithm intelligent|standard
                           program: the pulse algorithm (default intelligent)
  --format raw|ihex|srec|s19|s28|s37
                           the image's format (default: by content past leading blanks,
                           ":" Intel HEX, "S0".."S9" S-records, otherwise raw; a .hex or
                           S-record name must hold records; read: by the name, .s19 .s28
                           .s37 S1 S2 S3 records, srec the narrowest that hold the part)
  --offset ADDR            HEX and S-record addresses minus ADDR are the part's (a ROM at
                           0xE000 of its board: --offset 0xE000); not for raw images
  --truncate               a raw image larger than the part is cut to the part's size
  --all                    program: pulse every byte, as the menu does (default: skip cells
                           without data and runs of cells the part already holds)
  --no-verify              program: no verify pass after programming
  --count N                program: a series of N parts; each after the first is asked
                           for on standard error ("Insert part K of N, then press Enter")
                           and a line read from standard input: q, or its end, stops
  --repeat                 program: a series until the operator stops it
  --serial ADDR:LEN:FIRST[:le|be|bcd|ascii]
                           program: each part's serial number into its image at ADDR, in
                           LEN bytes (default le), the first part FIRST; a part refused
                           before any pulse leaves its number to the next
  --serial-file FILE       program: FILE keeps the next serial from run to run (one
                           decimal number; made with FIRST when missing); each serial is
                           drawn from it under its lock before the first pulse that
                           carries it, so that stations may share one FILE, and noted in
                           FILE.history
  --reads N                read: read the part N times (2 to 100) and compare; cells that
                           differ are unstable, named with the values seen and the bits that
                           moved: status 1, and the image is not written
  --vote                   read --reads: write each bit as most reads gave it (status 1)
  --split N:K              the part holds every Nth byte of the board's image from byte K
                           (a 16-bit bus: 2:0 and 2:1): program, verify and checksum take the
                           part's share; read puts the part's bytes into --into FILE
  --swap                   the two bytes of each 16-bit word change places first
  --copies                 program, verify, checksum: fill the part with copies of a smaller
                           image (a 2764's in a 27256); checksum then takes -t for the part
  --into FILE              read, instead of IMAGE: put the part's bytes into their places in
                           the board's image FILE, keeping its other bytes (a new FILE is
                           made as long as the board, 0xFF where no part has been read yet)
  -q, --quiet              print nothing but errors
  --json                   print the job record's lines instead of the verdicts
  --progress bar|json|none the progress on standard error: a bar when that is a terminal
                           (the default), JSON Lines (step, address, done, total,
                           seconds_left, state) whatever it is, or none
  Exit status: 0 done and good; 1 the part failed (mismatch, not blank, programming
  failure, needs erasing, printer not on line); 2 bad usage or input, found before the card
  is touched; 128+N ended by signal N, with the card left idle.

Front end (the menu; --trace, --log and --map serve the commands too):
  --keys FILE         run without a terminal, taking keys from FILE ("-": standard input);
                      each character is the key that types it, newlines are skipped,
                      <Enter> <Esc> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn>
                      <Ins> <Del> <Backspace> <Tab> <F1>..<F10> are named keys, <lt> is "<".
                      When the script runs out the program exits with status 3.
  --screen FILE       with --keys: write the screen to FILE when the run ends
  --trace FILE        write every port access and counted wait to FILE
  --log FILE          append one line of JSON to FILE for each operation, when it ends:
                      what it did, its outcome, the pulses each byte needed, what failed
                      and a diagnosis where the data supports one
  --station NAME      the station every line of the job record names (default: the
                      host's name)
  --map DIR           after each read, verify, blank check and programming pass, write a
                      picture of the part to DIR/NNN-PASS.png (DIR is made if missing)

Card:
  --card sim          the simulated programmer card (the default)
  --card ports        the real card through the processor's I/O ports (x86 Linux, root
                      or CAP_SYS_RAWIO; root is given up once the ports are granted)
  --card devport[=PATH]
                      the real card through /dev/port or PATH (root or CAP_SYS_RAWIO;
                      root is given up once the file is open)
  --realtime          counted waits take real time (one count is 50 ms / 0x5100), as
                      they always do with a real card; a pass runs under SCHED_FIFO
                      with its memory locked where the program may (root, CAP_SYS_NICE
                      or RLIMIT_RTPRIO), otherwise under normal scheduling, where load
                      can make a pulse run late (told once, as the run ends)
  --chip TYPE[,SETTING]...
                      part in the simulated socket: 2764 2764A 27128 27128A 27256 27256A
                      27512 (default 2764), with settings (numbers decimal or 0x hex;
                      where slow and dead cells overlap, the later setting wins):
                        pulse=COUNTS             pulse time a cell needs (default 0x144,
                                                 one first Intelligent pulse)
                        slow=ADDR[-ADDR]:COUNTS  these cells need COUNTS
                        dead=ADDR[-ADDR]         these cells never program
                        stuck=LINE:LEVEL         a socket fault: data line D0-D7 or
                                                 address line A0-A15 (as far as the part
                                                 has them) held at 0 or 1
                        flaky=ADDR[-ADDR][:BITS] the bits of the mask BITS (default
                                                 0xFF) read at random at every read
                        seed=N                   the flaky reads repeat from run to run
                      e.g. --chip 27256,slow=0x0123:0x800,dead=0x7F00-0x7FFF
                           --chip 2764,stuck=D3:0
  --socket FILE       contents of the simulated part, kept between runs
  --fixture FILE      receives the simulated MC68701 fixture's memory after each transfer

Printer:
  --printer TARGET    where the printer's output goes (default: the file eprom-printer.txt
                      in the current directory):
                        FILE          appended to, as paper piles up in a printer
                        /dev/usb/lp0  a printer device (/dev/lp0 ...), a line at a time
                        -             standard output (list, or the menu with --keys)
                        "|COMMAND"    the input of COMMAND, run by /bin/sh, one run per
                                      listing; for example "|lp" for the print spooler
                      A target that cannot be written is a printer not on line.

  -h, --help          show this help; eprom help COMMAND or eprom COMMAND --help: that
                      command's usage, with an example
  --version           show the version
)";
}

}  // namespace eprom
