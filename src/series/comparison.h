// trigbench-series --summary: how fast each machine is against a baseline
// machine, with the interval its runs support, and the regression gate.
// doc/COMPARING.md gives the method and why it is honest for a few runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_table.h"
#include "statistics.h"

namespace trigbench::series {

// A figure as it is printed, rounded to three significant digits (more for
// a whole part of four digits or more), and that text's value: the text,
// the JSON and the decisions all use the rounded figure.
struct Rounded {
  double value = 0;
  int decimals = 0;
  std::string text() const;
};

// How sure an interval is, as printed: per cent to one decimal, rounded
// down.
struct Confidence {
  double percent = 0;
  std::string number() const;  // "75.0"
  std::string text() const;    // "75.0 %"
};

// Where a machine's true median rate lies, by its runs: the order
// statistics that cover the median with the confidence given, each run
// widened by the second either way of its timed run's whole seconds.
struct MedianInterval {
  bool known = false;  // two runs or more
  std::uint64_t low = 0;
  std::optional<std::uint64_t> high;  // none: no upper bound (a 1 s run)
  Confidence confidence;
  // The order statistic used, counted from each end: 1 for the slowest and
  // the fastest run.
  std::size_t from_each_end = 0;
};

// REQUIRES: !rates.empty(); seconds, where as many as rates, the timed
// runs' whole seconds (0 unknown: that run's rate is taken as exact).
MedianInterval median_interval(const std::vector<std::uint64_t>& rates,
                               const std::vector<std::uint32_t>& seconds);

// The confidence that the range from the k-th slowest to the k-th fastest
// of n runs covers the true median: 1 - 2 P(Binomial(n, 1/2) < k).
double order_statistic_confidence(std::size_t n, std::size_t k);

// What the intervals say of a machine against the baseline.
enum class Standing { kBaseline, kFaster, kSlower, kCannotTell, kNoInterval };

// "baseline", "faster", "slower", "cannot_tell", "no_interval": the JSON's.
const char* standing_name(Standing standing);

struct Relative {
  Rounded ratio;  // the machine's median over the baseline's
  // The ratio's interval, from the two medians' intervals: the lowest over
  // the baseline's highest, the highest over the baseline's lowest; none
  // where either machine has one run, and no high where it is unbounded.
  bool has_interval = false;
  Rounded low;
  std::optional<Rounded> high;
  // That both medians' intervals hold: the product of their confidences,
  // as the two machines' runs are independent.
  Confidence confidence;
  Standing standing = Standing::kNoInterval;
};

struct Comparison {
  std::size_t baseline = 0;  // index into the machines
  bool baseline_given = false;
  std::vector<MedianInterval> intervals;  // one per machine
  std::vector<Relative> relative;         // one per machine
};

// The machine `name` stands for: the one whose whole row it is, or else the
// only one whose name (machine column, else host) it is. Nothing, with
// `error` set, for none or several.
std::optional<std::size_t> find_machine(
    const std::vector<MachineSummary>& machines, const std::string& name,
    const std::string& option, std::string& error);

// Every machine against the baseline: machines[baseline], or the fastest
// median (the first of equals). REQUIRES: every machine has a rate, and
// baseline < machines.size().
Comparison compare_with(const std::vector<MachineSummary>& machines,
                        std::optional<std::size_t> baseline);

// The same, with the baseline the machine that `baseline` names
// (find_machine); nothing, with `error` set, where it names none.
std::optional<Comparison> compare(const std::vector<MachineSummary>& machines,
                                  const std::optional<std::string>& baseline,
                                  std::string& error);

// A rate of one run (a reference machine's) against the baseline's median.
Rounded ratio_to(std::uint64_t rate, const Median& baseline);

// The regression gate's outcome for `relative`: failed only where the
// whole interval lies below `fraction` of the baseline.
struct GateOutcome {
  bool failed = false;
  std::string text;  // one line, saying what it decided and why
};
GateOutcome gate(const std::string& machine, const Relative& relative,
                 double fraction, const std::string& fraction_text);

}  // namespace trigbench::series
