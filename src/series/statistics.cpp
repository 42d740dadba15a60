// trigbench-series: statistics over a series' rates.
#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "machine_facts.h"

namespace trigbench::series {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each reading of the clock is cut to a whole second, so a timed run
// measured as s seconds lasted more than s - 1 and less than s + 1: a rate
// r measured over it may be (s + 1) / s times its true rate, or as little
// as (s - 1) / s of it. Between a faster run f and a slower run w, whole
// seconds alone explain a ratio of rates up to the product of the two
// extremes; a larger one means no true rate fits both.
double explained_ratio(const RunResult& faster, const RunResult& slower) {
  if (slower.seconds <= 1) return kInfinity;
  const auto fast_s = static_cast<double>(faster.seconds);
  const auto slow_s = static_cast<double>(slower.seconds);
  return (fast_s + 1.0) / fast_s * slow_s / (slow_s - 1.0);
}

double ratio(const RunResult& faster, const RunResult& slower) {
  return static_cast<double>(faster.rate) / static_cast<double>(slower.rate);
}

}  // namespace

std::string Median::text() const {
  return std::to_string(whole) + (half ? ".5" : "");
}

bool operator<(const Median& a, const Median& b) {
  return a.whole != b.whole ? a.whole < b.whole : a.half < b.half;
}

bool operator==(const Median& a, const Median& b) {
  return a.whole == b.whole && a.half == b.half;
}

Median median(std::vector<std::uint64_t> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return {values[middle], false};
  const std::uint64_t a = values[middle - 1], b = values[middle];
  // (a + b) / 2 without overflow.
  return {a / 2 + b / 2 + (a % 2 + b % 2) / 2, (a % 2 + b % 2) == 1};
}

Median median_absolute_deviation(const std::vector<std::uint64_t>& values) {
  const Median middle = median(values);
  // From a median with a half every distance has a half too: the median of
  // the distances' whole parts, and that half.
  std::vector<std::uint64_t> wholes;
  for (const std::uint64_t value : values) {
    wholes.push_back(value > middle.whole
                         ? value - middle.whole - (middle.half ? 1 : 0)
                         : middle.whole - value);
  }
  Median deviation = median(wholes);
  if (middle.half) {
    deviation.whole += deviation.half ? 1 : 0;
    deviation.half = !deviation.half;
  }
  return deviation;
}

SeriesVerdict summarise(const std::vector<RunResult>& runs) {
  SeriesVerdict summary;
  std::vector<std::uint64_t> rates;
  for (const RunResult& run : runs) rates.push_back(run.rate);
  const auto [slowest, fastest] =
      std::minmax_element(rates.begin(), rates.end());
  summary.minimum = *slowest;
  summary.maximum = *fastest;
  summary.median = median(rates);
  summary.median_absolute_deviation = median_absolute_deviation(rates);
  summary.spread_percent =
      100.0 *
      (static_cast<double>(*fastest) / static_cast<double>(*slowest) - 1.0);
  summary.has_verdict = runs.size() > 1;
  if (!summary.has_verdict) return summary;

  // One true rate fits every run exactly when it fits every pair of them,
  // as each run allows an interval of rates: the pair furthest past what
  // its whole seconds explain decides, and its figures are the ones shown.
  // Only a pair strictly further past replaces one found before, so of
  // pairs that tie the earliest runs decide.
  double worst = -1;
  for (std::size_t f = 0; f < runs.size(); ++f) {
    for (std::size_t w = 0; w < runs.size(); ++w) {
      if (f == w || runs[f].rate < runs[w].rate) continue;
      const double part =
          ratio(runs[f], runs[w]) / explained_ratio(runs[f], runs[w]);
      if (part > worst) {
        worst = part;
        summary.faster = f;
        summary.slower = w;
      }
    }
  }
  const RunResult& faster = runs[summary.faster];
  const RunResult& slower = runs[summary.slower];
  summary.pair_spread_percent = 100.0 * (ratio(faster, slower) - 1.0);
  summary.explained_percent = 100.0 * (explained_ratio(faster, slower) - 1.0);
  summary.within_precision =
      summary.pair_spread_percent < summary.explained_percent;
  summary.names_its_pair =
      faster.rate != summary.maximum || slower.rate != summary.minimum;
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

std::string percent_text(double percent) {
  if (std::isinf(percent)) return "any spread";
  char text[40];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

std::string SeriesVerdict::text() const {
  std::ostringstream out;
  out << "minimum " << minimum << ", median " << median.text() << ", maximum "
      << maximum << " oper/sec\n";
  if (!has_verdict) {
    out << "One run gives no verdict on whether runs agree: use --runs 2"
           " or more for one.\n";
    return out.str();
  }
  out << "median absolute deviation " << median_absolute_deviation.rounded()
      << " oper/sec ("
      << percent_text(100.0 * median_absolute_deviation.value() /
                      median.value())
      << " of the median)\n"
      << "spread: the fastest run is " << percent_text(spread_percent)
      << " above the slowest";
  // The figures of the two runs that decide the verdict.
  if (names_its_pair) {
    out << "; run " << faster + 1 << " is " << percent_text(pair_spread_percent)
        << " above run " << slower + 1
        << ", where whole seconds explain up to ";
  } else {
    out << "; whole seconds explain up to ";
  }
  out << percent_text(explained_percent) << '\n'
      << (within_precision
              ? "The runs agree within the report's precision of whole "
                "seconds.\n"
              : "The runs disagree more than the report's whole seconds "
                "explain:"
                " something changed the rate between runs (other work,"
                " the processor's clock or temperature).\n");
  return out.str();
}

std::string series_summary_text(const std::vector<RunResult>& runs,
                                const std::vector<RunTimes>& times,
                                const std::string& cpu_max) {
  std::string text = summarise(runs).text();
  for (const std::string& line : core_sharing_lines(times, cpu_max))
    text += line + '\n';
  return text;
}

}  // namespace trigbench::series
