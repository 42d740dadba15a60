// trigbench-series: a series of runs of trigbench, each pinned to one core,
// each report kept with the facts that make it comparable.
#include "series.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "files.h"
#include "machine_facts.h"
#include "platform.h"
#include "report_reading.h"
#include "run_table.h"
#include "statistics.h"
#include "status_line.h"
#include "table_appender.h"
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

// Seconds of a run's times, to the millisecond.
std::string seconds_text(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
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

}  // namespace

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
  std::optional<TableAppender> table;
  if (options.csv) {
    table = TableAppender::open(*options.csv, TRIGBENCH_VERSION, error);
    if (!table) return fail(error);
  }
  // A folder or a table made for this series and left empty goes again.
  const auto tidy_table = [&] {
    if (table) table->tidy();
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

  // With the table on standard output, the series' own lines go to standard
  // error, so that standard output is the table alone.
  std::ostream& lines = options.csv == kStandardStream ? std::cerr : std::cout;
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
  lines << "trigbench-series: " << options.runs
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
    if (table && !table->append(record, error)) return stop(error);
    results.push_back(*result);
    times.push_back(
        {outcome.user_seconds, outcome.system_seconds, outcome.wall_seconds});
    lines << "run " << run << " of " << options.runs << ": " << result->rate
          << " oper/sec, " << result->operations_to_perform
          << " operations to perform, timed run " << result->seconds << " s"
          << '\n';
    if (!flushed_stdout()) return kExitFailure;
  }

  if (const int interrupt = interrupt_received())
    interrupted(interrupt, " after the last run, before the summary");
  lines << series_summary_text(results, times, limit.text);
  return flushed_stdout() ? 0 : kExitFailure;
}

}  // namespace trigbench::series
