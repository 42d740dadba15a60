// A stand-in for trigbench in trigbench-series' tests: each start takes the
// first line of the script file named by TRIGBENCH_STAND_IN_SCRIPT (and
// writes the rest back), and does what it says:
//   report RATE COUNT [PAUSE]  a complete report with that rate and operation
//                              count, pausing PAUSE seconds in calibration
//                              and as many in the timed run
//   idle MS RATE COUNT  the same after MS milliseconds asleep, off the core
//   busy MS RATE COUNT  the same after MS milliseconds of processor time
//   exit STATUS         the report's first lines, then exit with STATUS
//   signal NUMBER       the report's first lines, then end by that signal
//   hang                the report's first lines, then wait ten minutes; a
//                       signal that ends it is noted in TRIGBENCH_STAND_IN_LOG
//                       with ".signals" appended ("pid=P signal=S")
//   stubborn            as hang, but ignoring SIGINT, SIGTERM, SIGHUP and
//                       SIGQUIT
//   garbled             text that is no report, exit status 0
// Each start appends "cores=C,... pid=P fds=F,... blocked=S,... ignored=S,..."
// to TRIGBENCH_STAND_IN_LOG: the cores it may run on, its process id, the
// files it has open, and the signals it starts with blocked and ignored
// ("-" for none; "unknown" where the system does not say).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

#include "report.h"

namespace {

std::string allowed_cores() {
  std::string cores;
#ifdef _WIN32
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  for (unsigned core = 0; core < 8 * sizeof process; ++core) {
    if (process & (static_cast<DWORD_PTR>(1) << core)) {
      cores += (cores.empty() ? "" : ",") + std::to_string(core);
    }
  }
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  for (std::size_t core = 0; core < CPU_SETSIZE; ++core) {
    if (CPU_ISSET(core, &set))
      cores += (cores.empty() ? "" : ",") + std::to_string(core);
  }
#endif
  return cores;
}

long process_id() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

#ifdef _WIN32
std::string open_files() { return "unknown"; }
std::string blocked_signals() { return "unknown"; }
std::string ignored_signals() { return "unknown"; }
#else
std::string number_list(const std::vector<int>& numbers) {
  std::string text;
  for (const int number : numbers)
    text += (text.empty() ? "" : ",") + std::to_string(number);
  return text.empty() ? "-" : text;
}

std::string open_files() {
  std::vector<int> files;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) folder = opendir("/dev/fd");
  if (!folder) return "unknown";
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) files.push_back(fd);
  }
  closedir(folder);
  std::sort(files.begin(), files.end());
  return number_list(files);
}

std::string blocked_signals() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::vector<int> numbers;
  for (int number = 1; number < 32; ++number)
    if (sigismember(&mask, number) == 1) numbers.push_back(number);
  return number_list(numbers);
}

std::string ignored_signals() {
  std::vector<int> numbers;
  for (int number = 1; number < 32; ++number) {
    struct sigaction action;
    if (sigaction(number, nullptr, &action) == 0 &&
        action.sa_handler == SIG_IGN)
      numbers.push_back(number);
  }
  return number_list(numbers);
}

char signal_log[4096];

extern "C" void note_signal(int number) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "pid=%ld signal=%d\n",
                                   static_cast<long>(getpid()), number);
  const int fd = open(signal_log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    if (write(fd, line, static_cast<std::size_t>(length)) < 0) {
    }
    close(fd);
  }
  signal(number, SIG_DFL);
  raise(number);
}
#endif

void first_lines(std::ostream& out, std::uint64_t count) {
  trigbench::write_banner(out);
  trigbench::write_generated(out, 40000);
  trigbench::write_calibration_start(out);
  trigbench::write_operation_count(out, count);
  trigbench::write_timed_run_start(out);
}

}  // namespace

int main() {
  const char* script_path = std::getenv("TRIGBENCH_STAND_IN_SCRIPT");
  const char* log_path = std::getenv("TRIGBENCH_STAND_IN_LOG");
  if (!script_path || !log_path) {
    std::cerr << "series_stand_in: set TRIGBENCH_STAND_IN_SCRIPT and _LOG\n";
    return 2;
  }
  // What it started with, before it opens any file of its own.
  const std::string started_with = " fds=" + open_files() +
                                   " blocked=" + blocked_signals() +
                                   " ignored=" + ignored_signals();
  std::vector<std::string> lines;
  {
    std::ifstream in(script_path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  if (lines.empty()) {
    std::cerr << "series_stand_in: the script has no line left\n";
    return 2;
  }
  {
    std::ofstream rest(script_path, std::ios::trunc);
    for (std::size_t i = 1; i < lines.size(); ++i) rest << lines[i] << '\n';
    std::ofstream log(log_path, std::ios::app);
    log << "cores=" << allowed_cores() << " pid=" << process_id()
        << started_with << '\n';
  }
  std::istringstream words(lines.front());
  std::string action;
  words >> action;
  if (action == "idle") {
    long milliseconds = 0;
    words >> milliseconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    action = "report";
  }
  if (action == "busy") {
    // Until it has had MS milliseconds of processor time, however long
    // that takes on a core shared with other tests.
    long milliseconds = 0;
    words >> milliseconds;
    const std::clock_t end =
        std::clock() +
        static_cast<std::clock_t>(milliseconds * CLOCKS_PER_SEC / 1000);
    // Asking for it is a system call: most of the time goes between asks.
    volatile std::uint64_t spins = 0;
    while (std::clock() < end) {
      for (int i = 0; i < 100000; ++i) spins = spins + 1;
    }
    action = "report";
  }
  if (action == "report") {
    std::uint64_t rate = 0;
    std::uint64_t count = 0;
    double pause = 0;
    words >> rate >> count >> pause;
    const auto wait = std::chrono::duration<double>(pause);
    trigbench::write_banner(std::cout);
    trigbench::write_generated(std::cout, 40000);
    trigbench::write_calibration_start(std::cout);
    std::this_thread::sleep_for(wait);
    trigbench::write_operation_count(std::cout, count);
    trigbench::write_timed_run_start(std::cout);
    std::this_thread::sleep_for(wait);
    trigbench::write_empty_line(std::cout);
    for (std::uint64_t row = 0; row < trigbench::kReferenceRowCount; ++row) {
      trigbench::write_reference_row(std::cout, row);
    }
    trigbench::write_empty_line(std::cout);
    trigbench::write_rate(std::cout, rate);
    trigbench::write_closing_advice(std::cout);
    return 0;
  }
  if (action == "exit") {
    int status = 1;
    words >> status;
    first_lines(std::cout, 1000);
    return status;
  }
  if (action == "signal") {
    int number = 0;
    words >> number;
    first_lines(std::cout, 1000);
    std::raise(number);
    return 0;
  }
  if (action == "hang" || action == "stubborn") {
#ifndef _WIN32
    std::snprintf(signal_log, sizeof signal_log, "%s.signals", log_path);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      signal(number, action == "hang" ? note_signal : SIG_IGN);
#endif
    first_lines(std::cout, 1000);
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return 0;
  }
  std::cout << "Segmentation fault? Not a report at all.\n";
  return 0;
}
