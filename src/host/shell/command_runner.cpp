#include "host/shell/command_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "commands/board_layout.h"
#include "commands/jobs.h"
#include "commands/operator_keyboard.h"
#include "commands/verdict.h"
#include "common/part_numbers.h"
#include "host/files/image_files.h"
#include "host/ground/printable.h"
#include "host/ground/standard_streams.h"
#include "host/ground/stop_signals.h"
#include "host/ground/stream_names.h"
#include "host/shell/board_images.h"
#include "host/shell/fixture_prompts.h"
#include "host/shell/image_notes.h"
#include "host/shell/job_progress.h"
#include "host/shell/job_range.h"
#include "host/shell/job_streams.h"
#include "host/shell/part_series.h"
#include "host/shell/progress_bar.h"
#include "host/shell/progress_json.h"
#include "host/shell/read_catalogues.h"
#include "host/shell/record_steps.h"
#include "host/shell/serial_numbers.h"
#include "host/shell/verdict_output.h"
#include "host/shell/write_back_verdict.h"
#include "host/wiring/bindings.h"
#include "host/wiring/session.h"
#include "images/image_formats.h"
#include "platform/hex_text.h"
#include "record/record_json.h"

namespace eprom {

namespace {

// What a command is refused with before the card is touched: its message, status 2.
struct Refusal {
  std::string message;
};

// What sets one command of the card apart from the others.
struct CardJob {
  JobResult (*run)(JobContext&, const JobOptions&, const EpromType*, const std::optional<Image>&,
                   const std::optional<PartRange>&);
  bool reads_image = false;         // IMAGE is read before the job (program, verify, checksum)
  bool writes_image = false;        // what the part gave is written out (read)
  bool takes_mc68701 = false;       // the fixture (program)
  bool start_places_image = false;  // --start alone is a raw image's first address
};

std::string type_list() {
  std::string names;
  for (const EpromType& t : kEpromTypes) {
    if (!names.empty()) names += ' ';
    names += type_name(t);
  }
  return names;
}

// The part type the command names, if it names one.
const EpromType* checked_type(const JobOptions& job, const CardJob& kind) {
  if (!job.type) return nullptr;  // checksum without a layout
  const PartLookup part = look_up_part(*job.type);
  if (!part.candidates.empty()) {
    std::string names;
    for (const EpromType* t : part.candidates) {
      if (!names.empty()) names += " or ";
      names += type_name(*t);
    }
    throw Refusal{quoted(*job.type) + " is catalogued as " + names + ": name the type with -t"};
  }
  const EpromType* type = part.type;
  if (type == nullptr) {
    const std::string near = nearest_part_name(*job.type);
    throw Refusal{"unknown type " + quoted(*job.type) +
                  (near.empty() ? "" : " (did you mean " + near + "?)") +
                  "; the types: " + type_list() +
                  ", or a part number of the type screen's lists (eprom types lists them)"};
  }
  if (type->rom_size == kSizeMc68701 && !kind.takes_mc68701)
    throw Refusal{"the MC68701 is not read through the socket: only \"program\" takes it"};
  if (job.series() && !job.operands.empty() &&
      named_descriptor(job.operands.front(), StreamUse::kRead) == STDIN_FILENO)
    throw Refusal{
        "a series reads the operator's answers from standard input: the image cannot come "
        "from there"};
  if (type->rom_size == kSizeMc68701 && (job.series() || job.serial))
    throw Refusal{
        "a series is of parts in the socket: --count, --repeat and --serial are not for the "
        "MC68701"};
  if (type->rom_size == kSizeMc68701 && !isatty(STDIN_FILENO))
    throw Refusal{
        "program -t MC68701 waits for Enter at the fixture's instructions: "
        "standard input must be a terminal"};
  if (type->rom_size == kSizeMc68701 &&
      named_descriptor(job.operands.at(0), StreamUse::kRead) == STDIN_FILENO)
    throw Refusal{
        "program -t MC68701 takes Enter at the fixture's instructions from standard input: "
        "the image cannot come from it too"};
  return type;
}

// A raw image as long as a verify's range holds the range, as read writes it with the same
// range; any other (as long as the part, say) holds the part from address 0.
void place_raw_range(Image& image, PartRange range) {
  if (image.format != ImageFormat::kRaw || range.start == 0 || !image.whole_from_zero() ||
      image.cells() != range.count)
    return;
  Image placed(static_cast<uint32_t>(image.bytes.size()));
  std::copy_n(image.bytes.begin(), range.count, placed.bytes.begin() + range.start);
  placed.give(range.start, range.count);
  placed.source = std::move(image.source);
  placed.format = image.format;
  image = std::move(placed);
}

// The image a program, verify or checksum takes, read with the user's own rights, and the
// part's share of it where it is laid out for a board.
std::optional<Image> read_job_image(const JobOptions& job, const CardJob& kind,
                                    const EpromType* type, const std::optional<PartRange>& range,
                                    const BoardLayout& layout) {
  if (!kind.reads_image) return std::nullopt;
  const uint32_t part_size = type == nullptr ? kBufferBytes : type->size;
  ImageReadRules rules;
  rules.format = job.format;
  rules.capacity = board_capacity(layout, part_size);
  rules.part_name = type == nullptr ? "buffer" : type_name(*type);
  rules.offset = job.offset;
  // --start alone places a raw image; with --length or --end it names the range, and a raw
  // image is placed by its length (place_raw_range).
  rules.start = range ? 0 : job.start.value_or(0);
  rules.truncate = job.truncate;
  const std::string& name = job.operands.at(0);
  Image image;
  try {
    if (const auto fd = named_descriptor(name, StreamUse::kRead))
      image = read_image_from_descriptor(*fd, name == "-" ? "standard input" : name, rules);
    else
      image = read_image_file(name, rules);
  } catch (const ImageError& e) {
    throw Refusal{e.what()};
  }
  if (const Result<void> share = take_part_share(image, layout, part_size); !share)
    throw Refusal{share.error()};
  if (range && layout.plain()) place_raw_range(image, *range);
  return image;
}

BoardLayout checked_layout(const JobOptions& job) {
  Result<BoardLayout> layout = board_layout_of(job);
  if (!layout) throw Refusal{layout.error()};
  return layout.value();
}

// The format a read writes its file in; the output must take it, and the part's addresses fit
// the format, before the part is read.
ImageFormat checked_read_output(const JobOptions& job, const EpromType& type, PartRange cells,
                                ReadOutput& output) {
  if (job.into) return ImageFormat::kRaw;  // the board's image (BoardImageFile)
  // A HEX or S-record file holds the range at its addresses; a raw one holds its bytes.
  const ImageFormat format =
      format_to_write(job.format, job.operands.at(0), job.offset + cells.start, cells.count);
  const uint32_t offset = job.offset + (format == ImageFormat::kRaw ? 0 : cells.start);
  if (const std::string problem =
          writing_problem(format, offset, cells.count, "the " + type_name(type), job.offset);
      !problem.empty())
    throw Refusal{problem};
  if (const Result<void> opened = output.open(job.operands.at(0)); !opened)
    throw Refusal{opened.error()};
  if (output.to_terminal() && format == ImageFormat::kRaw)
    throw Refusal{"a raw image is not written to a terminal (" + output.shown() +
                  "): redirect it, or give --format ihex or srec"};
  return format;
}

// Until passed(), the run is one refused at its start: what the card's binding made for it
// (the simulated socket file) goes again.
class StartGuard {
 public:
  explicit StartGuard(Bindings& bindings) : bindings_(bindings) {}
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  ~StartGuard() {
    if (!passed_) bindings_.card().refused();
  }
  void passed() { passed_ = true; }

