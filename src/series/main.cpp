// trigbench-series: runs trigbench several times, each run pinned to one
// core, keeps each report with the facts that make it comparable, and
// prints the minimum, median and maximum of the rates.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "chart.h"
#include "csv.h"
#include "options.h"
#include "platform.h"
#include "report_reading.h"
#include "run_table.h"
#include "statistics.h"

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

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in),
              std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const std::string& text, bool append) {
  std::ofstream out(
      path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// A CSV file that can take this program's records: new, empty, or one that
// starts with its header.
bool check_table_file(const std::string& path, bool& has_header,
                      std::string& error) {
  std::string text;
  has_header = false;
  if (!fs::exists(path)) return true;
  if (!read_file(path, text)) {
    error = "cannot read " + path;
    return false;
  }
  if (text.empty()) return true;
  const auto records = parse_csv(text, error);
  if (!records || records->empty() || records->front() != run_table_columns()) {
    error = path +
            " is not a table of trigbench-series: its first record is not the"
            " header this version writes";
    return false;
  }
  has_header = true;
  return true;
}

// The folder for the reports: made, and empty.
bool make_report_folder(const Options& options, std::string& folder, bool& made,
                        std::string& error) {
  std::error_code code;
  folder = options.out ? *options.out
                       : "trigbench-series-" + utc_time("%Y%m%d-%H%M%S");
  made = false;
  if (fs::exists(folder, code)) {
    if (!options.out || !fs::is_directory(folder, code) ||
        !fs::is_empty(folder, code)) {
      error = folder + " already exists" +
              (options.out ? " and is not an empty folder"
                           : "; start again in a moment");
      return false;
    }
    return true;
  }
  if (!fs::create_directories(folder, code)) {
    error = "cannot make the folder " + folder + ": " + code.message();
    return false;
  }
  made = true;
  return true;
}

std::string describe_end(const RunOutcome& outcome) {
  if (outcome.kind == RunOutcome::Kind::kExited) {
    return "ended with exit status " + std::to_string(outcome.status);
  }
  return "was ended by " + describe_signal(outcome.status);
}

int run_series(const Options& options, const char* argv0) {
  const std::vector<int> cores = usable_cores();
  if (cores.empty()) return fail("this system names no core to run on");
  const int core = options.core.value_or(cores.back());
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

  std::string error;
  bool csv_has_header = false;
  if (options.csv && !check_table_file(*options.csv, csv_has_header, error)) {
    return fail(error);
  }
  std::string folder;
  bool folder_made = false;
  if (!make_report_folder(options, folder, folder_made, error))
    return fail(error);
  // A folder made for this series and left empty goes again.
  const auto tidy = [&] {
    std::error_code code;
    if (folder_made && fs::is_empty(folder, code)) fs::remove(folder, code);
  };
  const auto stop = [&](const std::string& message) {
    tidy();
    return fail(message);
  };

  hold_interrupts();
  const MachineFacts machine = machine_facts();
  std::cout << "trigbench-series: " << options.runs
            << (options.runs == 1 ? " run" : " runs") << " of " << program
            << ", pinned to core " << core << "; reports in " << folder
            << std::endl;

  std::vector<RunResult> results;
  for (int run = 1; run <= options.runs; ++run) {
    const std::string base =
        (fs::path(folder) / ("run-" + std::to_string(run))).string();
    const std::string report = base + ".txt";
    const std::string partial = report + ".partial";
    std::vector<std::string> record = {
        utc_time("%Y-%m-%dT%H:%M:%SZ"),
        machine.host,
        machine.processor,
        machine.architecture,
        machine.os,
        machine.kernel,
        options.program ? not_beside : machine.c_library,
        options.program ? not_beside : TRIGBENCH_VERSION,
        options.program ? not_beside : TRIGBENCH_DOWNLOAD_KIND,
        program,
        std::to_string(core),
        load_average()};
    if (const int status = interrupt_received()) {
      std::cerr << "trigbench-series: interrupted before run " << run << '\n';
      tidy();
      return status;
    }
    const RunOutcome outcome = run_pinned(program, core, partial);
    std::error_code ignored;
    switch (outcome.kind) {
      case RunOutcome::Kind::kInterrupted:
        fs::remove(partial, ignored);
        std::cerr << "trigbench-series: interrupted; run " << run
                  << " stopped and its report removed";
        if (run > 1)
          std::cerr << ", the " << run - 1 << " complete ones kept in "
                    << folder;
        std::cerr << '\n';
        tidy();
        return outcome.status;
      case RunOutcome::Kind::kNotStarted:
        fs::remove(partial, ignored);
        return stop("run " + std::to_string(run) + ": " + program + ": " +
                    outcome.message);
      case RunOutcome::Kind::kExited:
      case RunOutcome::Kind::kSignalled:
        if (outcome.kind == RunOutcome::Kind::kExited && outcome.status == 0)
          break;
        fs::remove(partial, ignored);
        return stop("run " + std::to_string(run) + ": " + program + " " +
                    describe_end(outcome) + "; the series stops");
    }
    std::string text;
    std::optional<RunResult> result;
    if (read_file(partial, text)) result = read_report(text);
    if (!result) {
      fs::rename(partial, base + ".unreadable", ignored);
      return stop("run " + std::to_string(run) + ": " + program +
                  " wrote no complete report (kept as " + base +
                  ".unreadable); the series stops");
    }
    record.insert(record.end(),
                  {std::to_string(run), std::to_string(result->rate),
                   std::to_string(result->operations_to_perform),
                   std::to_string(result->seconds), report});
    std::string facts;
    for (std::size_t i = 0; i < record.size(); ++i) {
      facts += run_table_columns()[i] + ": " + record[i] + '\n';
    }
    std::error_code renamed;
    if (!write_file(base + ".facts", facts, false))
      return stop("cannot write " + base + ".facts");
    fs::rename(partial, report, renamed);
    if (renamed)
      return stop("cannot rename " + partial + ": " + renamed.message());
    if (options.csv) {
      const std::string header =
          csv_has_header ? "" : csv_record(run_table_columns());
      if (!write_file(*options.csv, header + csv_record(record), true)) {
        return stop("cannot append to " + *options.csv);
      }
      csv_has_header = true;
    }
    results.push_back(*result);
    std::cout << "run " << run << " of " << options.runs << ": " << result->rate
              << " oper/sec, " << result->operations_to_perform
              << " operations to perform, timed run " << result->seconds << " s"
              << std::endl;
  }

  const SeriesSummary summary = summarise(results);
  std::cout
      << "minimum " << summary.minimum << ", median "
      << rate_text(summary.median) << ", maximum " << summary.maximum
      << " oper/sec\n"
      << "spread: the fastest run is " << percent_text(summary.spread_percent)
      << " above the slowest; whole seconds explain up to "
      << percent_text(summary.explained_percent) << '\n'
      << (summary.within_precision
              ? "The runs agree within the report's precision of whole "
                "seconds.\n"
              : "The runs disagree more than the report's whole seconds "
                "explain:"
                " something changed the rate between runs (other work, the"
                " processor's clock or temperature).\n")
      << std::flush;
  return 0;
}

// The chart of `machines`, written to `path`. It names the files without
// their folders, so the same tables give the same picture wherever they lie.
int write_chart(const std::string& path,
                const std::vector<MachineSummary>& machines,
                const std::vector<std::string>& files,
                const std::vector<CsvRow>& records) {
  ChartSource source;
  for (const std::string& file : files)
    source.files.push_back(fs::path(file).filename().string());
  for (const CsvRow& record : records) {
    if (record == run_table_columns()) continue;
    const std::string& date = field(record, "date_utc");
    if (source.first_date.empty() || date < source.first_date)
      source.first_date = date;
    if (date > source.last_date) source.last_date = date;
  }
  if (!write_file(path, svg_chart(machines, reference_machines(), source),
                  false)) {
    return fail("cannot write the chart " + path);
  }
  return 0;
}

int print_summary(const std::vector<std::string>& files,
                  const std::optional<std::string>& chart) {
  std::vector<CsvRow> records;
  for (const std::string& file : files) {
    std::string text;
    std::string error;
    if (!read_file(file, text)) return fail("cannot read " + file);
    auto parsed = parse_csv(text, error);
    if (!parsed) return fail(file + ": " + error);
    if (parsed->empty() || parsed->front() != run_table_columns()) {
      return fail(file +
                  ": not a table of trigbench-series (its first record is not"
                  " the header)");
    }
    if (!summarise_by_machine(*parsed, error)) return fail(file + ": " + error);
    records.insert(records.end(), parsed->begin(), parsed->end());
  }
  std::string error;
  const auto machines = summarise_by_machine(records, error);
  const auto column = [](std::ostream& out, int width) -> std::ostream& {
    return out << std::setw(width);
  };
  column(std::cout, 4) << "runs" << ' ';
  column(std::cout, 12) << "minimum" << ' ';
  column(std::cout, 12) << "median" << ' ';
  column(std::cout, 12) << "maximum"
                        << "  machine\n";
  for (const MachineSummary& machine : *machines) {
    const auto [low, high] =
        std::minmax_element(machine.rates.begin(), machine.rates.end());
    column(std::cout, 4) << machine.rates.size() << ' ';
    column(std::cout, 12) << *low << ' ';
    column(std::cout, 12) << rate_text(median(machine.rates)) << ' ';
    column(std::cout, 12) << *high << "  " << machine.machine << '\n';
  }
  std::cout.flush();
  if (!std::cout) return kExitFailure;
  return chart ? write_chart(*chart, *machines, files, records) : 0;
}

}  // namespace
}  // namespace trigbench::series

int main(int argc, char** argv) {
  using namespace trigbench::series;
  std::string error;
  const auto options =
      parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "trigbench-series: " << error
              << "\nTry 'trigbench-series --help' for how to use it.\n";
    return kExitUsage;
  }
  switch (options->action) {
    case Options::Action::kHelp:
      std::cout << usage_text() << std::flush;
      return 0;
    case Options::Action::kVersion:
      std::cout << "trigbench-series " TRIGBENCH_VERSION
                   " (" TRIGBENCH_DOWNLOAD_KIND ")"
                << std::endl;
      return 0;
    case Options::Action::kSummary:
      return print_summary(options->summary_files, options->chart);
    case Options::Action::kSeries:
      break;
  }
  return run_series(*options, argc > 0 ? argv[0] : nullptr);
}
