// trigbench-series: reading its command line.
#include "options.h"

namespace trigbench::series {
namespace {

// A whole number from `first` to `last`, digits alone (any number of them,
// leading zeros among them).
std::optional<int> number(const std::string& text, int first, int last) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value > (last - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < first) return std::nullopt;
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
    if (name == "--markdown" && !value) {
      options.markdown = true;
      continue;
    }
    if (name == "--summary") {
      options.action = Options::Action::kSummary;
      if (value) options.summary_files.push_back(*value);
      bool files_only = false;
      for (++i; i < arguments.size(); ++i) {
        if (!files_only && arguments[i] == "--markdown") {
          options.markdown = true;
        } else if (!files_only && arguments[i] == "--") {
          files_only = true;
        } else if (!files_only && (arguments[i] == "--chart" ||
                                   arguments[i].rfind("--chart=", 0) == 0)) {
          // The chart's file, given as --chart FILE or --chart=FILE.
          const bool separate = arguments[i] == "--chart";
          if (separate && i + 1 == arguments.size()) {
            error = "--chart needs a value";
            return std::nullopt;
          }
          options.chart = separate ? arguments[++i] : arguments[i].substr(8);
          if (options.chart->empty()) {
            error = "--chart needs a value";
            return std::nullopt;
          }
        } else {
          options.summary_files.push_back(arguments[i]);
        }
      }
      break;
    }
    if (name == "--chart") {
      error = "--chart draws the summary: give it after --summary";
      return std::nullopt;
    }
    if (name != "--runs" && name != "--core" && name != "--program" &&
        name != "--csv" && name != "--out" && name != "--name") {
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
    } else if (name == "--name") {
      options.name = *value;
    } else {
      options.out = *value;
    }
  }
  if (options.markdown && options.action != Options::Action::kSummary) {
    error = "--markdown goes with --summary";
    return std::nullopt;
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
                        [--out DIR] [--csv FILE] [--name NAME]
       trigbench-series --summary [--markdown] FILE... [--chart CHART.svg]
       trigbench-series --help | --version

Runs trigbench N times, one run after another, each pinned to one processor
core, and prints each run's rate as it ends, then the minimum, median and
maximum of the rates, their median absolute deviation (the median of the
rates' distances from their median: a spread that a run far off does not
move) and how far the fastest lies above the slowest, and whether the runs
disagree more than the report's whole seconds explain (one run gives no
verdict).

  --runs N        how many runs (1 to 1000; 5 if not given)
  --core CORE     the core every run is pinned to (0, 1, ...); if not
                  given, the highest-numbered of the fastest cores this
                  program may use (a performance core, or a big one)
  --program PATH  the benchmark to run; if not given, the trigbench in this
                  program's own folder
  --out DIR       where the reports go (made if missing; it must be empty);
                  if not given, a new folder trigbench-series-DATE-TIME in
                  the current folder, named for the time (UTC) it starts
  --csv FILE      also append one record per run to FILE (CSV, RFC 4180),
                  with a header record if FILE is new or empty; a table of
                  another version takes them under this version's header,
                  written first. FILE - writes the table to standard
                  output, and the series' own lines to standard error
  --name NAME     the machine's name in the facts and the table, which
                  --summary groups by; if not given, the host's name. In a
                  container, whose host name is its own, give the machine's
  --summary FILE...
                  read such CSV files of any version ("-": standard input)
                  and print one row per machine (its name, processor,
                  architecture and C library): runs, minimum, median and
                  maximum rate, and the median absolute deviation (MAD),
                  a run read twice counted once, lines of no run skipped
  --markdown      with --summary: print it as a Markdown table, to paste
                  into an issue or a wiki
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
machine, host, the pinned core's processor, system, C library, trigbench's
version and download, the core, the load before the run, a CPU limit of
its cgroup, its processor and wall time), one "name: value" per line, the
same names as the CSV header. Runs whose processor time falls well short
of their wall time, or a CPU limit below one core, are named after the
statistics: the core was shared or throttled. A run that fails, or a
report that cannot be read, stops the series with exit status 1 (an
unreadable report is kept as run-N.unreadable). Ctrl-C, SIGTERM, SIGHUP
or SIGQUIT stops the run under way (killed if it has not ended five
seconds later) and removes its partial report, and the series then ends
by that same signal (a shell shows 130 for Ctrl-C, 143 for SIGTERM); one
ignored when the series started stays ignored. Reports of the runs that
ended before are kept. On a terminal, a status line on standard error
shows the run under way, its phase, its time so far and, from the second
run on, when the series should end.
Every path is checked before the first run: a folder that cannot be made
or written, or a table that cannot be read or appended to, stops it at
once with exit status 1, as does output that cannot be written.
)";
}

}  // namespace trigbench::series
