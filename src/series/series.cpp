// trigbench-series: a series of runs of trigbench, each pinned to one core,
// each report kept with the facts that make it comparable.
#include "series.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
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
#include "version.h"

namespace trigbench::series {
namespace {

namespace fs = std::filesystem;

// A fact of this build, in the record of a program it did not come with.
const char* const kNotBeside = "unknown (--program names another)";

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

// The local time of day `seconds` from now, 14:32.
std::string clock_in(double seconds) {
  const std::time_t then =
      std::time(nullptr) + static_cast<std::time_t>(std::lround(seconds));
  char text[16] = "";
  if (const std::tm* local = std::localtime(&then))
    std::strftime(text, sizeof text, "%H:%M", local);
  return text;
}

std::string describe_end(const RunOutcome& outcome) {
  if (outcome.kind == RunOutcome::Kind::kExited) {
    return "ended with exit status " + std::to_string(outcome.status);
  }
  return "was ended by " + describe_signal(outcome.status);
}

// Why an existing `folder` cannot take the reports: only a folder named by
// --out, and empty, can (`code`: what asking whether it is empty gave).
std::string unusable_folder(const std::string& folder, bool named,
                            const std::error_code& code) {
  return folder + " already exists" +
         (code    ? ": " + code.message()
          : named ? " and is not an empty folder"
                  : "; start again in a moment");
}

// Whether a report can be written in `folder`: the first run's partial
// report, made and removed again.
bool can_write_in(const std::string& folder, std::string& error) {
  const std::string probe = utf8_text(utf8_path(folder) / "run-1.txt.partial");
  if (!write_file(probe, "", false, error)) {
    error = "cannot write in the folder " + folder + ": " + error;
    return false;
  }
  std::error_code ignored;
  fs::remove(utf8_path(probe), ignored);
  return true;
}

// A run's files in the report folder.
struct RunFiles {
  std::string base;     // run-N, to which .facts and .unreadable are added
  std::string report;   // run-N.txt, once the run has written it whole
  std::string partial;  // run-N.txt.partial, while the run writes it
};

RunFiles run_files(const std::string& folder, int run) {
  RunFiles files;
  files.base = utf8_text(utf8_path(folder) / ("run-" + std::to_string(run)));
  files.report = files.base + ".txt";
  files.partial = files.report + ".partial";
  return files;
}

// What a run that ended well adds to its record: its result and its times.
void add_results(RunRecord& record, const RunResult& result,
                 const RunOutcome& outcome, const std::string& report) {
  record.rate = std::to_string(result.rate);
  record.operations_to_perform = std::to_string(result.operations_to_perform);
  record.timed_seconds = std::to_string(result.seconds);
  record.user_seconds = seconds_text(outcome.user_seconds);
  record.system_seconds = seconds_text(outcome.system_seconds);
  record.wall_seconds = seconds_text(outcome.wall_seconds);
  record.report = report;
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

// A series of runs. It owns its report folder and its table, and whatever
// way it ends (an error, an interrupt, the last run), a folder or a table
// made for it and left empty goes again. Its own lines (its start, each
// run's line and the summary) go to `out`, whose `out_name` a failed write
// names; notes, messages and the status line to standard error.
class Series {
 public:
  Series(const Options& options, std::string program, int core,
         std::ostream& out, const char* out_name)
      : options_(options),
        program_(std::move(program)),
        core_(core),
        out_(out),
        out_name_(out_name) {}
  Series(const Series&) = delete;
  Series& operator=(const Series&) = delete;
  ~Series();

  // Runs the series; the exit status. An interrupt ends the program.
  int run();

 private:
  // Each step that gives a bool gives false where the series stops, its
  // message printed.
  bool open();
  bool make_report_folder(std::string& error);
  bool announce();
  bool run_and_keep(int run);
  RunRecord facts_of_run(int run) const;
  RunOutcome run_one(int run, const std::string& partial);
  void draw_status(int run, const std::string& partial,
                   std::chrono::steady_clock::time_point started);
  bool ended_well(int run, const RunOutcome& outcome, const RunFiles& files);
  std::optional<RunResult> read_run_report(int run, const RunFiles& files);
  bool keep_report(const RunRecord& record, const RunFiles& files);
  bool append_record(const RunRecord& record);
  bool print_run_line(int run, const RunResult& result);
  void end_if_interrupted(const std::string& when);
  [[noreturn]] void end_interrupted(int interrupt, const std::string& what);
  bool stop(const std::string& message);
  bool flushed_out() { return flushed(out_, out_name_); }
  void tidy();

  const Options& options_;
  const std::string program_;
  const int core_;
  std::ostream& out_;
  const char* const out_name_;
  std::optional<TableAppender> table_;
  std::string folder_;
  bool folder_made_ = false;
  MachineFacts machine_;
  CpuLimit limit_;
  StatusLine status_;
  std::vector<RunResult> results_;
  std::vector<RunTimes> times_;
  double seconds_of_runs_ = 0;
};

Series::~Series() {
  // Tidying is best effort: the series has said why it ended, and a
  // destructor has no way to say more.
  try {
    tidy();
  } catch (...) {
  }
}

int Series::run() {
  if (!open() || !announce()) return kExitFailure;
  for (int run = 1; run <= options_.runs; ++run) {
    if (!run_and_keep(run)) return kExitFailure;
  }
  end_if_interrupted(" after the last run, before the summary");
  out_ << series_summary_text(results_, times_, limit_.text);
  return flushed_out() ? 0 : kExitFailure;
}

// The table and the report folder, ready; the machine's facts read.
bool Series::open() {
  std::string error;
  if (options_.csv) {
    table_ = TableAppender::open(*options_.csv, error);
    if (!table_) end_if_interrupted(" while the table was read");
    if (!table_) return stop(error);
  }
  if (!make_report_folder(error)) return stop(error);
  machine_ = machine_facts(core_);
  limit_ = cpu_limit("");
  return true;
}

// The folder for the reports: made, or named by --out and empty, and one a
// report can be written in.
bool Series::make_report_folder(std::string& error) {
  folder_ = options_.out ? *options_.out
                         : "trigbench-series-" + utc_time("%Y%m%d-%H%M%S");
  const fs::path path = utf8_path(folder_);
  std::error_code code;
  const fs::file_status status = fs::status(path, code);
  if (code && status.type() != fs::file_type::not_found) {
    error = "cannot use the folder " + folder_ + ": " + code.message();
    return false;
  }
  if (status.type() != fs::file_type::not_found) {
    if (!options_.out || status.type() != fs::file_type::directory ||
        !fs::is_empty(path, code) || code) {
      error = unusable_folder(folder_, options_.out.has_value(), code);
      return false;
    }
  } else if (!fs::create_directories(path, code)) {
    error = "cannot make the folder " + folder_ + ": " +
            (code ? code.message() : reason(0));
    return false;
  } else {
    folder_made_ = true;
  }
  return can_write_in(folder_, error);
}

// The note that a container's host name is its own, and the series' first
// line.
bool Series::announce() {
  if (!options_.name &&
      in_container("", std::getenv("KUBERNETES_SERVICE_HOST"))) {
    std::cerr << "trigbench-series: note: this runs in a container, whose host"
                 " name ("
              << machine_.host
              << ") is its own: give the machine's name with --name NAME, which"
                 " the table and --summary group by (Podman: --name"
                 " \"$(hostname)\" after the image; Kubernetes: the node's"
                 " name, from spec.nodeName)\n";
  }
  out_ << "trigbench-series: " << options_.runs
       << (options_.runs == 1 ? " run" : " runs") << " of " << program_
       << ", pinned to core " << core_ << "; reports in " << folder_ << '\n';
  return flushed_out();
}

// Run `run`, from its facts to its line; false when the series stops there.
bool Series::run_and_keep(int run) {
  RunRecord record = facts_of_run(run);
  end_if_interrupted(" before run " + std::to_string(run));
  const RunFiles files = run_files(folder_, run);
  const RunOutcome outcome = run_one(run, files.partial);
  if (!ended_well(run, outcome, files)) return false;
  const std::optional<RunResult> result = read_run_report(run, files);
  if (!result) return false;
  add_results(record, *result, outcome, files.report);
  if (!keep_report(record, files) || !append_record(record)) return false;
  results_.push_back(*result);
  times_.push_back(
      {outcome.user_seconds, outcome.system_seconds, outcome.wall_seconds});
  return print_run_line(run, *result);
}

// The record of run `run`'s facts, as they stand before it starts.
RunRecord Series::facts_of_run(int run) const {
  const bool beside = !options_.program;
  RunRecord record;
  record.date_utc = utc_time("%Y-%m-%dT%H:%M:%SZ");
  record.machine = options_.name.value_or(machine_.host);
  record.host = machine_.host;
  record.processor = machine_.processor;
  record.architecture = machine_.architecture;
  record.os = machine_.os;
  record.kernel = machine_.kernel;
  record.c_library = beside ? machine_.c_library : kNotBeside;
  record.trigbench_version = beside ? TRIGBENCH_VERSION : kNotBeside;
  record.download_kind = beside ? TRIGBENCH_DOWNLOAD_KIND : kNotBeside;
  record.program = program_;
  record.core = std::to_string(core_);
  record.load_before = load_average();
  record.cpu_max = limit_.text;
  record.run = std::to_string(run);
  return record;
}

// Run `run`, pinned, writing its report to `partial`, with the status line
// redrawn while it goes on.
RunOutcome Series::run_one(int run, const std::string& partial) {
  const auto started = std::chrono::steady_clock::now();
  const auto show_status = [&] { draw_status(run, partial, started); };
  const RunOutcome outcome =
      run_pinned(program_, core_, partial,
                 status_.shown ? std::function<void()>(show_status) : nullptr);
  status_.clear();
  seconds_of_runs_ += outcome.wall_seconds;
  return outcome;
}

// The status line of run `run`, started at `started`: its phase, from the
// report so far, and once a run has ended, when the series will.
void Series::draw_status(int run, const std::string& partial,
                         std::chrono::steady_clock::time_point started) {
  std::string so_far;
  std::string unread;
  read_file(partial, so_far, unread);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  double left = -1;
  if (!results_.empty()) {
    const double per_run = seconds_of_runs_ / static_cast<double>(run - 1);
    left = std::max(per_run - seconds, 0.0) +
           per_run * static_cast<double>(options_.runs - run);
  }
  status_.draw(status_text(run, options_.runs, phase_of_report(so_far), seconds,
                           left, left < 0 ? "" : clock_in(left)));
}

// Whether run `run` ended as a run should, with exit status 0. Otherwise its
// report goes and the series stops: on an interrupt, by the interrupt.
bool Series::ended_well(int run, const RunOutcome& outcome,
                        const RunFiles& files) {
  using Kind = RunOutcome::Kind;
  if (outcome.kind == Kind::kExited && outcome.status == 0) return true;
  std::error_code ignored;
  fs::remove(utf8_path(files.partial), ignored);
  const std::string which = "run " + std::to_string(run);
  if (outcome.kind == Kind::kInterrupted) {
    end_interrupted(outcome.status,
                    "; " + which + " stopped and its report removed");
  }
  if (outcome.kind == Kind::kNotStarted)
    return stop(which + ": " + program_ + ": " + outcome.message);
  return stop(which + ": " + program_ + " " + describe_end(outcome) +
              "; the series stops");
}

// Run `run`'s report, read. One that cannot be read is kept, as
// run-N.unreadable, and the series stops.
std::optional<RunResult> Series::read_run_report(int run,
                                                 const RunFiles& files) {
  std::string text;
  std::string error;
  std::optional<RunResult> result;
  if (read_file(files.partial, text, error)) result = read_report(text);
  if (result) return result;
  std::error_code ignored;
  fs::rename(utf8_path(files.partial), utf8_path(files.base + ".unreadable"),
             ignored);
  stop("run " + std::to_string(run) + ": " + program_ +
       " wrote no complete report (kept as " + files.base +
       ".unreadable); the series stops");
  return std::nullopt;
}

// The run's facts beside its report, which takes its final name.
bool Series::keep_report(const RunRecord& record, const RunFiles& files) {
  std::string error;
  if (!write_file(files.base + ".facts", facts_text(record), false, error))
    return stop("cannot write " + files.base + ".facts: " + error);
  std::error_code renamed;
  fs::rename(utf8_path(files.partial), utf8_path(files.report), renamed);
  if (renamed)
    return stop("cannot rename " + files.partial + ": " + renamed.message());
  return true;
}

bool Series::append_record(const RunRecord& record) {
  std::string error;
  if (table_ && !table_->append(record, error)) return stop(error);
  return true;
}

bool Series::print_run_line(int run, const RunResult& result) {
  out_ << "run " << run << " of " << options_.runs << ": " << result.rate
       << " oper/sec, " << result.operations_to_perform
       << " operations to perform, timed run " << result.seconds << " s\n";
  return flushed_out();
}

void Series::end_if_interrupted(const std::string& when) {
  if (const int interrupt = interrupt_received())
    end_interrupted(interrupt, when);
}

// Ends the series, and this program, by `interrupt`: what was complete is
// kept, the rest tidied.
void Series::end_interrupted(int interrupt, const std::string& what) {
  out_.flush();
  std::cerr << "trigbench-series: interrupted" << what;
  if (results_.size() == 1)
    std::cerr << ", the complete run kept in " << folder_;
  if (results_.size() > 1)
    std::cerr << ", the " << results_.size() << " complete runs kept in "
              << folder_;
  std::cerr << std::endl;
  tidy();
  end_by_interrupt(interrupt);
}

// Stops the series with `message` (the destructor tidies). Always false.
bool Series::stop(const std::string& message) {
  fail(message);
  return false;
}

// A folder or a table made for this series and left empty goes again.
void Series::tidy() {
  std::error_code code;
  if (folder_made_ && fs::is_empty(utf8_path(folder_), code))
    fs::remove(utf8_path(folder_), code);
  if (table_) table_->tidy();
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
  std::string program =
      options.program.value_or(program_beside_this_one(argv0));
  // With the table on standard output, the series' own lines go to standard
  // error, so that standard output is the table alone.
  const bool table_out = options.csv == kStandardStream;
  Series series(options, std::move(program), core,
                table_out ? std::cerr : std::cout,
                table_out ? "standard error" : "standard output");
  return series.run();
}

}  // namespace trigbench::series
