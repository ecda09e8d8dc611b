/*
 * Writes each report as one JSON object on a line of its own, flushed at once so that a reader on
 * a pipe need not wait for the buffer to fill.
 */
#include "host/shell/progress_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace eprom {

namespace {

// To `places` decimals, as a person reads them.
double rounded(double value, int places) {
  // With 3 places, 0.41987 is scaled to 419.87, rounded to 420 and divided back to 0.42.
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

}  // namespace

void ProgressJson::write(const ProgressReport& report, const char* state) {
  nlohmann::ordered_json line;
  line["step"] = report.what;
  line["address"] = report.address;
  line["done"] = report.done;
  line["total"] = report.total;
  line["share"] = rounded(report.share, 3);
  line["seconds_left"] =
      report.seconds_left ? nlohmann::ordered_json(rounded(*report.seconds_left, 1)) : nullptr;
  line["state"] = state;
  std::fprintf(out_, "%s\n", line.dump().c_str());
  std::fflush(out_);
}

}  // namespace eprom
