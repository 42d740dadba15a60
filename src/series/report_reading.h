// trigbench-series: what a series takes from one trigbench report.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trigbench::series {

struct RunResult {
  // "N trigonometric oper/sec on this computer".
  std::uint64_t rate = 0;
  // "Number of operations to perform: N", which counts passes of two
  // operations each.
  std::uint64_t operations_to_perform = 0;
  // The timed run's whole seconds, as the report's rate implies them.
  std::uint64_t seconds = 0;
};

// The result of a complete report (LF or CR LF line ends): one that has its
// operation count and its rate and ends with the closing advice. Nothing
// for anything else, a report cut short among them.
std::optional<RunResult> read_report(std::string_view text);

// The whole seconds a rate of `rate` for `operations_to_perform` passes was
// measured over: the rate is two operations per pass divided by them,
// rounded down, so they are that quotient rounded to the nearest. At least
// 1, as the program counts a run of 0 seconds. REQUIRES: rate > 0.
std::uint64_t timed_seconds(std::uint64_t rate,
                            std::uint64_t operations_to_perform);

}  // namespace trigbench::series
