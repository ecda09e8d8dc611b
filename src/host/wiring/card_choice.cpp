/*
 * Settles what the options ask of the card and the printer: check_start() refuses bad settings
 * first, and make_card() then builds the one binding the run drives.
 */
#include "host/wiring/card_choice.h"

#include <string>

#include "host/ground/start_error.h"
#include "host/ports/io_port_access.h"
#include "host/ports/port_card.h"
#include "host/printer/printer_choice.h"
#include "host/sim_card/sim_card_binding.h"
#include "sim/chip_options.h"

namespace eprom {

std::unique_ptr<CardBinding> make_card(const Options& options, PortBus& bus, Clock& clock,
                                       IdCalls& ids) {
  if (options.card == CardKind::kSim) {
    drop_privileges(ids);
    return make_sim_card({options.chip, options.socket, options.fixture}, bus, clock);
  }
  return bind_port_card({options.card == CardKind::kDevPort, options.devport_path}, bus,
                        std::make_unique<ProcessorIoPorts>(), ids);
}

void check_start(const Options& options) {
  if (options.card == CardKind::kSim) {
    // The parsed settings are dropped: just the error matters here, as make_card() hands the
    // option text on unparsed.
    if (const Result<ChipOptions> chip = parse_chip_options(options.chip); !chip)
      throw StartError(chip.error());
  }
  // Called for what it throws, not for the target it gives.
  printer_target(printer_asked(options));
}

PrinterAsked printer_asked(const Options& options) {
  return {options.printer.value_or(kDefaultPrinterFile), options.job.command.empty(),
          options.keys.has_value()};
}

}  // namespace eprom
