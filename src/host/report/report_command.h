#pragma once
// `eprom report LOG... [--chart FILE.png]`: reads job logs, prints what they add up to and,
// with --chart, draws it. Lines that are not job records are told on standard error with
// their file and line and left out; the status is then 2, as for any bad input, though the
// report of the rest is printed. A log that cannot be read stops the report before it prints.

#include "host/options/options.h"

namespace eprom {

int run_report(const Options& options);

}  // namespace eprom
