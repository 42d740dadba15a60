/*
 * Builds the one-line status that shows where a series stands, and the characters that overwrite
 * the previous status on a terminal. phase_of_report reads the run's partial report to pick a
 * phase, and status_text joins that phase with the elapsed clock and, once it is known, the time
 * left. redraw then clips the text to the terminal width. The caller must keep the length that
 * redraw returns through new_length and pass it back as drawn_length on the next call.
 */
#include "status_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trigbench::series {
namespace {

// 0:07, 12:34 or 1:02:03.
std::string clock_text(double seconds) {
  // Negative times count as zero, and lround rounds a half away from zero, so 59.5 s shows as
  // 1:00; 3723 s shows as 1:02:03.
  const long whole = std::lround(std::max(seconds, 0.0));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600,
                  whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

// 40 s, 12 min, 3 h 05 min.
std::string duration_text(double seconds) {
  const long whole = std::lround(std::max(seconds, 0.0));
  char text[32];
  if (whole < 90) {
    std::snprintf(text, sizeof text, "%ld s", whole);
  } else if (whole < 90 * 60) {
    // Adding 30 s before dividing rounds to the nearest minute: 150 s gives 3 min. Below 90 s the
    // time stays in seconds, so 89 s reads "89 s".
    std::snprintf(text, sizeof text, "%ld min", (whole + 30) / 60);
  } else {
    const long minutes = (whole + 30) / 60;
    std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60,
                  minutes % 60);
  }
  return text;
}

}  // namespace

RunPhase phase_of_report(const std::string& report_so_far) {
  // The timed marker is checked first, so a report that holds both markers counts as timed.
  if (report_so_far.find("Testing 60 or more seconds") != std::string::npos)
    return RunPhase::kTimed;
  if (report_so_far.find("Minor testing") != std::string::npos)
    return RunPhase::kCalibrating;
  return RunPhase::kStarting;
}

std::string status_text(int run, int runs, RunPhase phase,
                        double seconds_so_far, double seconds_left,
                        const std::string& end_clock) {
  // Indexed by the enum's value, so this order must match RunPhase's.
  static const char* const kPhases[] = {"starting", "calibrating", "timed run"};
  std::string text = "run " + std::to_string(run) + " of " +
                     std::to_string(runs) + ", " +
                     kPhases[static_cast<int>(phase)] + ", " +
                     clock_text(seconds_so_far) + " so far";
  if (seconds_left >= 0) {
    text += "; the series ends in about " + duration_text(seconds_left);
    if (!end_clock.empty()) text += ", at " + end_clock;
  }
  return text;
}

std::string redraw(const std::string& text, std::size_t drawn_length, int width,
                   std::size_t& new_length) {
  // One column short of the width: a character in the last column leaves
  // some terminals at the start of the next row.
  new_length = text.size();
  // A width of 0 (unknown) or 1 leaves the text unclipped.
  if (width > 1 && new_length > static_cast<std::size_t>(width - 1))
    new_length = static_cast<std::size_t>(width - 1);
  std::string line = "\r" + text.substr(0, new_length);
  // For example, with 30 characters drawn and 20 now, 10 spaces blank the tail, and a second
  // return and the text leave the cursor just after the new text.
  if (drawn_length > new_length) {
    line.append(drawn_length - new_length, ' ');
    line += '\r' + text.substr(0, new_length);
  }
  return line;
}

}  // namespace trigbench::series
