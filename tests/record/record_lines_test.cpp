/*
 * Writes part, series, write-back, serial draw and progress records as JSON lines and reads them
 * back, expecting equal values. Two builder functions give a complete part and a complete series,
 * and the tests change copies of them to cover absent, null and odd members. Other tests fix the
 * order of the keys, read literal lines that lack newer members, and feed in faulty lines to see
 * that the error names the member at fault. The tests share no state and can run in any order.
 */
#include "record/record_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/record_json.h"

namespace eprom {
namespace {

using Json = nlohmann::json;

// The kind of line cannot be deduced from the text, so callers name it. Conversion happens in get,
// after parsing, so a line can be valid JSON and still be refused.
template <typename Line>
Line read_back(const std::string& text) {
  return Json::parse(text).get<Line>();
}

PartLine good_part() {
  PartLine p;
  p.sequence = 7;
  p.part = 3;
  p.type = "27256";
  p.started = "2026-12-22T18:40:00.123Z";
  p.ended = "2026-12-22T18:40:09.456Z";
  p.outcome = "good";
  p.seconds = 9.333001;
  // Two members tell three cases apart: given with a number, given without one, which is written
  // as null, and not given, as when a line has no serial member.
  p.serial_given = true;
  p.serial = 1002;
  p.serial_outcome = "carried";
  return p;
}

SeriesLine stopped_series() {
  SeriesLine s;
  s.sequence = 12;
  s.type = "2764";
  s.outcome = "failed";
  // The parts are the sum of the three outcomes below: 2 good, 1 refused and 1 failed.
  s.parts = 4;
  s.good = 2;
  s.refused = 1;
  s.failed = 1;
  s.seconds_per_part = 4.25;
  s.asked = 5;
  s.next_serial = 1004;
  s.spent_serials = {1001, 1003};
  s.stopped = true;
  return s;
}

TEST(RecordLines, EachKindReadsBackAsWritten) {
  PartLine refused = good_part();
  refused.outcome = "refused";
  refused.serial = std::nullopt;
  refused.serial_outcome = "none";
  refused.reason = "27256 at 0x0010 needs erasing; nothing pulsed \xff";  // not UTF-8 at the end
  refused.needs_erasing = 37;
  PartLine no_serials = good_part();
  no_serials.serial_given = false;
  no_serials.serial = std::nullopt;
  no_serials.serial_outcome.clear();
  SeriesLine open_ended = stopped_series();
  open_ended.asked = std::nullopt;
  open_ended.next_serial = std::nullopt;
  open_ended.spent_serials.clear();
  open_ended.stopped = false;

  for (const PartLine& p : {good_part(), refused, no_serials}) {
    SCOPED_TRACE(record_line(p));
    PartLine expected = p;
    // The line therefore does not return the same bytes: the lone 0xFF comes back as the two bytes
    // of U+00FF. The other two parts pass through unchanged.
    expected.reason = utf8_text(p.reason);  // a byte that is not UTF-8 comes back as Latin-1
    EXPECT_EQ(read_back<PartLine>(record_line(p)), expected);
  }
  for (const SeriesLine& s : {stopped_series(), open_ended}) {
    SCOPED_TRACE(record_line(s));
    EXPECT_EQ(read_back<SeriesLine>(record_line(s)), s);
  }
  const WriteBackLine lost{"cannot write part.bin: No space left on device"};
  EXPECT_EQ(read_back<WriteBackLine>(record_line(lost)), lost);
  // 2^64 - 2 fits neither a signed 64-bit integer nor, exactly, a double, so it comes back equal
  // only if it is written and read as an unsigned integer.
  const SerialDrawLine drawn{18446744073709551614ull, "bench-2", "r-77", 4,
                             "2026-12-22T18:40:00.000Z"};
  EXPECT_EQ(read_back<SerialDrawLine>(record_line(drawn)), drawn);
  // The second line has zeros and an absent value, which must come back as absent and not as 0.
  for (const ProgressLine& p :
       {ProgressLine{"programming", 4660, 36864, 73728, 0.42, 31.5, "running"},
        ProgressLine{"read", 0, 0, 8192, 0, std::nullopt, "stopped"}}) {
    SCOPED_TRACE(record_line(p));
    EXPECT_EQ(read_back<ProgressLine>(record_line(p)), p);
  }
}

// Readers of the log (and scripts that grep it) find the keys in this order.
TEST(RecordLines, KeysStandInTheirOrderWhoAskedFirst) {
  Invocation by;
  by.run = "r-1";
  by.station = "bench-1";
  by.command = "program";
  by.arguments = {"program", "--serial", "0x1FF0:2:1000"};
  PartLine p = good_part();
  p.reason = "why";
  // Parsed as RecordJson because plain nlohmann::json sorts its keys, which would hide the order
  // under test.
  const RecordJson line = RecordJson::parse(record_line(p, by));
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"run", "station", "from", "command", "arguments",
                                            "sequence", "part", "operation", "type", "started",
                                            "ended", "outcome", "seconds", "serial",
                                            "serial_outcome", "reason", "diagnoses"}));
  // Matching the text itself also fixes that the two members are neighbours and that no spaces
  // stand between them.
  EXPECT_NE(
      record_line(stopped_series()).find("\"next_serial\":1004,\"spent_serials\":[1001,1003]"),
      std::string::npos);
  PartLine spent = good_part();
  spent.serial = std::nullopt;
  spent.serial_outcome = "none";
  EXPECT_NE(record_line(spent).find("\"serial\":null,\"serial_outcome\":\"none\""),
            std::string::npos);
}

