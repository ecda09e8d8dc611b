#pragma once
// How host file names look to the program: the DOS 8+3 form, the blank-padded 11-byte form of
// a file control block, wildcard matching on it, and the short aliases (LONGFI~1.TEX) under
// which names that do not fit 8+3 are listed.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace eprom::dosname {

// NAME (8) then EXT (3), blank-padded, upper case; "?" matches any one character or a blank.
using Template = std::array<char, 11>;

// A character DOS accepts in a file name.
bool is_dos_char(unsigned char ch);
// A character DOS never takes in a name, not even through the handle calls that allow a blank
// or a byte above 0x7F: a control byte, a wildcard, or one of " + , : ; < = > [ ] |.
bool is_refused_char(unsigned char ch);
// True when the name is a DOS name as it stands: 1 to 8 characters, then optionally a dot
// and 1 to 3 more, every one of them a DOS character. Case does not matter.
bool fits_8_3(std::string_view name);
// The 11-byte form of a name or pattern, as DOS parses it into a file control block: the part
// before the first dot into NAME, the part after it into EXT, each cut to its field; "*"
// fills the rest of its field with "?".
Template to_template(std::string_view name);
bool has_wildcards(std::string_view name);
bool matches(const Template& pattern, const Template& name);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The names under which a directory's entries are listed, one for each of `host_names`, in
// the same order. A name that fits 8+3 is listed as it is, unless it differs only in case
// from a name before it in byte order; every other name gets an alias: the first six
// characters of the name (upper case, blanks and dots dropped, characters DOS refuses as
// "_"), "~" and the lowest number that makes it unique, and the first three characters of
// the extension. No two listed names are equal ignoring case.
std::vector<std::string> listed_names(const std::vector<std::string>& host_names);

}  // namespace eprom::dosname