 private:
  Bindings& bindings_;
  bool passed_ = false;
};

// The serial field must lie in the part; the serial file is read (and locked) before the
// card is touched. With --offset the field's address is the image's, as the HEX file's are.
void open_serials(SerialNumbers& serials, const JobOptions& job, const EpromType& type) {
  SerialField field = *job.serial;
  const uint32_t offset = job.offset;
  if (field.address < offset)
    throw Refusal{"the serial field's address " + hex_number(field.address, 4) +
                  " lies below --offset " + hex_number(offset, 4) +
                  ": give it in the image's addresses, as the HEX or S-record file has them (" +
                  hex_number(offset + field.address, 4) + " for the part's " +
                  hex_number(field.address, 4) + ")"};
  field.address -= offset;
  if (field.address + field.length > type.size)
    throw Refusal{"the serial field " + hex_number(offset + field.address, 4) + "-" +
                  hex_number(offset + field.address + field.length - 1, 4) + " lies outside the " +
                  type_name(type) + " (" + hex_number(offset, 4) + "-" +
                  hex_number(offset + type.size - 1, 4) +
                  (offset != 0 ? " with --offset " + hex_number(offset, 4) : std::string()) + ")"};
  if (const std::string why = serials.open(field, job.serial_file); !why.empty())
    throw Refusal{why};
}

ProgramChoices program_choices(const JobOptions& job) {
  ProgramChoices choices;
  choices.standard_algorithm = job.standard_algorithm;
  choices.all = job.all;
  choices.verify = job.verify;
  return choices;
}

// The range a command names, refused before the card is touched when the part cannot hold it,
// or a verify's image has no data in it.
std::optional<PartRange> checked_range(const JobOptions& job, const CardJob& kind,
                                       const EpromType* type) {
  if (type == nullptr) return std::nullopt;
  std::string problem;
  std::optional<PartRange> range = job_range(job, *type, kind.start_places_image, problem);
  if (!problem.empty()) throw Refusal{problem};
  return range;
}

void refuse_empty_range(const Image& image, PartRange range) {
  for (uint32_t a = range.start; a < range.start + range.count && a < image.present.size(); ++a)
    if (image.present[a]) return;
  throw Refusal{image.source + " has no data in " + range_text(range.start, range.count)};
}

JobResult read_job(JobContext& ctx, const JobOptions& job, const EpromType* type,
                   const std::optional<Image>&, const std::optional<PartRange>& range) {
  if (job.reads > 1) return job_repeat_read(ctx, *type, job.reads, job.vote);
  return job_read(ctx, *type, range);
}

JobResult program_job(JobContext& ctx, const JobOptions& job, const EpromType* type,
                      const std::optional<Image>& image, const std::optional<PartRange>&) {
  return job_program(ctx, *type, *image, program_choices(job));
}

JobResult verify_job(JobContext& ctx, const JobOptions&, const EpromType* type,
                     const std::optional<Image>& image, const std::optional<PartRange>& range) {
  return job_verify(ctx, *type, *image, range);
}

JobResult blank_job(JobContext& ctx, const JobOptions&, const EpromType* type,
                    const std::optional<Image>&, const std::optional<PartRange>& range) {
  return job_blank(ctx, *type, range);
}

JobResult list_job(JobContext& ctx, const JobOptions&, const EpromType* type,
                   const std::optional<Image>&, const std::optional<PartRange>& range) {
  return job_list(ctx, *type, range);
}

JobResult checksum_job(JobContext& ctx, const JobOptions&, const EpromType*,
                       const std::optional<Image>& image, const std::optional<PartRange>&) {
  return job_checksum(ctx, *image);
}

// What the part gave goes into its places in the board's image; a write that fails fails the
// job.
void write_into_board(BoardImageFile& board, JobResult& result) {
  if (const Result<void> written = board.write(result.part); !written) {
    result.errors.push_back("the part was read, but " + board.shown() +
                            " could not be written: " + written.error());
    result.status = kStatusNotDone;
  } else {
    result.report.push_back(board.what_was_written());
  }
}

// What the part gave goes to the read's output; a write that fails fails the job.
Result<void> write_read_image(const JobOptions& job, ImageFormat format, uint32_t first,
                              ReadOutput& output, JobResult& result) {
  if (format == ImageFormat::kRaw) first = 0;
  Result<void> written;
  try {
    const std::string text = format_image(result.part, format, job.offset + first);
    written = output.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  } catch (const ImageError& e) {
    written = Failure{e.what()};
  }
  if (!written) {
    result.errors.push_back("the part was read, but " + output.shown() +
                            " could not be written: " + written.error());
    result.status = kStatusNotDone;
  }
  return written;
}

// read --dat: the verdict says what the part is in the catalogues, and so does the record of
// the read that gave it.
void look_up_part(const ReadCatalogues& catalogues, JobResult& result, JobRecorder& recorder) {
  std::vector<CatalogueMatch> matches;
  const std::string line = catalogues.look_up(result.part, matches);
  if (result.report.empty())
    result.report.push_back(line);
  else
    result.report.back() += "\n" + line;
  recorder.catalogue_matches(std::move(matches));
}

// A read's records wait for its output, so that they say whether it was written.
void write_and_record(const JobOptions& job, ImageFormat format, uint32_t first, ReadOutput& output,
                      JobResult& result, JobRecorder& recorder) {
  // A repeat read with unstable cells writes the vote (status 1) or nothing.
  const Result<void> written =
      result.status != kStatusNotDone && !result.part.empty()
          ? write_read_image(job, format, first, output, result)
          : Result<void>(Failure{"the job failed before the file was written"});
  const ImageNote note = written_image_note(result.part, format, job.operands[0], first, written);
  for (JobRecord& r : result.records) r.image = note;
  recorder.release(note);
}

// Where the verdicts go: standard output, unless the image or the listing goes there.
std::FILE* verdict_stream(const Options& options, const ReadOutput& output) {
  if (output.to_standard_output()) return stderr;
  if (options.printer && named_descriptor(*options.printer, StreamUse::kWrite) == STDOUT_FILENO)
    return stderr;
  return stdout;
}

// A line of the records; a write that fails on standard output keeps its reason.
void put_line(std::FILE* to, const std::string& line) {
  if (std::fprintf(to, "%s\n", line.c_str()) < 0 && to == stdout) standard_output_failed();
}

void tell_result(const JobOptions& job, const JobResult& result, std::FILE* to,
                 const std::vector<std::string>& write_back_failures = {}) {
  if (job.json && !result.json.empty()) {
    for (const std::string& line : result.json) put_line(to, line);
  } else if (job.json) {
    for (const JobRecord& r : result.records) put_line(to, record_json(r));
  }
  // The records say what the card did; a reader of the JSON lines must also learn that the
  // part's new contents were lost with the socket file.
  if (job.json) {
    for (const std::string& failure : write_back_failures)
      put_line(to, write_back_failure_json(failure));
  } else if (!job.quiet) {
    for (const std::string& verdict : result.report) print_verdict(to, "", verdict);
  }
  // The verdicts before what failed, where both go to one place.
  if (to == stdout)
    flush_standard_output();
  else
    std::fflush(to);
  for (const std::string& verdict : result.errors) print_verdict(stderr, "eprom: ", verdict);
}

// How the command's progress is shown: by default a bar, where standard error is a terminal
// and nothing asks for quiet or for the records alone.
std::unique_ptr<ProgressView> progress_view(const JobOptions& job) {
  switch (job.progress) {
    case ProgressKind::kNone: return nullptr;
    case ProgressKind::kJson: return std::make_unique<ProgressJson>(stderr);
    case ProgressKind::kBar: break;
  }
  if (job.quiet || job.json || !isatty(STDERR_FILENO)) return nullptr;
  return std::make_unique<ProgressBar>(stderr);
}

bool drives_card(const Options& options) {
  return options.command != nullptr && options.command->drives_card;
}

// What the check found before the card is touched: the part and the board's layout, the range,
// the image read, and the outputs, serials and catalogues opened.
struct CheckedJob {
  const EpromType* type = nullptr;
  BoardLayout layout;
  std::optional<PartRange> range;
  std::optional<Image> image;
  PartRange read_cells{0, 0};
  ImageFormat written_format = ImageFormat::kRaw;
  ReadOutput read_output;
  BoardImageFile board;
  SerialNumbers serials;
  ReadCatalogues catalogues;
};

// Check, from the command line alone: the part's type and the board's layout; gives the
// options the card is bound with.
Options checked_options(const Options& given, const CardJob& kind, CheckedJob& checked) {
  const JobOptions& job = given.job;
  checked.type = checked_type(job, kind);
  Options options = given;
  // Without --chip the simulated socket holds a part of the type the command names.
  if (drives_card(given) && !options.chip_given && checked.type->rom_size != kSizeMc68701)
    options.chip = type_name(*checked.type);
  checked.layout = checked_layout(job);
  // A series' first part is in the socket as it starts; the others are asked for.
  if (job.series() && options.socket) options.socket = part_socket_name(*given.socket, 1);
  return options;
}

// Check, with the user's own rights once the card is bound: the range, the image, what the job
// writes, the serials and the catalogues.
void check_files(const JobOptions& job, const CardJob& kind, CheckedJob& c) {
  c.range = checked_range(job, kind, c.type);
  if (c.range && (job.reads > 1 || job.into))
    throw Refusal{"--reads and --into take the whole part: no --length or --end"};
  c.image = read_job_image(job, kind, c.type, c.range, c.layout);
  if (c.image && c.range) refuse_empty_range(*c.image, *c.range);
  c.read_cells = c.range.value_or(PartRange{0, c.type != nullptr ? c.type->size : 0});
  if (kind.writes_image)
    c.written_format = checked_read_output(job, *c.type, c.read_cells, c.read_output);
  if (kind.writes_image && job.into)
    if (const Result<void> opened = c.board.open(job, c.layout, c.type->size); !opened)
      throw Refusal{opened.error()};
  if (job.serial) open_serials(c.serials, job, *c.type);
  if (kind.writes_image && job.dats)
    if (const std::string problem = c.catalogues.open(*job.dats); !problem.empty())
      throw Refusal{problem};
}

bool takes_fixture(const CheckedJob& c) {
  return c.type != nullptr && c.type->rom_size == kSizeMc68701;
}

// The session's program, with the record started as the job's image and layout say.
Program& recorded_program(Session& session, Bindings& bindings, const JobOptions& job,
                          const CardJob& kind, const CheckedJob& c) {
  session.start_record(/*operations_told=*/false);
  if (c.image) bindings.recorder().run_image(read_image_note(*c.image, job.operands.at(0)));
  if (kind.writes_image) bindings.recorder().hold();
  bindings.recorder().set_layout(layout_name(c.layout));
  return session.program();
}

// Bind: the PC the job runs on, as the menu's, with the operator's answers, the record's steps
// and the progress.
class JobBench {
 public:
  JobBench(Bindings& bindings, const JobOptions& job, const CardJob& kind, const CheckedJob& c)
      : session_(bindings, answers_, Session::Keys::kCommand),
        prog_(recorded_program(session_, bindings, job, kind, c)),
        steps_(bindings),
        view_(progress_view(job)),
        progress_(prog_, view_.get()),
        fixture_(session_.pc().video) {
    // The fixture's instructions are read off the screen; no other command's screen is
    // looked at.
    session_.pc().screen_seen = takes_fixture(c);
    session_.add_wait_observer(progress_);
    if (takes_fixture(c)) answers_.set_operator([this] { return fixture_(); });
  }
  JobBench(const JobBench&) = delete;
  JobBench& operator=(const JobBench&) = delete;

