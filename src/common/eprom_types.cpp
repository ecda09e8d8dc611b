/*
 * Goes between a type's table entry and its shown name, in both directions; the lookup is a linear
 * search of kEpromTypes that ignores case.
 */
#include "common/eprom_types.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_console.h"

namespace eprom {

std::string type_name(const EpromType& type) { return std::string(written_text(type.name)); }

const EpromType* find_eprom_type(std::string_view name) {
  const auto same_letter = [](char a, char b) {
    // The casts matter because toupper is undefined for negative char values.
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  for (const EpromType& type : kEpromTypes) {
    const std::string_view shown = written_text(type.name);
    if (std::ranges::equal(shown, name, same_letter)) return &type;
  }
  return nullptr;
}

void DISP_ROM(Program& prog) { dos_write_text(prog.pc, eprom_type(prog.P.ROM_TYPE).name); }

}  // namespace eprom
