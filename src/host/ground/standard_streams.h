#pragma once
// Standard input, output and error as the program finds and leaves them. A descriptor among
// 0, 1 and 2 that the caller left closed would be taken by the next file the program opens,
// and the verdict written into the socket file or a message into the log; standard output
// that cannot take what the program wrote is a failed job, as it is for cat.

namespace eprom {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called first thing, before
// any other file is opened. False when one could not be had.
bool guard_standard_descriptors();

// Keeps the reason (errno) of a write to standard output that has just failed, for
// finish_standard_output to tell: the stream keeps only that it failed.
void standard_output_failed();
// Flushes standard output now, so that what follows on standard error comes after it; a
// failure's reason is kept as above.
void flush_standard_output();

// Flushes and closes standard output; a write that failed there, now or earlier, is told on
// standard error and turns a status of 0 into 2. Gives the status to exit with.
int finish_standard_output(int status);

}  // namespace eprom