// Lines as earlier programs wrote them: seconds to six places, no serial's outcome, no spent
// serials, who asked put first.
TEST(RecordLines, OlderLinesStillRead) {
  const PartLine part = read_back<PartLine>(
      R"({"run":"r","from":"command","command":"program","arguments":[],"sequence":4,"part":2,)"
      R"("operation":"part","type":"2764","started":"2026-01-01T00:00:00.000Z",)"
      R"("ended":"2026-01-01T00:00:01.000Z","outcome":"failed","seconds":1.250000,"serial":17,)"
      R"("reason":"part 2: gave up at 0x0200","diagnoses":[]})");
  EXPECT_EQ(part.part, 2u);
  EXPECT_EQ(part.outcome, "failed");
  EXPECT_EQ(part.seconds, 1.25);
  EXPECT_TRUE(part.serial_given);
  EXPECT_EQ(part.serial, 17u);
  // A member the older line lacks reads as empty and is no fault.
  EXPECT_EQ(part.serial_outcome, "");
  EXPECT_EQ(part.reason, "part 2: gave up at 0x0200");

  // Type, times and seconds may be missing too. The number of cells that need erasing is taken
  // from the diagnosis of that kind.
  const PartLine refused =
      read_back<PartLine>(R"({"sequence":9,"part":1,"operation":"part","outcome":"refused",)"
                          R"("diagnoses":[{"kind":"needs-erasing","count":12}]})");
  EXPECT_EQ(refused.needs_erasing, 12u);
  EXPECT_FALSE(refused.serial_given);

  const SeriesLine series = read_back<SeriesLine>(
      R"({"sequence":5,"operation":"series","type":"2764","outcome":"good","parts":1,"good":1,)"
      R"("refused":0,"failed":0,"seconds_per_part":0.000000,"next_serial":18,"stopped":false})");
  EXPECT_EQ(series.next_serial, 18u);
  EXPECT_TRUE(series.spent_serials.empty());
  EXPECT_EQ(series.asked, std::nullopt);
}

TEST(RecordLines, AWrongMemberIsNamed) {
  struct Case {
    const char* line;
    const char* says;
  };
  // The lines are valid JSON with one thing wrong in each, and the text beside it need only be
  // part of the message. A sequence of -1 must be refused, not wrapped round to 4294967295.
  for (const Case& c : {
           Case{R"([1,2])", "not a JSON object"},
           Case{R"({"sequence":1,"part":1,"operation":"series","outcome":"good"})",
                "not a line of the kind \"part\""},
           Case{R"({"sequence":1,"part":1,"operation":"part","outcome":"fine"})",
                "a part's \"outcome\" is not good, refused or failed"},
           Case{R"({"sequence":1,"operation":"part","outcome":"good"})", "no \"part\""},
           Case{R"({"sequence":-1,"part":1,"operation":"part","outcome":"good"})",
                "\"sequence\" is not a count from 0 to 4294967295"},
           Case{R"({"sequence":1,"part":1,"operation":"part","outcome":"good","serial":"7"})",
                "\"serial\" is not a count"},
           Case{R"({"sequence":1,"part":1,"operation":"part","outcome":"good","type":7})",
                "\"type\" is not a string"},
           Case{R"({"sequence":1,"part":1,"operation":"part","outcome":"good","diagnoses":{}})",
                "\"diagnoses\" is not a list"},
       }) {
    SCOPED_TRACE(c.line);
    try {
      (void)read_back<PartLine>(c.line);
      // Without this a faulty line that was read quietly would pass. An exception of another type
      // is not caught here and fails the test.
      ADD_FAILURE() << "read without a fault";
    } catch (const RecordLineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Kinds are not converted: "2" is no number in a list of serials, and 1 is no true or false.
  // Both must raise RecordLineError and not the JSON library's own exception.
  EXPECT_THROW(
      (void)read_back<SeriesLine>(R"({"sequence":1,"operation":"series","spent_serials":[1,"2"]})"),
      RecordLineError);
  EXPECT_THROW((void)read_back<SeriesLine>(R"({"sequence":1,"operation":"series","stopped":1})"),
               RecordLineError);
}

}  // namespace
}  // namespace eprom
