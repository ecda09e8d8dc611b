/*
 * Answers two commands from files alone: each reads its operands into memory through
 * read_archive_image, hands the bytes to the archive code, and turns the answer into verdict lines
 * and an exit status. The first input that cannot be read ends the run with status 2, before any
 * verdict. Quiet drops the verdicts but not the error messages.
 */
#include "host/shell/archive_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/image_compare.h"
#include "host/ground/printable.h"
#include "host/shell/archive_images.h"
#include "host/shell/verdict_output.h"

namespace eprom {

namespace {

constexpr int kStatusGood = 0;
constexpr int kStatusNotFound = 1;
constexpr int kStatusBadInput = 2;

// A newline goes in only once there is text, so "a" and "b" give two lines with no newline at the
// end, and empty lines at the front vanish.
std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

int run_identify(const Options& options) {
  const JobOptions& job = options.job;
  if (!job.dats || job.dats->empty()) {
    tell_error("identify looks the images up in catalogues: give one with --dat FILE");
    return kStatusBadInput;
  }
  // The images first: their reading takes room for the largest image, which is given back
  // before the catalogues' indexes take theirs.
  std::vector<ImageToIdentify> images;
  for (const std::string& name : job.operands) {
    ImageToIdentify image;
    image.name = archive_file_shown(name);
    if (const std::string problem = read_archive_image(name, job, image.bytes); !problem.empty()) {
      tell_error(problem);
      return kStatusBadInput;
    }
    images.push_back(std::move(image));
  }
  const std::vector<std::string>& names = *job.dats;
  std::vector<DatIndex> dats(names.size());
  // Failure comes two ways: open_catalogue returns a message for a path it cannot stat or that is
  // not a regular file, while a DatError from reading the index passes through it to the catch.
  try {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (const std::string problem = open_catalogue(names[i], dats[i]); !problem.empty()) {
        tell_error(problem);
        return kStatusBadInput;
      }
  } catch (const DatError& e) {
    tell_error(e.what());
    return kStatusBadInput;
  }
  std::vector<ImageIdentity> found;
  try {
    found = identify(images, dats);
  } catch (const DatError& e) {
    tell_error(e.what());
    return kStatusBadInput;
  }
  // One image not found fixes the status at 1, whatever follows: with one unknown among three, the
  // summary says 2 found, 1 not.
  int status = kStatusGood;
  std::size_t matched = 0;
  for (const ImageIdentity& identity : found) {
    if (identity.found.empty())
      status = kStatusNotFound;
    else
      ++matched;
    if (!job.quiet) print_verdict(stdout, "", joined_lines(identity_lines(identity)));
  }
  if (!job.quiet && found.size() > 1)
    std::printf("%zu images: %zu found, %zu not\n", found.size(), matched, found.size() - matched);
  return status;
}

int run_compare(const Options& options) {
  const JobOptions& job = options.job;
  std::vector<uint8_t> a, b;
  // Each name is paired with the address of its vector, so one loop fills both.
  for (const auto& [name, bytes] : {std::pair{job.operands.at(0), &a}, {job.operands.at(1), &b}})
    if (const std::string problem = read_archive_image(name, job, *bytes); !problem.empty()) {
      tell_error(problem);
      return kStatusBadInput;
    }
  const Comparison c = compare_images(a, b);
  if (!job.quiet)
    print_verdict(stdout, "",
                  joined_lines(comparison_lines(c, archive_file_shown(job.operands.at(0)),
                                                archive_file_shown(job.operands.at(1)))));
  return c.relation == Relation::kIdentical ? kStatusGood : kStatusNotFound;
}

}  // namespace eprom
