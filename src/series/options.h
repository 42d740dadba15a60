// trigbench-series: its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trigbench::series {

inline constexpr int kDefaultRuns = 5;
inline constexpr int kMostRuns = 1000;

struct Options {
  enum class Action { kSeries, kSummary, kHelp, kVersion };
  Action action = Action::kSeries;
  int runs = kDefaultRuns;
  std::optional<int> core;             // none: the default core
  std::optional<std::string> program;  // none: the trigbench beside this one
  std::optional<std::string> csv;
  std::optional<std::string> out;   // none: a new folder named for the time
  std::optional<std::string> name;  // the machine's; none: the host's name
  std::vector<std::string> summary_files;
  bool markdown = false;             // --summary as a Markdown table
  std::optional<std::string> chart;  // --summary's chart, an SVG file
  bool json = false;                 // --summary as JSON
  // The machine the others are compared with; none: the fastest median.
  std::optional<std::string> baseline;
  // The regression gate: --machine's median below --fail-below times the
  // baseline's, by the intervals, ends --summary with kExitBelowGate.
  std::optional<std::string> gate_machine;
  std::optional<double> fail_below;
};

// --summary's exit status when the regression gate fails.
inline constexpr int kExitBelowGate = 3;

// The options of `arguments` (without the program's name), "--name VALUE"
// or "--name=VALUE"; after --summary, every argument is a file but its own
// options, and "--" makes every one after it a file. Nothing, with `error`
// set, for a command line that does not make sense.
std::optional<Options> parse_options(const std::vector<std::string>& arguments,
                                     std::string& error);

// What --help prints.
std::string usage_text();

}  // namespace trigbench::series
