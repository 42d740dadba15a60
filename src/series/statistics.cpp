// trigbench-series: statistics over a series' rates.
#include "statistics.h"

#include <algorithm>
#include <limits>

#include "machine_facts.h"

namespace trigbench::series {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double operations(const RunResult& run) {
  return 2.0 * static_cast<double>(run.operations_to_perform);
}

// Each reading of the clock is cut to a whole second, so a timed run
// measured as s seconds lasted more than s - 1 and less than s + 1; its true
// rate lies between these two.
double lowest_rate(const RunResult& run) {
  return operations(run) / static_cast<double>(run.seconds + 1);
}

double highest_rate(const RunResult& run) {
  return run.seconds > 1
             ? operations(run) / static_cast<double>(run.seconds - 1)
             : kInfinity;
}

}  // namespace

double median(std::vector<std::uint64_t> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return static_cast<double>(values[middle]);
  return (static_cast<double>(values[middle - 1]) +
          static_cast<double>(values[middle])) /
         2.0;
}

SeriesSummary summarise(const std::vector<RunResult>& runs) {
  const auto by_rate = [](const RunResult& a, const RunResult& b) {
    return a.rate < b.rate;
  };
  const RunResult& slowest =
      *std::min_element(runs.begin(), runs.end(), by_rate);
  const RunResult& fastest =
      *std::max_element(runs.begin(), runs.end(), by_rate);

  SeriesSummary summary;
  std::vector<std::uint64_t> rates;
  double greatest_lowest = 0;
  double least_highest = kInfinity;
  for (const RunResult& run : runs) {
    rates.push_back(run.rate);
    greatest_lowest = std::max(greatest_lowest, lowest_rate(run));
    least_highest = std::min(least_highest, highest_rate(run));
  }
  summary.minimum = slowest.rate;
  summary.maximum = fastest.rate;
  summary.median = median(rates);
  summary.spread_percent = 100.0 * (static_cast<double>(fastest.rate) /
                                        static_cast<double>(slowest.rate) -
                                    1.0);
  // The fastest run's rate may be s/(s+1) of its true one, the slowest's
  // s/(s-1): their product is the ratio whole seconds alone can produce.
  const auto fast_s = static_cast<double>(fastest.seconds);
  const auto slow_s = static_cast<double>(slowest.seconds);
  summary.explained_percent =
      slowest.seconds > 1
          ? 100.0 * ((fast_s + 1.0) / fast_s * slow_s / (slow_s - 1.0) - 1.0)
          : kInfinity;
  summary.within_precision = greatest_lowest < least_highest;
  return summary;
}

std::vector<int> runs_short_of_processor(const std::vector<RunTimes>& runs) {
  std::vector<int> short_runs;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunTimes& run = runs[i];
    if (run.wall_seconds >= 1.0 &&
        run.user_seconds + run.system_seconds <
            kLeastProcessorShare * run.wall_seconds) {
      short_runs.push_back(static_cast<int>(i + 1));
    }
  }
  return short_runs;
}

std::vector<std::string> core_sharing_lines(const std::vector<RunTimes>& runs,
                                            const std::string& cpu_max) {
  std::vector<std::string> lines;
  const std::vector<int> short_runs = runs_short_of_processor(runs);
  if (!short_runs.empty()) {
    const bool one = short_runs.size() == 1;
    std::string line = one ? "Run " : "Runs ";
    for (std::size_t i = 0; i < short_runs.size(); ++i) {
      line += (i == 0                       ? ""
               : i + 1 == short_runs.size() ? " and "
                                            : ", ") +
              std::to_string(short_runs[i]);
    }
    line += " had the processor for less than " +
            std::to_string(static_cast<int>(100 * kLeastProcessorShare)) +
            " % of " + (one ? "its" : "their") +
            " time (user_seconds and system_seconds against wall_seconds):"
            " other work shared the core, or a CPU limit throttled " +
            (one ? "it, and its rate is" : "them, and their rates are") +
            " low.";
    lines.push_back(line);
  }
  const std::optional<double> cores = cpu_limit_cores(cpu_max);
  if (cores && *cores < 1.0) {
    lines.push_back("A CPU limit of " + cpu_max +
                    " (cpu.max: microseconds per period) allows less than"
                    " one core: every run was throttled, and its rate is"
                    " low.");
  }
  return lines;
}

}  // namespace trigbench::series
