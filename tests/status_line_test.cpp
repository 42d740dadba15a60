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

TEST(StatusLine, TimesAsAPersonReadsThem) {
  // The time so far, to the nearest second, minutes and hours from a
  // minute and an hour on.
  struct SoFar {
    double seconds;
    const char* shown;
  };
  for (const SoFar& c :
       {SoFar{0, "0:00"}, SoFar{-3, "0:00"}, SoFar{59.4, "0:59"},
        SoFar{59.6, "1:00"}, SoFar{3599.4, "59:59"}, SoFar{3599.6, "1:00:00"},
        SoFar{36061, "10:01:01"}}) {
    EXPECT_EQ(status_text(1, 2, RunPhase::kTimed, c.seconds, -1, ""),
              std::string("run 1 of 2, timed run, ") + c.shown + " so far")
        << c.seconds;
  }
  // The time left: seconds below a minute and a half, whole minutes below
  // an hour and a half, then hours and minutes, each to the nearest.
  struct Left {
    double seconds;
    const char* shown;
  };
  for (const Left& c :
       {Left{0, "0 s"}, Left{89.4, "89 s"}, Left{89.6, "2 min"},
        Left{149, "2 min"}, Left{150, "3 min"}, Left{5369, "89 min"},
        Left{5399, "90 min"}, Left{5400, "1 h 30 min"},
        Left{7170, "2 h 00 min"}, Left{90000, "25 h 00 min"}}) {
    EXPECT_EQ(status_text(2, 2, RunPhase::kCalibrating, 1, c.seconds, ""),
              std::string("run 2 of 2, calibrating, 0:01 so far; the series "
                          "ends in about ") +
                  c.shown)
        << c.seconds;
  }
}

// The row of a terminal `width` columns wide (0: wide enough for all) after
// `output`, and whether anything was written to its last column, which
// leaves some terminals on the next row.
struct Row {
  std::string shown;
  bool last_column_written = false;
};

void write_to(Row& row, const std::string& output, int width) {
  std::size_t column = 0;
  for (const char c : output) {
    ASSERT_NE(c, '\n') << "a new line in the status line";
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (width > 0 && column + 1 >= static_cast<std::size_t>(width))
      row.last_column_written = true;
    if (row.shown.size() <= column) row.shown.resize(column + 1, ' ');
    row.shown[column++] = c;
  }
}

std::string trailing_spaces_removed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(StatusLine, TheTerminalShowsEachTextAloneOnOneRow) {
  // Among them, widths of "run 3 of 3" and one more.
  for (const int width : {0, 100, 40, 12, 11, 10, 2}) {
    Row row;
    std::size_t drawn = 0;
    for (const std::string text :
         {"run 1 of 3, starting, 0:00 so far",
          "run 1 of 3, calibrating, 0:01 so far",
          "run 2 of 3, timed run, 10:01 so far; the series ends in about 41 "
          "min, at 14:32",
          "run 3 of 3, starting, 0:00 so far", "", "run 3 of 3", ""}) {
      write_to(row, redraw(text, drawn, width, drawn), width);
      const std::size_t fits =
          width > 1 ? static_cast<std::size_t>(width - 1) : text.size();
      EXPECT_EQ(trailing_spaces_removed(row.shown),
                trailing_spaces_removed(text.substr(0, fits)))
          << "width " << width << ", after \"" << text << '"';
      EXPECT_EQ(drawn, std::min(text.size(), fits)) << text;
      EXPECT_FALSE(row.last_column_written) << "width " << width;
    }
  }
}

}  // namespace
}  // namespace trigbench::series
