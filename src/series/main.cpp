// trigbench-series: runs trigbench several times, each run pinned to one
// core, keeps each report with the facts that make it comparable, and
// prints the minimum, median and maximum of the rates.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "chart.h"
#include "csv.h"
#include "machine_facts.h"
#include "options.h"
#include "platform.h"
#include "report_reading.h"
#include "run_table.h"
#include "statistics.h"
#include "status_line.h"
#include "utf8_path.h"

#ifndef TRIGBENCH_VERSION
#define TRIGBENCH_VERSION "unknown"
#endif
#ifndef TRIGBENCH_DOWNLOAD_KIND
#define TRIGBENCH_DOWNLOAD_KIND "source build"
#endif

namespace trigbench::series {
namespace {

namespace fs = std::filesystem;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& message) {
  std::cerr << "trigbench-series: " << message << '\n';
  return kExitFailure;
}

std::string utc_time(const char* format) {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* utc = std::gmtime(&now))
    std::strftime(text, sizeof text, format, utc);
  return text;
}

// 0-3,5,7 for the cores 0, 1, 2, 3, 5 and 7.
std::string core_ranges(const std::vector<int>& cores) {
  std::string text;
  for (std::size_t i = 0; i < cores.size();) {
    std::size_t last = i;
    while (last + 1 < cores.size() && cores[last + 1] == cores[last] + 1)
      ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(cores[i]);
    if (last > i) text += '-' + std::to_string(cores[last]);
    i = last + 1;
  }
  return text;
}

// A rate or a median: whole, or with its one decimal of a half.
std::string rate_text(double rate) {
  char text[40];
  std::snprintf(text, sizeof text, rate == std::floor(rate) ? "%.0f" : "%.1f",
                rate);
  return text;
}

