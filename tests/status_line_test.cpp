// trigbench-series' status line: the phase read from a report as it grows,
// the text, and how it is redrawn in place.
#include "status_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "report.h"

namespace trigbench::series {
namespace {

TEST(StatusLine, PhaseFromTheReportSoFar) {
  std::ostringstream out;
  write_banner(out);
  write_generated(out, 40000);
  EXPECT_EQ(phase_of_report(out.str()), RunPhase::kStarting);
  write_calibration_start(out);
  EXPECT_EQ(phase_of_report(out.str()), RunPhase::kCalibrating);
  write_operation_count(out, 1000);
  EXPECT_EQ(phase_of_report(out.str()), RunPhase::kCalibrating);
  write_timed_run_start(out);
  EXPECT_EQ(phase_of_report(out.str()), RunPhase::kTimed);
}

TEST(StatusLine, Text) {
  struct Case {
    int run;
    RunPhase phase;
    double so_far;
    double left;
    const char* clock;
    const char* text;
  };
  const Case cases[] = {
      {1, RunPhase::kStarting, 0.2, -1, "",
       "run 1 of 3, starting, 0:00 so far"},
      {1, RunPhase::kCalibrating, 65.4, -1, "",
       "run 1 of 3, calibrating, 1:05 so far"},
      {2, RunPhase::kTimed, 3725, 45, "01:23",
       "run 2 of 3, timed run, 1:02:05 so far; the series ends in about 45 s,"
       " at 01:23"},
      {3, RunPhase::kTimed, 30, 2460, "02:00",
       "run 3 of 3, timed run, 0:30 so far; the series ends in about 41 min,"
       " at 02:00"},
      {2, RunPhase::kTimed, 30, 7500, "03:00",
       "run 2 of 3, timed run, 0:30 so far; the series ends in about"
       " 2 h 05 min, at 03:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_text(c.run, 3, c.phase, c.so_far, c.left, c.clock),
              c.text);
  }
}

TEST(StatusLine, RedrawsInPlaceWithinOneRow) {
  std::size_t length = 0;
  // The first line, then a shorter one over it, then cleared.
  EXPECT_EQ(redraw("run 1 of 3", 0, 80, length), "\rrun 1 of 3");
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(redraw("run 2", length, 80, length), "\rrun 2     \rrun 2");
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(redraw("", length, 80, length), "\r     \r");
  EXPECT_EQ(length, 0u);
  // Never to the last column, which would start a new row; and whole where
  // the width is not known.
  EXPECT_EQ(redraw("run 1 of 3", 0, 6, length), "\rrun 1");
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(redraw("run 1 of 3", 0, 0, length), "\rrun 1 of 3");
}

}  // namespace
}  // namespace trigbench::series
