// Tests for the report's text: exact bytes, a flush at every line end, and
// silence on a failed stream.
#include "report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "expected_report.h"

namespace trigbench {
namespace {
// Records what has been written each time the stream is flushed.
class FlushRecorder : public std::stringbuf {
 public:
  std::vector<std::string> flushed;

 protected:
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

void write_reference_table(std::ostream& out) {
  for (std::uint64_t row = 0; row < kReferenceRowCount; ++row) {
    write_reference_row(out, row);
  }
}

// Every writer, each with the text it must write.
struct Writer {
  std::function<void(std::ostream&)> write;
  std::string text;
};

std::vector<Writer> every_writer() {
  return {
      {write_banner, kBanner},
      {[](std::ostream& out) { write_generated(out, 40000); },
       "Generated 40000 random numbers\n"},
      {[](std::ostream& out) { write_generated(out, 38000); },
       "Generated 38000 random numbers\n"},
      {write_calibration_start, "Minor testing ...\n"},
      {[](std::ostream& out) { write_operation_count(out, 300000); },
       "Number of operations to perform: 300000\n"},
      {[](std::ostream& out) { write_operation_count(out, 3 * 4294967296u); },
       "Number of operations to perform: 12884901888\n"},
      {write_timed_run_start, "Testing 60 or more seconds ...\n"},
      {write_empty_line, "\n"},
      {write_reference_table, kTableRows},
      {[](std::ostream& out) { write_rate(out, 3880645); },
       "3880645 trigonometric oper/sec on this computer\n"},
      // Past 32 bits, and the largest rate of all: plain digits, all 20.
      {[](std::ostream& out) { write_rate(out, 4443000000u); },
       "4443000000 trigonometric oper/sec on this computer\n"},
      {[](std::ostream& out) { write_rate(out, UINT64_MAX); },
       "18446744073709551615 trigonometric oper/sec on this computer\n"},
      {write_closing_advice, kAdvice},
      {[](std::ostream& out) { write_allocation_failure(out, 1000); },
       "trigbench: cannot allocate memory for 1000 sample values\n"},
  };
}
}  // namespace

TEST(ReportTest, EveryWriterWritesItsExactLinesAndFlushesEach) {
  for (const Writer& writer : every_writer()) {
    SCOPED_TRACE(writer.text);
    FlushRecorder recorder;
    std::ostream out(&recorder);
    writer.write(out);
    EXPECT_EQ(recorder.str(), writer.text);
    // Every flush comes right after a line end, and every line end is
    // flushed.
    std::vector<std::string> line_ends;
    for (std::size_t end = writer.text.find('\n'); end != std::string::npos;
         end = writer.text.find('\n', end + 1)) {
      line_ends.push_back(writer.text.substr(0, end + 1));
    }
    EXPECT_EQ(recorder.flushed, line_ends);
  }
}

TEST(ReportTest, AFailedStreamStaysFailedAndSilent) {
  for (const Writer& writer : every_writer()) {
    SCOPED_TRACE(writer.text);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    writer.write(out);
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(out.str(), "");
  }
}

TEST(ReportTest, DigitsIgnoreTheStreamsLocale) {
  // A stream imbued with digit grouping still gets plain digits.
  struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new Grouping));
  write_operation_count(out, 1500000);
  write_rate(out, 2000000);
  EXPECT_EQ(out.str(),
            "Number of operations to perform: 1500000\n"
            "2000000 trigonometric oper/sec on this computer\n");
}

}  // namespace trigbench