std::string percent_text(double percent) {
  if (std::isinf(percent)) return "any spread";
  char text[40];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

// Seconds of a run's times, to the millisecond.
std::string seconds_text(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// The system's reason for the failure of the call just made.
std::string reason(int error_number) {
  if (error_number == 0) return "the system gives no reason";
  return std::generic_category().message(error_number);
}

// A file that exists and is a folder, or whose status cannot be had, is
// no file to read or write; `error` says why.
bool is_no_file(const std::string& path, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(utf8_path(path), code);
  if (code && status.type() != fs::file_type::not_found) {
    error = code.message();
    return true;
  }
  if (status.type() == fs::file_type::directory) {
    error = std::make_error_code(std::errc::is_a_directory).message();
    return true;
  }
  return false;
}

bool read_file(const std::string& path, std::string& text, std::string& error) {
  if (is_no_file(path, error)) return false;
  errno = 0;
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) {
    error = reason(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in),
              std::istreambuf_iterator<char>());
  if (in.bad()) error = reason(errno);
  return !in.bad();
}

bool write_file(const std::string& path, const std::string& text, bool append,
                std::string& error) {
  if (is_no_file(path, error)) return false;
  errno = 0;
  std::ofstream out(
      utf8_path(path),
      std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << text;
  out.close();
  if (!out) error = reason(errno);
  return static_cast<bool>(out);
}

// Standard output, flushed; false, with a message on standard error, when
// it cannot be written (a full disk, a closed output).
bool flushed_stdout() {
  // A stream that failed already, on a write of a buffer filled before
  // this flush, keeps the reason that write left.
  if (std::cout) errno = 0;
  std::cout.flush();
  if (std::cout) return true;
  std::cerr << "trigbench-series: cannot write to standard output: "
            << reason(errno) << '\n';
  return false;
}

// The table `path` as --csv appends to it: readable and open for appending
// (made, empty, if missing), and one whose columns take this version's
// records. `made` says whether it was made here.
std::optional<TableForAppending> open_table(const std::string& path, bool& made,
                                            std::string& error) {
  std::string text;
  std::error_code code;
  made = false;
  if (fs::status(utf8_path(path), code).type() == fs::file_type::not_found) {
    if (!write_file(path, "", true, error)) {
      error = "cannot make the table " + path + ": " + error;
      return std::nullopt;
    }
    made = true;
    return TableForAppending{};
  }
  if (!read_file(path, text, error)) {
    error = "cannot read the table " + path + ": " + error;
    return std::nullopt;
  }
  if (!write_file(path, "", true, error)) {
    error = "cannot append to the table " + path + ": " + error;
    return std::nullopt;
  }
  auto table = table_for_appending(text, TRIGBENCH_VERSION, error);
  if (!table) error = path + ": " + error;
  return table;
}

// The folder for the reports: made, empty, and one a report can be written
// in.
bool make_report_folder(const Options& options, std::string& folder, bool& made,
                        std::string& error) {
  std::error_code code;
  folder = options.out ? *options.out
                       : "trigbench-series-" + utc_time("%Y%m%d-%H%M%S");
  made = false;
  const fs::file_status status = fs::status(utf8_path(folder), code);
  if (code && status.type() != fs::file_type::not_found) {
    error = "cannot use the folder " + folder + ": " + code.message();
    return false;
  }
  if (status.type() != fs::file_type::not_found) {
    if (!options.out || status.type() != fs::file_type::directory ||
        !fs::is_empty(utf8_path(folder), code) || code) {
      error = folder + " already exists" +
              (code          ? ": " + code.message()
               : options.out ? " and is not an empty folder"
                             : "; start again in a moment");
      return false;
    }
  } else if (!fs::create_directories(utf8_path(folder), code)) {
    error = "cannot make the folder " + folder + ": " +
            (code ? code.message() : reason(0));
    return false;
  } else {
    made = true;
  }
  // The first run's partial report, made and removed again.
  const std::string probe = utf8_text(utf8_path(folder) / "run-1.txt.partial");
  if (!write_file(probe, "", false, error)) {
    error = "cannot write in the folder " + folder + ": " + error;
    if (made) fs::remove(utf8_path(folder), code);
    made = false;
    return false;
  }
  fs::remove(utf8_path(probe), code);
  return true;
}

// The local time of day `seconds` from now, 14:32.
std::string clock_in(double seconds) {
  const std::time_t then =
      std::time(nullptr) + static_cast<std::time_t>(std::lround(seconds));
  char text[16] = "";
  if (const std::tm* local = std::localtime(&then))
    std::strftime(text, sizeof text, "%H:%M", local);
  return text;
}

// The status line, on a terminal only: never in a pipe, a file or a log.
struct StatusLine {
  bool shown = error_output_is_terminal();
  std::size_t drawn = 0;

  void draw(const std::string& text) {
    if (!shown || (text.empty() && drawn == 0)) return;
    std::cerr << redraw(text, drawn, terminal_width(), drawn) << std::flush;
  }
  void clear() { draw(""); }
};

std::string describe_end(const RunOutcome& outcome) {
  if (outcome.kind == RunOutcome::Kind::kExited) {
    return "ended with exit status " + std::to_string(outcome.status);
  }
  return "was ended by " + describe_signal(outcome.status);
}

int run_series(const Options& options, const char* argv0) {
  const std::vector<int> cores = usable_cores();
  if (cores.empty()) return fail("this system names no core to run on");
  const int core = options.core ? *options.core : default_core(cores);
  if (std::find(cores.begin(), cores.end(), core) == cores.end()) {
    return fail(
        "core " + std::to_string(core) +
        " does not exist here, or this program may not run on it; the cores it"
        " may use: " +
        core_ranges(cores));
  }
  const std::string program =
      options.program.value_or(program_beside_this_one(argv0));
  const std::string not_beside = "unknown (--program names another)";

  // From here on, an interrupt stops the series cleanly.
  hold_interrupts();
  std::string error;
  std::optional<TableForAppending> table;
  bool table_made = false;
  if (options.csv) {
    table = open_table(*options.csv, table_made, error);
    if (!table) return fail(error);
  }
  // A folder or a table made for this series and left empty goes again.
  const auto tidy_table = [&] {
    std::error_code code;
    if (table_made && fs::is_empty(utf8_path(*options.csv), code))
      fs::remove(utf8_path(*options.csv), code);
  };
  std::string folder;
  bool folder_made = false;
  if (!make_report_folder(options, folder, folder_made, error)) {
    tidy_table();
    return fail(error);
  }
  const auto tidy = [&] {
    std::error_code code;
    if (folder_made && fs::is_empty(utf8_path(folder), code))
      fs::remove(utf8_path(folder), code);
    tidy_table();
  };
  const auto stop = [&](const std::string& message) {
    tidy();
    return fail(message);
  };

  const MachineFacts machine = machine_facts(core);
  const CpuLimit limit = cpu_limit("");
  if (!options.name &&
      in_container("", std::getenv("KUBERNETES_SERVICE_HOST"))) {
    std::cerr << "trigbench-series: note: this runs in a container, whose host"
                 " name ("
              << machine.host
              << ") is its own: give the machine's name with --name NAME, which"
                 " the table and --summary group by (Podman: --name"
                 " \"$(hostname)\" after the image; Kubernetes: the node's"
                 " name, from spec.nodeName)\n";
  }
  std::cout << "trigbench-series: " << options.runs
            << (options.runs == 1 ? " run" : " runs") << " of " << program
            << ", pinned to core " << core << "; reports in " << folder << '\n';
  if (!flushed_stdout()) {
    tidy();
    return kExitFailure;
  }

  std::vector<RunResult> results;
  std::vector<RunTimes> times;
  StatusLine status;
  double seconds_of_runs = 0;
  // Stops the series for `interrupt`: what was complete is kept.
  const auto interrupted = [&](int interrupt, const std::string& what) {
    std::cout.flush();
    std::cerr << "trigbench-series: interrupted" << what;
    if (results.size() == 1)
      std::cerr << ", the complete run kept in " << folder;
    if (results.size() > 1)
      std::cerr << ", the " << results.size() << " complete runs kept in "
                << folder;
    std::cerr << std::endl;
    tidy();
    end_by_interrupt(interrupt);
  };
  for (int run = 1; run <= options.runs; ++run) {
    const std::string base =
        utf8_text(utf8_path(folder) / ("run-" + std::to_string(run)));
    const std::string report = base + ".txt";
    const std::string partial = report + ".partial";
    RunRecord record;
    record.date_utc = utc_time("%Y-%m-%dT%H:%M:%SZ");
    record.machine = options.name.value_or(machine.host);
    record.host = machine.host;
    record.processor = machine.processor;
    record.architecture = machine.architecture;
    record.os = machine.os;
    record.kernel = machine.kernel;
    record.c_library = options.program ? not_beside : machine.c_library;
    record.trigbench_version = options.program ? not_beside : TRIGBENCH_VERSION;
    record.download_kind =
        options.program ? not_beside : TRIGBENCH_DOWNLOAD_KIND;
    record.program = program;
    record.core = std::to_string(core);
    record.load_before = load_average();
    record.cpu_max = limit.text;
    if (const int interrupt = interrupt_received())
      interrupted(interrupt, " before run " + std::to_string(run));
    const auto started = std::chrono::steady_clock::now();
    const auto show_status = [&] {
      std::string so_far;
      std::string unread;
      read_file(partial, so_far, unread);
      const double seconds = std::chrono::duration<double>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
      double left = -1;
      if (!results.empty()) {
        const double per_run = seconds_of_runs / static_cast<double>(run - 1);
        left = std::max(per_run - seconds, 0.0) +
               per_run * static_cast<double>(options.runs - run);
      }
      status.draw(status_text(run, options.runs, phase_of_report(so_far),
                              seconds, left, left < 0 ? "" : clock_in(left)));
    };
    const RunOutcome outcome =
        run_pinned(program, core, partial,
                   status.shown ? std::function<void()>(show_status) : nullptr);
    status.clear();
    seconds_of_runs += outcome.wall_seconds;
    std::error_code ignored;
    switch (outcome.kind) {
      case RunOutcome::Kind::kInterrupted:
        fs::remove(utf8_path(partial), ignored);
        interrupted(outcome.status, "; run " + std::to_string(run) +
                                        " stopped and its report removed");
        break;
      case RunOutcome::Kind::kNotStarted:
        fs::remove(utf8_path(partial), ignored);
        return stop("run " + std::to_string(run) + ": " + program + ": " +
                    outcome.message);
      case RunOutcome::Kind::kExited:
      case RunOutcome::Kind::kSignalled:
        if (outcome.kind == RunOutcome::Kind::kExited && outcome.status == 0)
          break;
        fs::remove(utf8_path(partial), ignored);
        return stop("run " + std::to_string(run) + ": " + program + " " +
                    describe_end(outcome) + "; the series stops");
    }
    std::string text;
    std::optional<RunResult> result;
    if (read_file(partial, text, error)) result = read_report(text);
    if (!result) {
      fs::rename(utf8_path(partial), utf8_path(base + ".unreadable"), ignored);
      return stop("run " + std::to_string(run) + ": " + program +
                  " wrote no complete report (kept as " + base +
                  ".unreadable); the series stops");
    }
    record.run = std::to_string(run);
    record.rate = std::to_string(result->rate);
    record.operations_to_perform =
        std::to_string(result->operations_to_perform);
    record.timed_seconds = std::to_string(result->seconds);
    record.user_seconds = seconds_text(outcome.user_seconds);
    record.system_seconds = seconds_text(outcome.system_seconds);
    record.wall_seconds = seconds_text(outcome.wall_seconds);
    record.report = report;
    const std::string facts = facts_text(record);
    std::error_code renamed;
    if (!write_file(base + ".facts", facts, false, error))
      return stop("cannot write " + base + ".facts: " + error);
    fs::rename(utf8_path(partial), utf8_path(report), renamed);
    if (renamed)
      return stop("cannot rename " + partial + ": " + renamed.message());
    if (table) {
      // A header for a table still to be started; a line break first for
      // one whose last record has none, so no two records run together.
      std::string appended = table->needs_line_break ? "\r\n" : "";
      if (table->header.empty()) {
        table->header = run_table_columns();
        appended += csv_record(table->header);
      }
      appended += csv_record(record_under(table->header, table_row(record)));
      if (!write_file(*options.csv, appended, true, error))
        return stop("cannot append to " + *options.csv + ": " + error);
      table->needs_line_break = false;
      table_made = false;
    }
    results.push_back(*result);
    times.push_back(
        {outcome.user_seconds, outcome.system_seconds, outcome.wall_seconds});
    std::cout << "run " << run << " of " << options.runs << ": " << result->rate
              << " oper/sec, " << result->operations_to_perform
              << " operations to perform, timed run " << result->seconds << " s"
              << '\n';
    if (!flushed_stdout()) return kExitFailure;
  }

  if (const int interrupt = interrupt_received())
    interrupted(interrupt, " after the last run, before the summary");
  const SeriesSummary summary = summarise(results);
  std::cout << "minimum " << summary.minimum << ", median "
            << rate_text(summary.median) << ", maximum " << summary.maximum
            << " oper/sec\n";
  const auto shared_or_throttled = [&] {
    for (const std::string& line : core_sharing_lines(times, limit.text))
      std::cout << line << '\n';
    return flushed_stdout() ? 0 : kExitFailure;
  };
  if (!summary.has_verdict) {
    std::cout << "One run gives no verdict on whether runs agree: use --runs 2"
                 " or more for one.\n";
    return shared_or_throttled();
  }
  std::cout << "median absolute deviation "
            << rate_text(std::round(summary.median_absolute_deviation))
            << " oper/sec ("
            << percent_text(100.0 * summary.median_absolute_deviation /
                            summary.median)
            << " of the median)\n"
            << "spread: the fastest run is "
            << percent_text(summary.spread_percent) << " above the slowest";
  // The figures of the two runs that decide the verdict.
  if (results[summary.faster].rate == summary.maximum &&
      results[summary.slower].rate == summary.minimum) {
    std::cout << "; whole seconds explain up to ";
  } else {
    std::cout << "; run " << summary.faster + 1 << " is "
              << percent_text(summary.pair_spread_percent) << " above run "
              << summary.slower + 1 << ", where whole seconds explain up to ";
  }
  std::cout << percent_text(summary.explained_percent) << '\n'
            << (summary.within_precision
                    ? "The runs agree within the report's precision of whole "
                      "seconds.\n"
                    : "The runs disagree more than the report's whole seconds "
                      "explain:"
                      " something changed the rate between runs (other work,"
                      " the processor's clock or temperature).\n");
  return shared_or_throttled();
}

// `text` as a Markdown table's cell: its pipes and backslashes escaped, its
// line breaks spaces.
std::string markdown_cell(const std::string& text) {
  std::string cell;
  for (const char c : text) {
    if (c == '|' || c == '\\') cell += '\\';
    cell += c == '\r' || c == '\n' ? ' ' : c;
  }
  return cell;
}

// The chart of `machines`, written to `path`. It names the files without
// their folders, so the same tables give the same picture wherever they lie.
int write_chart(const std::string& path,
                const std::vector<MachineSummary>& machines,
                const std::vector<std::string>& files,
                const std::vector<CsvRow>& records) {
  ChartSource source;
  for (const std::string& file : files)
    source.files.push_back(utf8_text(utf8_path(file).filename()));
  const CsvRow* header = nullptr;
  for (const CsvRow& record : records) {
    if (is_blank(record)) continue;
    if (is_header(record)) {
      header = &record;
      continue;
    }
    if (!header) continue;
    const std::string date = field(*header, record, "date_utc");
    if (date.empty()) continue;
    if (source.first_date.empty() || date < source.first_date)
      source.first_date = date;
    if (date > source.last_date) source.last_date = date;
  }
  std::string error;
  if (!write_file(path, svg_chart(machines, reference_machines(), source),
                  false, error)) {
    return fail("cannot write the chart " + path + ": " + error);
  }
  return 0;
}

int print_summary(const std::vector<std::string>& files, bool markdown,
                  const std::optional<std::string>& chart) {
  std::vector<CsvRow> records;
  for (const std::string& file : files) {
    std::string text;
    std::string error;
    if (!read_file(file, text, error))
      return fail("cannot read " + file + ": " + error);
    auto parsed = parse_csv(text, error);
    if (!parsed) return fail(file + ": " + error);
    const auto first =
        std::find_if_not(parsed->begin(), parsed->end(), is_blank);
    if (first == parsed->end() || !is_header(*first)) {
      return fail(file + ": not a table of trigbench-series (" +
                  (first == parsed->end() ? "it is empty"
                                          : "its first record is no header") +
                  ")");
    }
    if (!summarise_by_machine(*parsed, error)) return fail(file + ": " + error);
    records.insert(records.end(), parsed->begin(), parsed->end());
  }
  std::string error;
  const auto machines = summarise_by_machine(records, error);
  if (!machines) return fail(error);
  const auto column = [](std::ostream& out, int width) -> std::ostream& {
    return out << std::setw(width);
  };
  if (markdown) {
    std::cout << "| machine | runs | minimum | median | maximum | MAD |\n"
              << "| --- | ---: | ---: | ---: | ---: | ---: |\n";
  } else {
    column(std::cout, 4) << "runs" << ' ';
    column(std::cout, 12) << "minimum" << ' ';
    column(std::cout, 12) << "median" << ' ';
    column(std::cout, 12) << "maximum" << ' ';
    column(std::cout, 10) << "MAD"
                          << "  machine\n";
  }
  for (const MachineSummary& machine : *machines) {
    const auto [low, high] =
        std::minmax_element(machine.rates.begin(), machine.rates.end());
    const std::string middle = rate_text(median(machine.rates));
    const std::string deviation =
        rate_text(std::round(median_absolute_deviation(machine.rates)));
    if (markdown) {
      std::cout << "| " << markdown_cell(machine.machine) << " | "
                << machine.rates.size() << " | " << *low << " | " << middle
                << " | " << *high << " | " << deviation << " |\n";
      continue;
    }
    column(std::cout, 4) << machine.rates.size() << ' ';
    column(std::cout, 12) << *low << ' ';
    column(std::cout, 12) << middle << ' ';
    column(std::cout, 12) << *high << ' ';
    column(std::cout, 10) << deviation << "  " << machine.machine << '\n';
  }
  if (!flushed_stdout()) return kExitFailure;
  return chart ? write_chart(*chart, *machines, files, records) : 0;
}

int run_program(int argc, char** argv) {
  std::string error;
  use_utf8_console();
  const auto options = parse_options(utf8_arguments(argc, argv), error);
  if (!options) {
    std::cerr << "trigbench-series: " << error
              << "\nTry 'trigbench-series --help' for how to use it.\n";
    return kExitUsage;
  }
  switch (options->action) {
    case Options::Action::kHelp:
      std::cout << usage_text();
      return flushed_stdout() ? 0 : kExitFailure;
    case Options::Action::kVersion:
      std::cout << "trigbench-series " TRIGBENCH_VERSION
                   " (" TRIGBENCH_DOWNLOAD_KIND ")\n";
      return flushed_stdout() ? 0 : kExitFailure;
    case Options::Action::kSummary:
      return print_summary(options->summary_files, options->markdown,
                           options->chart);
    case Options::Action::kSeries:
      break;
  }
  return run_series(*options, argc > 0 ? argv[0] : nullptr);
}

}  // namespace
}  // namespace trigbench::series

int main(int argc, char** argv) {
  // Whatever goes wrong ends in a message and exit status 1, not an abort.
  try {
    return trigbench::series::run_program(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "trigbench-series: out of memory\n";
  } catch (const std::exception& failure) {
    std::cerr << "trigbench-series: " << failure.what() << '\n';
  }
  return 1;
}
