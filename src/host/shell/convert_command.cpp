#include "host/shell/convert_command.h"

#include <cstdio>
#include <string>

#include "commands/verdict.h"
#include "common/exit_status.h"
#include "common/program_state.h"
#include "host/ground/printable.h"
#include "host/ground/stream_names.h"
#include "host/shell/job_streams.h"
#include "host/shell/verdict_output.h"
#include "images/image_formats.h"

namespace eprom {

namespace {

bool has_addresses(ImageFormat format) {
  return format != ImageFormat::kRaw && format != ImageFormat::kByContent;
}

Image read_input(const JobOptions& job) {
  ImageReadRules rules;
  rules.capacity = kBufferBytes;
  rules.part_name = "buffer";
  rules.offset = job.offset;
  rules.raw_takes_offset = true;  // it places what is written
  rules.truncate = job.truncate;
  const std::string& name = job.operands.at(0);
  if (const auto fd = named_descriptor(name, StreamUse::kRead))
    return read_image_from_descriptor(*fd, stream_shown(name, StreamUse::kRead), rules);
  return read_image_file(name, rules);
}

// "fw.hex to "fw.s19": 0x0000-0x1FFF, 8192 bytes", and under it "Intel HEX to S-records (S1)":
// the addresses OUT holds, --offset's included (a raw OUT's are its own, from 0).
std::string verdict(const Image& image, const ReadOutput& output, ImageFormat format,
                    uint32_t first, uint32_t offset) {
  const uint32_t count = image.end() - first;
  std::string text =
      image.source + " to " + output.shown() + ": " + range_text(offset + first, count);
  // `first` is 0 or the image's first cell: every cell the file gave is in the range.
  const uint32_t with_data = image.cells();
  if (with_data != count) text += " (" + std::to_string(with_data) + " with data, gaps as FF)";
  return text + "\n" + format_name(image.format) + " to " + format_name(format);
}

int refuse(const std::string& message) {
  tell_error(message);
  return kStatusNotDone;
}

}  // namespace

int run_convert(const Options& options) {
  const JobOptions& job = options.job;
  const std::string& to = job.operands.at(1);
  // What OUT cannot take is refused before IMAGE is read, as a read refuses it before the
  // card is touched.
  ReadOutput output;
  if (const Result<void> opened = output.open(to); !opened) return refuse(opened.error());
  const ImageFormat asked = format_to_write(job.format, to, 0, 0);
  if (output.to_terminal() && asked == ImageFormat::kRaw)
    return refuse("a raw image is not written to a terminal (" + output.shown() +
                  "): redirect it, or give --format ihex or srec");
  Image image;
  try {
    image = read_input(job);
  } catch (const ImageError& e) {
    return refuse(e.what());
  }
  // A raw file holds the buffer from address 0; HEX and S-records hold the image's data from
  // its first address to its last, at their addresses plus --offset. The gaps are 0xFF.
  const uint32_t first = has_addresses(asked) ? image.first() : 0;
  const uint32_t count = image.end() - first;
  const ImageFormat format = format_to_write(job.format, to, job.offset + first, count);
  if (!has_addresses(format) && !has_addresses(image.format) && job.offset != 0)
    return refuse("--offset goes with HEX and S-record files; a raw image has no addresses");
  const uint32_t offset = has_addresses(format) ? job.offset : 0;
  if (const std::string problem =
          writing_problem(format, offset + first, count, "the image", offset);
      !problem.empty())
    return refuse(problem);
  const std::vector<uint8_t> bytes(image.bytes.begin() + first,
                                   image.bytes.begin() + first + count);
  std::string text;
  try {
    text = format_image(bytes, format, offset + first);
  } catch (const ImageError& e) {
    return refuse(e.what());
  }
  if (const Result<void> written =
          output.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
      !written)
    return refuse("cannot write " + output.shown() + ": " + written.error());
  if (!job.quiet) {
    std::FILE* to_stream = output.to_standard_output() ? stderr : stdout;
    print_verdict(to_stream, "", verdict(image, output, format, first, offset));
  }
  return kStatusGood;
}

}  // namespace eprom
