// trigbench-series: reading its command line.
#include "options.h"

#include "files.h"

namespace trigbench::series {
namespace {

// A whole number from `first` to `last`, digits alone (any number of them,
// leading zeros among them).
std::optional<int> number(const std::string& text, int first, int last) {
  // An empty text is no number, so "" never reads as 0.
  if (text.empty()) return std::nullopt;
  // Leading zeros leave `value` at 0, so "0005" passes however many zeros precede the digits.
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // This test keeps value * 10 + digit within `last` without overflowing: for `last` 1000 and
    // `value` 100, digit 0 passes since (1000 - 0) / 10 is 100, but digit 1 fails since (1000 - 1)
    // / 10 is 99 and 100 > 99, so "1001" is refused.
    if (value > (last - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // The lower bound is checked only once every digit is read, so "0" for --runs (first 1) is
  // refused here.
  if (value < first) return std::nullopt;
  return value;
}

// A fraction for --fail-below: digits with at most one point, above 0 and
// at most 1000, read without the locale.
std::optional<double> fraction(const std::string& text) {
  // Signs, exponents, spaces, two points and a lone point are refused before any digit is read;
  // twelve characters at most keep the digits exact in a double. "5." and ".5" both pass.
  if (text.empty() || text.size() > 12 ||
      text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.') || text == ".")
    return std::nullopt;
  // The digits are read as one whole number and divided by ten for each digit after the point:
  // "0.95" gives 95 / 100 = 0.95.
  double whole = 0, scale = 1;
  bool after_point = false;
  for (const char c : text) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    // `after_point` is only set by the point, so digits before it never grow `scale`.
    whole = whole * 10 + (c - '0');
    if (after_point) scale *= 10;
  }
  const double value = whole / scale;
  // "0.000" gives 0 and is refused; "1000.0" gives 10000 / 10 = 1000 and passes, "1000.1" does
  // not.
  if (value <= 0 || value > 1000) return std::nullopt;
  return value;
}

// The options that --summary takes among its files, setting `taken` for
// one of them; false, with `error` set, for one without its value or with a
// wrong one.
bool summary_option(const std::vector<std::string>& arguments, std::size_t& i,
                    Options& options, bool& taken, std::string& error) {
  // `i` may advance below, so the argument is held before that happens.
  const std::string& argument = arguments[i];
  // `taken` is assumed until every name has failed to match; it is cleared only at the end.
  taken = true;
  if (argument == "--markdown") {
    options.markdown = true;
    return true;
  }
  if (argument == "--json") {
    options.json = true;
    return true;
  }
  // Each of these takes its value either as the next argument or after "=" in the same one.
  static const char* const kWithValues[] = {"--chart", "--baseline",
                                            "--fail-below", "--machine"};
  // Each name is copied into a std::string so that name + "=" can be built.
  for (const std::string name : kWithValues) {
    const bool separate = argument == name;
    // Only the exact name or the name followed by "=" matches, so "--chartx" is left for the
    // caller as a file.
    if (!separate && argument.rfind(name + "=", 0) != 0) continue;
    // A separate name that is the last argument has nothing to take.
    if (separate && i + 1 == arguments.size()) {
      error = name + " needs a value";
      return false;
    }
    // ++i consumes the next argument, so the caller's loop resumes after the value; a separate
    // value is taken as it stands, even one beginning with "--".
    const std::string value =
        separate ? arguments[++i] : argument.substr(name.size() + 1);
    // Both "--baseline=" and an empty next argument give an empty value and are refused alike.
    if (value.empty()) {
      error = name + " needs a value";
      return false;
    }
    // Only the exact "-" is refused; "./-" names the same file in the current folder and passes.
    if (name == "--chart" && value == kStandardStream) {
      error =
          "--chart writes its chart to a file, not to standard output: give"
          " it a file's name (./- for a file named -)";
      return false;
    }
    if (name == "--chart") {
      options.chart = value;
    } else if (name == "--baseline") {
      options.baseline = value;
    } else if (name == "--machine") {
      options.gate_machine = value;
    } else if (!(options.fail_below = fraction(value))) {
      error =
          "--fail-below takes a fraction of the baseline's median, as 0.95,"
          " above 0 and at most 1000, not \"" +
          value + "\"";
      return false;
    }
    return true;
  }
  // No name matched: the caller takes the argument as one of --summary's files.
  taken = false;
  return true;
}

// The value of a series' option `name`; false, with `error` set, for a
// wrong one.
bool series_value(const std::string& name, const std::string& value,
                  Options& options, std::string& error) {
  // --runs and --core are checked by number() before the empty test below, so an empty value fails
  // with their own messages (not "").
  if (name == "--runs") {
    const auto runs = number(value, 1, kMostRuns);
    if (!runs) {
      error = "--runs takes a number from 1 to " + std::to_string(kMostRuns) +
              ", not \"" + value + "\"";
      return false;
    }
    options.runs = *runs;
  } else if (name == "--core") {
    // A core's number may be 0 but has at most eight digits.
    options.core = number(value, 0, 99999999);
    if (!options.core) {
      error = "--core takes a core's number (0, 1, ...), not \"" + value + "\"";
      return false;
    }
  } else if (value.empty()) {
    error = name + " needs a value";
    return false;
  } else if (name == "--program") {
    options.program = value;
  } else if (name == "--csv") {
    options.csv = value;
  } else if (name == "--name") {
    options.name = value;
  } else {
    options.out = value;
  }
  return true;
}

// --summary's files, `first_file` and the arguments from `first`, and its
// options among them; false, with `error` set, for a wrong option.
bool summary_arguments(const std::vector<std::string>& arguments,
                       std::size_t first,
                       const std::optional<std::string>& first_file,
                       Options& options, std::string& error) {
  // Every argument from `first` on belongs to the summary; parse_options stops its own loop once
  // this returns.
  options.action = Options::Action::kSummary;
  // `first_file` is the value of "--summary=FILE", which comes before the other files.
  if (first_file) options.summary_files.push_back(*first_file);
  bool files_only = false;
  for (std::size_t i = first; i < arguments.size(); ++i) {
    bool taken = false;
    // Only the first "--" is consumed; after it every argument is a file, even "--json" or another
    // "--".
    if (!files_only && arguments[i] == "--") {
      files_only = true;
      continue;
    }
    // After "--", summary_option is skipped and `taken` stays false, so the argument goes to the
    // files.
    if (!files_only && !summary_option(arguments, i, options, taken, error))
      return false;
    if (!taken) options.summary_files.push_back(arguments[i]);
  }
  return true;
}

// What --summary's options need of each other.
bool summary_options_agree(const Options& options, std::string& error) {
  // The result is read from `error`, so it must arrive empty; only the first disagreement is
  // reported.
  if (options.markdown && options.json)
    error = "--markdown and --json are two forms of the summary: give one";
  else if (options.fail_below.has_value() != options.gate_machine.has_value())
    error =
        "--fail-below FRACTION and --machine NAME make the regression gate"
        " together: give both";
  return error.empty();
}

}  // namespace

namespace {

// Whether the options parsed make sense together: a summary's with a
// summary, a series' with a series. `series_option` says whether one of
// the series' was given.
bool options_agree(const Options& options, bool series_option,
                   std::string& error) {
  // --markdown may come before --summary (parse_options records it at once), so it is judged here,
  // once the action is known.
  if (options.markdown && options.action != Options::Action::kSummary) {
    error = "--markdown goes with --summary";
    return false;
  }
  // Help and version return from parse_options before this, so only a series reaches the early
  // true here.
  if (options.action != Options::Action::kSummary) return true;
  // A series option can only come before --summary: "--runs 3 --summary a.csv" is refused here,
  // whereas after --summary "--runs" would be read as a file's name.
  if (series_option) {
    error =
        "--summary reads files; it runs nothing, so it takes no other option";
    return false;
  }
  // A summary of "--summary --markdown" alone has options but no file.
  if (options.summary_files.empty()) {
    error = "--summary needs at least one file";
    return false;
  }
  return summary_options_agree(options, error);
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& arguments,
                                     std::string& error) {
  Options options;
  bool series_option = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // The split is at the first "=": "--out=a=b" gives the name "--out" and the value "a=b".
    // Arguments not starting with "--" are never split, so "-h" must stand alone.
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Help and version win over whatever follows, even a wrong option; one before them that is
    // wrong has already returned an error.
    if (name == "--help" || name == "-h") {
      options.action = Options::Action::kHelp;
      return options;
    }
    if (name == "--version") {
      options.action = Options::Action::kVersion;
      return options;
    }
    // "--markdown=x" keeps its value and falls through to the unknown-option error, which quotes
    // the whole argument.
    if (name == "--markdown" && !value) {
      options.markdown = true;
      continue;
    }
    // --summary takes every argument after it, so the loop ends here whatever remains.
    if (name == "--summary") {
      if (!summary_arguments(arguments, i + 1, value, options, error))
        return std::nullopt;
      break;
    }
    // These are summary options; before --summary they are refused with a hint instead of as
    // unknown.
    if (name == "--chart" || name == "--json" || name == "--baseline" ||
        name == "--fail-below" || name == "--machine") {
      error = name + " goes with --summary: give it after --summary";
      return std::nullopt;
    }
    if (name != "--runs" && name != "--core" && name != "--program" &&
        name != "--csv" && name != "--out" && name != "--name") {
      error = "unknown option " + arguments[i];
      return std::nullopt;
    }
    // Without "=", the next argument is the value as it stands, even one beginning with "--".
    if (!value) {
      if (i + 1 == arguments.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      value = arguments[++i];
    }
    // The flag is set before the value is checked; a wrong value returns an error anyway.
    series_option = true;
    if (!series_value(name, *value, options, error)) return std::nullopt;
  }
  // Only here, with every argument read, can options given in any order be checked against each
  // other.
  if (!options_agree(options, series_option, error)) return std::nullopt;
  return options;
}

namespace {

// What --help prints: a text, not code, so that it may be as long as it
// needs to be.
constexpr const char* kUsage =
    R"(Usage: trigbench-series [--runs N] [--core CORE] [--program PATH]
                        [--out DIR] [--csv FILE] [--name NAME]
       trigbench-series --summary [--markdown | --json] FILE...
                        [--baseline NAME] [--chart CHART.svg]
                        [--fail-below FRACTION --machine NAME]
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
                  maximum rate, the median absolute deviation (MAD) and
                  its median relative to the baseline's, a run read twice
                  counted once, lines of no run skipped; below, each
                  machine against the baseline: the ratio, the interval in
                  which the runs put it and its confidence, and whether it
                  is slower, faster, or these runs cannot tell the two
                  apart. A median's interval is the range of its runs
                  (from 9 runs, the k-th slowest to k-th fastest that
                  keeps 95 %), each run widened by a second either way of
                  its timed run; it holds the true median with confidence
                  1 - 2 * 0.5^N for N runs (75 % for 3, 93.75 % for 5).
                  One run gives no interval
  --baseline NAME with --summary: compare with the machine NAME (its row
                  as printed, or its name); if not given, the fastest
  --markdown      with --summary: print it as a Markdown table, to paste
                  into an issue or a wiki; every name stays text
  --json          with --summary: print it as JSON (doc/summary.schema.json):
                  every record as read, then every machine with its facts,
                  runs, statistics and relative speed
  --chart CHART.svg
                  with --summary: also draw it in CHART.svg (SVG, to open
                  in a web browser), one row per machine, fastest first,
                  on a logarithmic axis: each run a dot, a line from the
                  slowest run to the fastest, the median a red mark in the
                  band of its interval, and beside it the median and the
                  relative speed; the report's machines of 2003 as grey
                  squares, one rate each
  --fail-below FRACTION
                  with --summary and --machine: the regression gate. Exit
                  status 3 when the machine's whole interval against the
                  baseline lies below FRACTION (as 0.95); 0 where it
                  reaches it, for the baseline, and for one run, which
                  cannot show it
  --machine NAME  the machine the gate of --fail-below watches (its row as
                  printed, or its name)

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
--summary ends with status 1 for a table it cannot read or a NAME that
names no machine or several, and 3 where the regression gate fails.
)";

}  // namespace

// The usage text is returned as a new std::string on each call.
std::string usage_text() { return kUsage; }

}  // namespace trigbench::series
