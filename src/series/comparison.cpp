// trigbench-series --summary: machines against a baseline, with intervals.
#include "comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace trigbench::series {
namespace {

// The confidence --summary asks of a median's interval where the runs allow
// it; fewer than six runs cannot give it, and say what they give.
constexpr double kWantedConfidence = 0.95;

// Decimals that give `value` three significant digits; none for a whole
// part of three digits or more.
int decimals_for(double value) {
  if (!(value > 0) || std::isinf(value)) return 0;
  const int digits = static_cast<int>(std::floor(std::log10(value)));
  return std::clamp(2 - digits, 0, 15);
}

// `value` as a double holds it. The x87 unit of 32-bit PCs keeps more bits
// than a double in its registers, so that 99.0 / 100 times 1000 falls just
// short of 990 there and on nothing else: a store to memory rounds to a
// double, and every processor then rounds the same.
double as_double(double value) {
  volatile double stored = value;
  return stored;
}

Rounded rounded(double value, double (*round_to)(double)) {
  value = as_double(value);
  const int decimals = decimals_for(value);
  const double scale = std::pow(10.0, decimals);
  return {round_to(as_double(value * scale)) / scale, decimals};
}

double round_half_away(double value) { return std::round(value); }
double round_down(double value) { return std::floor(value); }
double round_up(double value) { return std::ceil(value); }

Confidence confidence_of(double probability) {
  return {std::floor(probability * 1000.0 + 1e-9) / 10.0};
}

// What a run's rate says of its true rate: its timed run of s whole seconds
// lasted more than s - 1 and less than s + 1 seconds.
double lowest_true_rate(std::uint64_t rate, std::uint32_t seconds) {
  const auto r = static_cast<double>(rate);
  return seconds == 0 ? r : r * seconds / (seconds + 1.0);
}

double highest_true_rate(std::uint64_t rate, std::uint32_t seconds) {
  const auto r = static_cast<double>(rate);
  if (seconds == 0) return r;
  if (seconds == 1) return std::numeric_limits<double>::infinity();
  return r * seconds / (seconds - 1.0);
}

// The name a machine was given: its machine column, else its host's.
std::string given_name(const MachineSummary& machine) {
  if (!machine.facts.empty() && !machine.facts[0].empty())
    return machine.facts[0];
  return machine.facts.size() > 1 ? machine.facts[1] : std::string();
}

Relative relative_to(const MachineSummary& machine,
                     const MedianInterval& interval,
                     const MachineSummary& baseline,
                     const MedianInterval& base) {
  Relative relative;
  // A table may hold a rate of 0, which no machine is measured against.
  const double base_median = median(baseline.rates).value();
  if (!(base_median > 0)) return relative;
  relative.ratio =
      rounded(median(machine.rates).value() / base_median, round_half_away);
  if (!interval.known || !base.known) return relative;
  relative.has_interval = true;
  relative.low = base.high ? rounded(static_cast<double>(interval.low) /
                                         static_cast<double>(*base.high),
                                     round_down)
                           : Rounded{0, 0};
  if (interval.high && base.low > 0) {
    relative.high = rounded(
        static_cast<double>(*interval.high) / static_cast<double>(base.low),
        round_up);
  }
  relative.confidence = confidence_of(interval.confidence.percent / 100.0 *
                                      base.confidence.percent / 100.0);
  relative.standing = relative.high && relative.high->value < 1.0
                          ? Standing::kSlower
                      : relative.low.value > 1.0 ? Standing::kFaster
                                                 : Standing::kCannotTell;
  return relative;
}

}  // namespace

std::string Rounded::text() const {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Confidence::number() const {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", percent);
  return text;
}

std::string Confidence::text() const { return number() + " %"; }

namespace {

// P(Binomial(n, 1/2) = j), in logarithms so that thousands of runs neither
// overflow nor vanish.
double binomial_half(std::size_t n, std::size_t j) {
  const double n_ = static_cast<double>(n);
  const double j_ = static_cast<double>(j);
  return std::exp(std::lgamma(n_ + 1) - std::lgamma(j_ + 1) -
                  std::lgamma(n_ - j_ + 1) - n_ * std::log(2.0));
}

}  // namespace

double order_statistic_confidence(std::size_t n, std::size_t k) {
  // 1 - 2 P(Binomial(n, 1/2) < k).
  double below = 0;
  for (std::size_t j = 0; j < k; ++j) below += binomial_half(n, j);
  return std::max(0.0, 1.0 - 2.0 * below);
}

MedianInterval median_interval(const std::vector<std::uint64_t>& rates,
                               const std::vector<std::uint32_t>& seconds) {
  MedianInterval interval;
  const std::size_t n = rates.size();
  if (n < 2) return interval;
  interval.known = true;
  // The most runs from each end whose range still holds the wanted
  // confidence; the whole range where none does.
  // The sum of P(Binomial(n, 1/2) = j) for j < k grows a term a step, as
  // order_statistic_confidence sums it, so that many runs cost a pass.
  std::size_t k = 1;
  double below = binomial_half(n, 0);
  while (k + 1 <= (n + 1) / 2 &&
         1.0 - 2.0 * (below + binomial_half(n, k)) >= kWantedConfidence) {
    below += binomial_half(n, k);
    ++k;
  }
  interval.from_each_end = k;
  interval.confidence = confidence_of(std::max(0.0, 1.0 - 2.0 * below));
  std::vector<double> lows, highs;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t s = seconds.size() == n ? seconds[i] : 0;
    lows.push_back(lowest_true_rate(rates[i], s));
    highs.push_back(highest_true_rate(rates[i], s));
  }
  std::sort(lows.begin(), lows.end());
  std::sort(highs.begin(), highs.end(), std::greater<double>());
  interval.low = static_cast<std::uint64_t>(std::floor(lows[k - 1]));
  const double high = std::ceil(highs[k - 1]);
  // Past the largest 64-bit rate is as good as no bound at all.
  if (high < 18446744073709549568.0)
    interval.high = static_cast<std::uint64_t>(high);
  return interval;
}

