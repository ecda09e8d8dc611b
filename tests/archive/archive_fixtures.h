#pragma once
// Small catalogues the archive tests write themselves, of ROMs whose digests they work out.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/rom_sums.h"
#include "record/record_decoder.h"

namespace eprom::testing {

using Bytes = std::vector<uint8_t>;

// Bytes that look like code: no run repeats, every bit takes both values.
inline Bytes code_bytes(std::size_t size, uint32_t seed = 1) {
  Bytes out(size);
  uint32_t x = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<uint8_t>(x >> 11);
  }
  return out;
}

struct CatalogueRom {
  std::string set;
  std::string name;
  Bytes bytes;
  bool with_sha1 = true;
};

inline std::string crc_hex(const Bytes& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc32_of(bytes));
  return text;
}

// Logiqx XML, one <game> a run of ROMs of one set.
inline std::string xml_dat(const std::vector<CatalogueRom>& roms) {
  std::string dat = "<?xml version=\"1.0\"?>\n<datafile>\n";
  std::string open;
  for (const CatalogueRom& r : roms) {
    if (r.set != open) {
      if (!open.empty()) dat += "  </game>\n";
      dat += "  <game name=\"" + r.set + "\">\n";
      open = r.set;
    }
    dat += "    <rom name=\"" + r.name + "\" size=\"" + std::to_string(r.bytes.size()) +
           "\" crc=\"" + crc_hex(r.bytes) + "\"";
    if (r.with_sha1) dat += " sha1=\"" + sha1_text(sha1_of(r.bytes)) + "\"";
    dat += "/>\n";
  }
  if (!open.empty()) dat += "  </game>\n";
  return dat + "</datafile>\n";
}

// The text form of the same.
inline std::string text_dat(const std::vector<CatalogueRom>& roms) {
  std::string dat = "clrmamepro (\n\tname \"tests\"\n)\n";
  for (const CatalogueRom& r : roms) {
    dat += "game (\n\tname \"" + r.set + "\"\n\trom ( name \"" + r.name + "\" size " +
           std::to_string(r.bytes.size()) + " crc " + crc_hex(r.bytes);
    if (r.with_sha1) dat += " sha1 " + sha1_text(sha1_of(r.bytes));
    dat += " )\n)\n";
  }
  return dat;
}

}  // namespace eprom::testing
