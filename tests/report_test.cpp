// Tests for the report's text: exact bytes, a flush at every line end, and
// silence on a failed stream.
#include "report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "expected_report.h"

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
}  // namespace

TEST(ReportTest, BannerAndGeneratedLine) {
  std::ostringstream out;
  write_banner(out);
  write_generated(out, 40000);
  write_generated(out, 38000);
  EXPECT_EQ(out.str(), std::string(kBanner) +
                           "Generated 40000 random numbers\n"
                           "Generated 38000 random numbers\n");
}

TEST(ReportTest, MeasurementLines) {
  std::ostringstream out;
  write_calibration_start(out);
  write_operation_count(out, 300000);
  write_operation_count(out, 4294967296u * 3);  // plain digits past 32 bits
  write_timed_run_start(out);
  write_rate(out, 3880645);
  write_closing_advice(out);
  EXPECT_EQ(out.str(),
            "Minor testing ...\n"
            "Number of operations to perform: 300000\n"
            "Number of operations to perform: 12884901888\n"
            "Testing 60 or more seconds ...\n"
            "3880645 trigonometric oper/sec on this computer\n"
            " *** Run this program several times to get an objective value! "
            "***\n");
}

TEST(ReportTest, ReferenceTableBetweenEmptyLines) {
  std::ostringstream out;
  write_reference_table(out);
  EXPECT_EQ(out.str(), kTable);
}

TEST(ReportTest, FlushesAtEveryLineEnd) {
  FlushRecorder recorder;
  std::ostream out(&recorder);
  write_banner(out);
  write_reference_table(out);
  write_rate(out, 1);
  ASSERT_FALSE(recorder.flushed.empty());
  // Every flush comes right after a line end, and every line end is flushed.
  std::size_t line_ends = 0;
  for (char c : recorder.str()) line_ends += c == '\n';
  EXPECT_EQ(recorder.flushed.size(), line_ends);
  for (const std::string& text : recorder.flushed) {
    EXPECT_EQ(text.back(), '\n');
  }
}

TEST(ReportTest, AFailedStreamStaysFailedAndSilent) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  write_banner(out);
  write_generated(out, 40000);
  write_reference_table(out);
  write_closing_advice(out);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.str(), "");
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
  EXPECT_EQ(out.str(), "Number of operations to perform: 1500000\n");
}
