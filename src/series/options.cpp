// trigbench-series: reading its command line.
#include "options.h"

namespace trigbench::series {
namespace {

// A whole number from `first` to `last`, digits alone.
std::optional<int> number(const std::string& text, int first, int last) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < first || value > last) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& arguments,
                                     std::string& error) {
  Options options;
  bool series_option = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--help" || name == "-h") {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (name == "--version") {
      options.action = Options::Action::kVersion;
      return options;
    }
    if (name == "--summary") {
      options.action = Options::Action::kSummary;
      if (value) options.summary_files.push_back(*value);
      // The files, and among them --chart FILE.
      for (++i; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--chart" || argument.rfind("--chart=", 0) == 0) {
          if (argument == "--chart" && i + 1 == arguments.size()) {
            error = "--chart needs a value";
            return std::nullopt;
          }
          options.chart =
              argument == "--chart" ? arguments[++i] : argument.substr(8);
          if (options.chart->empty()) {
            error = "--chart needs a value";
            return std::nullopt;
          }
        } else {
          options.summary_files.push_back(argument);
        }
      }
      break;
    }
    if (name == "--chart") {
      error = "--chart draws the summary: give it after --summary";
      return std::nullopt;
    }
    if (name != "--runs" && name != "--core" && name != "--program" &&
        name != "--csv" && name != "--out") {
      error = "unknown option " + arguments[i];
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == arguments.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      value = arguments[++i];
    }
    series_option = true;
    if (name == "--runs") {
      const auto runs = number(*value, 1, kMostRuns);
      if (!runs) {
        error = "--runs takes a number from 1 to " + std::to_string(kMostRuns) +
                ", not \"" + *value + "\"";
        return std::nullopt;
      }
      options.runs = *runs;
    } else if (name == "--core") {
      options.core = number(*value, 0, 99999999);
      if (!options.core) {
        error =
            "--core takes a core's number (0, 1, ...), not \"" + *value + "\"";
        return std::nullopt;
      }
    } else if (value->empty()) {
      error = name + " needs a value";
      return std::nullopt;
    } else if (name == "--program") {
      options.program = *value;
    } else if (name == "--csv") {
      options.csv = *value;
    } else {
      options.out = *value;
    }
  }
  if (options.action == Options::Action::kSummary) {
    if (series_option) {
      error =
          "--summary reads files; it runs nothing, so it takes no other option";
      return std::nullopt;
    }
    if (options.summary_files.empty()) {
      error = "--summary needs at least one file";
      return std::nullopt;
    }
  }
  return options;
}

std::string usage_text() {
  return R"(Usage: trigbench-series [--runs N] [--core CORE] [--program PATH]
                        [--out DIR] [--csv FILE]
       trigbench-series --summary FILE... [--chart CHART.svg]
       trigbench-series --help | --version

Runs trigbench N times, one run after another, each pinned to one processor
core, and prints each run's rate as it ends, then the minimum, median and
maximum of the rates and their spread, and whether the runs disagree more
than the report's whole seconds explain.

  --runs N        how many runs (1 to 1000; 5 if not given)
  --core CORE     the core every run is pinned to (0, 1, ...); if not
                  given, the highest-numbered core this program may use
  --program PATH  the benchmark to run; if not given, the trigbench in this
                  program's own folder
  --out DIR       where the reports go (made if missing; it must be empty);
                  if not given, a new folder trigbench-series-DATE-TIME in
                  the current folder, named for the time (UTC) it starts
  --csv FILE      also append one record per run to FILE (CSV, RFC 4180),
                  with a header record if FILE is new or empty
  --summary FILE...
                  read such CSV files (each, or all concatenated into one)
                  and print one row per machine: runs, minimum, median and
                  maximum rate
  --chart CHART.svg
                  with --summary: also draw it in CHART.svg (SVG, to open
                  in a web browser), one row per machine, fastest first,
                  the report's reference machines of 2003 in grey, rates
                  on a logarithmic axis: a bar ends at a machine's median,
                  its whisker runs from its slowest run to its fastest,
                  each dot is one run

In DIR, run N's report is written as run-N.txt.partial and renamed run-N.txt
only once the run has ended well and its report is complete; run-N.facts
beside it holds the facts that make the run comparable (date and time,
host, processor, system, C library, trigbench's version and download, the
core, the load before the run), one "name: value" per line, the same names
as the CSV header. A run that fails, or a report that cannot be read,
stops the series with exit status 1 (an unreadable report is kept as
run-N.unreadable); an interrupt stops the run under way and removes its
partial report, with exit status 130 (Ctrl-C) or 143 (SIGTERM). Reports of
the runs that ended before are kept.
)";
}

}  // namespace trigbench::series
