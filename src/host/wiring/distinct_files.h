#pragma once
// The files a run reads and writes, as the table of commands declares them, are checked in
// this one place at start, before the card is driven and before any output is opened (a trace
// or screen file is truncated as it opens):
// - no name is empty;
// - one file, one use: an output (the image a read writes, OUT, the log, trace, screen,
//   printer, chart, fixture and serial files, the map directory's pictures, the socket file of
//   a command that programs the part) is not the same file as an input or another output: the
//   same device and inode, or for a name not made yet the same path. "-", /dev/stdin,
//   /dev/stdout and /dev/fd/N stand for the descriptor they name, and a pipe there is one file
//   too;
// - a file that is read back or replaced in place (the socket file, --into's board image, the
//   serial file) is a file: not standard input or output, a pipe or a terminal.

#include <string>
#include <vector>

#include "host/options/options.h"

namespace eprom {

struct RunFile {
  std::string role;  // "the log file", ...
  std::string name;  // as given
  FileUse use;
  bool seekable;  // read back or replaced in place
};

// The files the run names, in the order the table declares them.
std::vector<RunFile> run_files(const Options& options);

// Throws StartError naming the file (and the other one) for the first rule a name breaks.
void refuse_shared_files(const Options& options);

}  // namespace eprom
