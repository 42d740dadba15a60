// trigbench-series: the minimum, median and maximum of a series of runs,
// their spread, and whether it is more than whole seconds explain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report_reading.h"

namespace trigbench::series {

// The median of whole rates: a whole number, or one and a half. Exact for
// every 64-bit rate, so that the summary, its JSON and the chart show the
// same figure.
struct Median {
  std::uint64_t whole = 0;
  bool half = false;
  double value() const { return static_cast<double>(whole) + (half ? .5 : 0); }
  // "115900000", or "76500000.5".
  std::string text() const;
  // The whole number nearest, a half rounded up.
  std::uint64_t rounded() const { return whole + (half ? 1 : 0); }
};
bool operator<(const Median& a, const Median& b);
bool operator==(const Median& a, const Median& b);

// The median of `values`: the middle one, or the mean of the two middle
// ones for an even count. REQUIRES: !values.empty().
Median median(std::vector<std::uint64_t> values);

// The median of the values' distances from their median: a spread that a
// few runs far off (up to half of them) do not move. Exact, as the median
// is. REQUIRES: !values.empty().
Median median_absolute_deviation(const std::vector<std::uint64_t>& values);

// A series' statistics and its verdict: whether one true rate fits every
// run, and the pair of runs that decides it. It prints itself.
struct SeriesVerdict {
  std::uint64_t minimum = 0;
  Median median;
  std::uint64_t maximum = 0;
  Median median_absolute_deviation;
  // How far the fastest run's rate lies above the slowest's, in per cent of
  // the slowest.
  double spread_percent = 0;

  // The verdict, which takes two runs or more.
  bool has_verdict = false;
  // Whether one true rate fits every run: each run's timed run lasted
  // between a second less and a second more than its whole seconds say.
  bool within_precision = true;
  // The two runs that decide it (indices into the runs): of the pairs of a
  // faster and a slower run, the one whose spread is the largest part of
  // what their whole seconds explain. The fastest and the slowest run when
  // every timed run lasted as long; another pair can decide when a run of
  // more seconds, and so a narrower margin, lies between them. Of pairs
  // that tie, the one whose faster run came first, then whose slower run
  // came first: the earliest runs are named.
  std::size_t faster = 0;
  std::size_t slower = 0;
  // How far the faster run's rate lies above the slower's, in per cent.
  double pair_spread_percent = 0;
  // The spread that their whole seconds alone can explain; infinite when
  // the slower run's timed run lasted 1 s. The runs agree exactly when
  // pair_spread_percent is below it.
  double explained_percent = 0;
  // Whether the pair is other than a slowest and a fastest run, so that the
  // text names its runs.
  bool names_its_pair = false;

  // The lines a series prints after its runs: the minimum, median and
  // maximum, and with two runs or more the median absolute deviation, the
  // spread and the verdict, naming its pair where it is not the slowest and
  // the fastest run.
  std::string text() const;
};

// REQUIRES: !runs.empty() and every run's rate and seconds > 0.
SeriesVerdict summarise(const std::vector<RunResult>& runs);

// A run's processor time and the time it took. The benchmark keeps its one
// core busy from start to end: a run that had the processor for much less
// than its wall time shared the core with other work, or was throttled.
struct RunTimes {
  double user_seconds = 0;
  double system_seconds = 0;
  double wall_seconds = 0;
};

// The share of its wall time below which a run did not have its core.
inline constexpr double kLeastProcessorShare = 0.9;

// The runs, numbered from 1, whose processor time was less than
// kLeastProcessorShare of a wall time of a second or more (a shorter one
// says too little).
std::vector<int> runs_short_of_processor(const std::vector<RunTimes>& runs);

// What the verdict adds about the core the runs had: a line naming the runs
// short of processor time, and one on a CPU limit below one core (`cpu_max`
// as the table writes it); none where neither applies.
std::vector<std::string> core_sharing_lines(const std::vector<RunTimes>& runs,
                                            const std::string& cpu_max);

// A percentage to one decimal, "12.5 %"; "any spread" for an infinite one.
std::string percent_text(double percent);

// What a series prints after its runs: summarise(runs).text(), then
// core_sharing_lines. REQUIRES: as summarise, and one RunTimes per run.
std::string series_summary_text(const std::vector<RunResult>& runs,
                                const std::vector<RunTimes>& times,
                                const std::string& cpu_max);

}  // namespace trigbench::series
