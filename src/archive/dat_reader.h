#pragma once
// ROM set catalogues (DAT files) as preservation projects publish them: Logiqx XML
// (<datafile> or <mame>, whose <game> or <machine> elements hold <rom name size crc sha1>)
// and the older text form (game ( name X rom ( name Y size N crc HEX sha1 HEX ) )). A file is
// read a piece at a time and each ROM handed on as it is read, so that memory stays bounded
// however many ROMs the file holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "archive/rom_sums.h"

namespace eprom {

// A file that cannot be read or is not a good catalogue: the message names the file, and the
// line where there is one ("arcade.dat:12: ...").
struct DatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DatRom {
  uint32_t ordinal = 0;   // its place among the file's ROMs, from 0
  std::string_view set;   // the game or machine that holds it
  std::string_view name;  // the ROM's own name
  uint64_t size = 0;
  std::optional<uint32_t> crc;
  std::optional<Sha1> sha1;
  bool nodump = false;   // catalogued as never dumped: its digests are nobody's
  bool baddump = false;  // catalogued as a known bad dump
  uint64_t line = 0;     // where it is in the file
};

enum class DatFormat { kXml, kText };

// Where a catalogue's bytes come from.
class DatSource {
 public:
  virtual ~DatSource() = default;
  // Up to `room` bytes into `to`; 0 at the end. Throws DatError when the file cannot be read.
  virtual std::size_t read(char* to, std::size_t room) = 0;
};

// What is told each ROM; `rom`'s views last until it returns.
class DatVisitor {
 public:
  virtual ~DatVisitor() = default;
  virtual void rom(const DatRom& rom) = 0;
};

// Reads the catalogue `source` holds, telling `visitor` each ROM in file order; `name` names
// the file in messages. The format is told by the content: XML from a '<' at its start (past
// white space and a UTF-8 byte order mark), otherwise the text form. Gives the format read.
DatFormat read_dat(DatSource& source, const std::string& name, DatVisitor& visitor);
DatFormat read_dat_text(std::string_view text, const std::string& name, DatVisitor& visitor);
DatFormat read_dat_file(const std::string& path, DatVisitor& visitor);

// The parsers themselves, fed the file a piece at a time.
class DatParser {
 public:
  virtual ~DatParser() = default;
  virtual void feed(std::string_view piece) = 0;
  virtual void finish() = 0;  // the file has ended
};

}  // namespace eprom
