// trigbench-series: the line that shows a person at a terminal where the
// series stands, redrawn in place about once a second while a run goes on.
#pragma once

#include <cstddef>
#include <string>

namespace trigbench::series {

enum class RunPhase { kStarting, kCalibrating, kTimed };

// The phase of a run, from the part of its report written so far.
RunPhase phase_of_report(const std::string& report_so_far);

// "run 2 of 5, timed run, 1:05 so far; the series ends in about 41 min, at
// 14:32". `seconds_left` < 0 and an empty `end_clock` leave out the end,
// which is not known before a run has ended.
std::string status_text(int run, int runs, RunPhase phase,
                        double seconds_so_far, double seconds_left,
                        const std::string& end_clock);

// What redraws the line in place of the one drawn before (`drawn_length`
// characters long) on a terminal `width` characters wide (0: unknown),
// shortened to fit on one row: a carriage return, the text, and spaces over
// what is left of the line before. Clearing is drawing "".
std::string redraw(const std::string& text, std::size_t drawn_length, int width,
                   std::size_t& new_length);

}  // namespace trigbench::series
