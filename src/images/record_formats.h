#pragma once
// The two formats of records: Intel HEX and Motorola S-records, each read from a file's lines
// into a Placer and written from a part's bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "images/placer.h"
#include "images/text_reader.h"

namespace eprom {

void read_intel_hex(TextReader& in, Placer& placer);
// Gives kS19, kS28 or kS37 for the widest data record the file holds (kMotorola for none).
ImageFormat read_s_records(TextReader& in, Placer& placer);

// `bytes` at the addresses `offset` on; the caller has checked that they fit.
std::string intel_hex_text(const std::vector<uint8_t>& bytes, uint32_t offset);
// With `address_bytes` 2, 3 or 4: S1, S2 or S3 records.
std::string s_record_text(const std::vector<uint8_t>& bytes, uint32_t offset, int address_bytes);

}  // namespace eprom
