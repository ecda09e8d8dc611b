#pragma once
// The two catalogue forms' parsers (dat_reader.h gives the one a file's content asks for).

#include <memory>
#include <string>

#include "archive/dat_reader.h"

namespace eprom {

std::unique_ptr<DatParser> make_xml_dat_parser(const std::string& name, DatVisitor& visitor);
std::unique_ptr<DatParser> make_text_dat_parser(const std::string& name, DatVisitor& visitor);

}  // namespace eprom