  JobContext context() { return {prog_, steps_, &progress_}; }
  JobProgress& progress() { return progress_; }

 private:
  OperatorKeyboard answers_;
  Session session_;
  Program& prog_;
  RecordSteps steps_;
  std::unique_ptr<ProgressView> view_;
  JobProgress progress_;
  FixturePrompts fixture_;
};

// Run: the job, or the series of parts; a signal is told with how far the job got.
JobResult run_checked_job(JobBench& bench, Bindings& bindings, const Options& options,
                          const Options& given, const CardJob& kind, CheckedJob& c) {
  const JobOptions& job = given.job;
  JobContext ctx = bench.context();
  std::vector<std::string> stop_notes;  // what a series stopped by a signal spent
  try {
    if (!job.series() && !job.serial) return kind.run(ctx, job, c.type, c.image, c.range);
    Options with_pattern = options;  // the socket of each part from the name as given
    with_pattern.socket = given.socket;
    SeriesJob series{with_pattern,
                     *c.type,
                     *c.image,
                     program_choices(job),
                     [&job](const JobResult& part) { tell_result(job, part, stdout); },
                     [&bindings](const std::string& line) {
                       const std::string named =
                           with_invocation(line, bindings.recorder().invocation());
                       std::printf("%s\n", named.c_str());
                     }};
    series.serials = job.serial ? &c.serials : nullptr;
    series.stop_notes = &stop_notes;
    return run_series(ctx, bindings, series);
  } catch (const Interrupted& i) {
    // The card bindings put the card idle as the exception leaves the command.
    bench.progress().stopped();
    const std::string how_far = bench.progress().how_far();
    const std::string broken_off = "broken off by signal " + std::to_string(i.signal) + " (" +
                                   strsignal(i.signal) + ")" +
                                   (how_far.empty() ? "" : " " + how_far);
    // The operation under way goes into the log and the maps as far as it got.
    bindings.recorder().broken_off(broken_off);
    print_verdict(stderr, "eprom: ", job.command + " " + broken_off + "; the card is left idle");
    for (const std::string& note : stop_notes) print_verdict(stderr, "eprom: ", note);
    throw;
  }
}

// Report: the socket written back, what the job read written out, the verdicts, and what
// failed late; gives the exit status.
int report_job(Bindings& bindings, const Options& options, const CardJob& kind, CheckedJob& c,
               JobResult& result) {
  const JobOptions& job = options.job;
  bindings.printer().key_wait();  // the listing is one finished job
  // The socket file is written at every idle of the card: one that failed is lost work.
  bindings.card().sync_now();
  const std::vector<std::string> write_back_failures = bindings.card().take_write_back_failures();
  if (!write_back_failures.empty()) {
    mark_not_saved(result.report);
    result.errors.insert(result.errors.end(), write_back_failures.begin(),
                         write_back_failures.end());
    if (result.status == kStatusGood) result.status = kStatusNotDone;
  }
  if (!c.catalogues.empty() && result.status != kStatusNotDone && !result.part.empty())
    look_up_part(c.catalogues, result, bindings.recorder());
  if (kind.writes_image && job.into) {
    // A repeat read with unstable cells writes the vote (status 1) or nothing.
    if (result.status != kStatusNotDone && !result.part.empty()) write_into_board(c.board, result);
    bindings.recorder().release(std::nullopt);
  } else if (kind.writes_image) {
    write_and_record(job, c.written_format, c.read_cells.start, c.read_output, result,
                     bindings.recorder());
  }
  tell_result(job, result, verdict_stream(options, c.read_output), write_back_failures);
  // Without --socket the simulated part lasts as long as the command: the next one finds an
  // erased part, which a verify after a program would take for a failure.
  if (drives_card(options) && options.card == CardKind::kSim && !options.socket && !job.quiet &&
      !takes_fixture(c))
    print_verdict(stderr,
                  "eprom: ", "note: the simulated part is not kept; --socket FILE keeps it");
  for (const std::string& line : bindings.take_late_failures()) {
    if (result.status == kStatusGood) result.status = kStatusPartFailed;
    // A printer command's end that belongs to the listing is in the listing's verdict already.
    const auto in_verdict = [&line](const std::string& e) {
      return e.find(line) != std::string::npos;
    };
    if (std::none_of(result.errors.begin(), result.errors.end(), in_verdict)) tell_error(line);
  }
  // A record or trace that lost lines is an output that could not be written.
  for (const std::string& line : bindings.close_outputs()) {
    tell_error(line);
    if (result.status == kStatusGood) result.status = kStatusNotDone;
  }
  return result.status;  // standard output is flushed, and checked, as the program ends
}

// Check, bind, run, report.
int run_checked_command(const Options& given, const CardJob& kind) {
  CheckedJob checked;
  const Options options = checked_options(given, kind, checked);
  // The card first, and with it root goes; nothing reaches its ports until the job runs, so
  // what is refused below is refused before the card is touched.
  Bindings bindings(options, drives_card(given) ? CardUse::kDriven : CardUse::kUnused);
  StartGuard start(bindings);
  bindings.card().defer_sync();
  check_files(given.job, kind, checked);
  bindings.open_outputs();
  start.passed();
  JobBench bench(bindings, given.job, kind, checked);
  JobResult result = run_checked_job(bench, bindings, options, given, kind, checked);
  return report_job(bindings, options, kind, checked, result);
}

int run_card_job(const Options& options, const CardJob& kind) {
  try {
    return run_checked_command(options, kind);
  } catch (const Refusal& refusal) {
    StopSignals::check();  // a signal that broke off opening a FIFO ends the run as any signal does
    tell_error(refusal.message);
    return kStatusNotDone;
  }
}

}  // namespace

int run_read(const Options& options) {
  return run_card_job(options, {.run = read_job, .writes_image = true});
}

int run_program_command(const Options& options) {
  return run_card_job(
      options,
      {.run = program_job, .reads_image = true, .takes_mc68701 = true, .start_places_image = true});
}

int run_verify(const Options& options) {
  return run_card_job(options,
                      {.run = verify_job, .reads_image = true, .start_places_image = true});
}

int run_blank(const Options& options) { return run_card_job(options, {.run = blank_job}); }

int run_list(const Options& options) { return run_card_job(options, {.run = list_job}); }

int run_checksum(const Options& options) {
  return run_card_job(options, {.run = checksum_job, .reads_image = true});
}

}  // namespace eprom