const char* standing_name(Standing standing) {
  switch (standing) {
    case Standing::kBaseline:
      return "baseline";
    case Standing::kFaster:
      return "faster";
    case Standing::kSlower:
      return "slower";
    case Standing::kCannotTell:
      return "cannot_tell";
    case Standing::kNoInterval:
      break;
  }
  return "no_interval";
}

std::optional<std::size_t> find_machine(
    const std::vector<MachineSummary>& machines, const std::string& name,
    const std::string& option, std::string& error) {
  std::vector<std::size_t> named;
  for (std::size_t i = 0; i < machines.size(); ++i) {
    if (machines[i].machine == name) return i;
    if (given_name(machines[i]) == name) named.push_back(i);
  }
  if (named.size() == 1) return named.front();
  if (named.empty()) {
    error = option + " \"" + name +
            "\": no machine of the tables has that name or row";
  } else {
    error = option + " \"" + name + "\" names " + std::to_string(named.size()) +
            " machines; give one's whole row as --summary prints it:";
    for (const std::size_t i : named) error += "\n  " + machines[i].machine;
  }
  return std::nullopt;
}

Comparison compare_with(const std::vector<MachineSummary>& machines,
                        std::optional<std::size_t> baseline) {
  Comparison comparison;
  for (const MachineSummary& machine : machines)
    comparison.intervals.push_back(
        median_interval(machine.rates, machine.timed_seconds));
  comparison.baseline_given = baseline.has_value();
  if (baseline) {
    comparison.baseline = *baseline;
  } else {
    for (std::size_t i = 1; i < machines.size(); ++i) {
      if (median(machines[comparison.baseline].rates) <
          median(machines[i].rates))
        comparison.baseline = i;
    }
  }
  for (std::size_t i = 0; i < machines.size(); ++i) {
    if (i == comparison.baseline) {
      Relative itself;
      itself.ratio = {1, 0};
      itself.standing = Standing::kBaseline;
      comparison.relative.push_back(itself);
      continue;
    }
    comparison.relative.push_back(relative_to(
        machines[i], comparison.intervals[i], machines[comparison.baseline],
        comparison.intervals[comparison.baseline]));
  }
  return comparison;
}

std::optional<Comparison> compare(const std::vector<MachineSummary>& machines,
                                  const std::optional<std::string>& baseline,
                                  std::string& error) {
  if (!baseline) return compare_with(machines, std::nullopt);
  const auto found = find_machine(machines, *baseline, "--baseline", error);
  if (!found) return std::nullopt;
  return compare_with(machines, *found);
}

Rounded ratio_to(std::uint64_t rate, const Median& baseline) {
  if (!(baseline.value() > 0)) return {};
  return rounded(static_cast<double>(rate) / baseline.value(), round_half_away);
}

GateOutcome gate(const std::string& machine, const Relative& relative,
                 double fraction, const std::string& fraction_text) {
  GateOutcome outcome;
  std::string line = "Regression gate: " + machine + " runs at " +
                     relative.ratio.text() + " times the baseline's speed";
  if (relative.standing == Standing::kBaseline) {
    line += ": it is the baseline; passed.";
  } else if (!relative.has_interval) {
    line += ", with no interval (one run): these runs cannot show it below " +
            fraction_text + "; passed.";
  } else {
    line += " (" + relative.low.text() + " to " +
            (relative.high ? relative.high->text() : "no upper bound") + ", " +
            relative.confidence.text() + " confidence)";
    outcome.failed = relative.high && relative.high->value < fraction;
    line +=
        outcome.failed
            ? ": the whole interval lies below " + fraction_text + "; FAILED."
            : ": the interval reaches " + fraction_text +
                  " or above, so these runs do not show it below; passed.";
  }
  outcome.text = line;
  return outcome;
}

}  // namespace trigbench::series
