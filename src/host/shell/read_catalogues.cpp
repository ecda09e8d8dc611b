/*
 * Indexes the named catalogues once, then identifies a part's bytes against those indexes; open()
 * has to run before look_up(), which otherwise has no catalogue to match.
 */
#include "host/shell/read_catalogues.h"

#include "archive/identify.h"
#include "host/shell/archive_images.h"

namespace eprom {

std::string ReadCatalogues::open(const std::vector<std::string>& names) {
  // Sized before any indexing, so after a failure part way empty() still gives false although the
  // later indexes are unfilled.
  dats_.assign(names.size(), DatIndex{});
  try {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::string problem = open_catalogue(names[i], dats_[i]); !problem.empty())
        return problem;
  } catch (const DatError& e) {
    return e.what();
  }
  return "";
}

std::string ReadCatalogues::look_up(std::span<const uint8_t> part,
                                    std::vector<CatalogueMatch>& matches) const {
  matches.clear();
  const std::vector<ImageToIdentify> images = {{"the part", {part.begin(), part.end()}}};
  std::vector<ImageIdentity> found;
  try {
    found = identify(images, dats_);
  } catch (const DatError& e) {
    return std::string("the part was not looked up: ") + e.what();
  }
  // Only one image was passed in, so front() is its identity; this relies on identify() giving an
  // entry even without a match.
  const ImageIdentity& identity = found.front();
  for (const Identified& f : identity.found)
    matches.push_back({f.dat, f.entry.line, f.entry.set, f.entry.name,
                       likeness_name(f.way.likeness), f.sha1_checked});
  std::string text;
  for (const std::string& line : identity_lines(identity))
    text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace eprom
