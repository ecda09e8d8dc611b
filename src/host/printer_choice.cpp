/*
 * Every caller gets a NoPrinter, whatever the options say.
 */
#include "host/bindings.h"

namespace eprom {

std::unique_ptr<Printer> make_printer(const Options& /*options*/) {
  return std::make_unique<NoPrinter>();
}

}  // namespace eprom
