/*
 * Words the result of repeated reads as a single text with line breaks inside it, a heading
 * followed by describe_unstable() for the leading cells.
 */
#include "commands/unstable_verdict.h"

#include <algorithm>

#include "platform/counted.h"
#include "platform/hex_text.h"

namespace eprom {

std::string unstable_verdict(const std::string& head, const std::vector<UnstableCell>& unstable,
                             uint32_t reads) {
  const std::size_t count = unstable.size();
  std::string out = head + counted(count, "cell") + " unstable, read differently in " +
                    std::to_string(reads) + " reads:";
  const std::size_t named = std::min(count, kUnstableCellsNamed);
  for (std::size_t i = 0; i < named; ++i) out += "\n" + describe_unstable(unstable[i]);
  // With 10 cells, 8 are named and 2 counted; the address is the highest only if the list comes in
  // address order.
  if (count > named)
    out += "\nand " + std::to_string(count - named) + " more, the last at " +
           hex_number(unstable.back().address, 4);
  return out;
}

}  // namespace eprom
