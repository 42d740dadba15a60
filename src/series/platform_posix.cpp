// trigbench-series: Linux and other POSIX systems. Each run is started with
// posix_spawn() while this program is pinned to the run's core, so the run
// is pinned from its first instruction; this program then keeps off that
// core until the run ends, where it may use another. Interrupts are held
// blocked and taken with sigtimedwait(), so none can slip in between a check
// and a wait. An interrupt is passed on to the run, and this program then ends
// by it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "machine_facts.h"
#include "platform.h"

extern char** environ;

namespace trigbench::series {
namespace {

// The interrupts, in the order they are acted on when several came.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A run that has not ended this long after being told to is killed.
constexpr auto kGracePeriod = std::chrono::seconds(5);

sigset_t watched;  // the interrupts not ignored at the start
sigset_t held;     // those, and SIGCHLD to be woken by a run's end
sigset_t reset_in_runs;
sigset_t mask_at_start;
int received = 0;
bool sigpipe_ignored_at_start = false;

// The first of the watched interrupts that is pending, or 0.
int pending_interrupt() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  for (const int interrupt : kInterrupts) {
    if (sigismember(&watched, interrupt) && sigismember(&pending, interrupt))
      return interrupt;
  }
  return 0;
}

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) +
         static_cast<double>(time.tv_usec) / 1e6;
}

// Where the C library cannot close the run's other files as it starts,
// they are marked to close on exec() here, just before.
void close_on_exec_beyond_standard_files() {
#if !(defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34))
  DIR* folder = opendir("/dev/fd");
  if (!folder) return;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > STDERR_FILENO && fd != own) {
      const int flags = fcntl(fd, F_GETFD);
      if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
  }
  closedir(folder);
#endif
}

std::string c_library() {
#if defined(__GLIBC__) && defined(TRIGBENCH_SERIES_STATIC)
  return "GNU C library " + std::to_string(__GLIBC__) + "." +
         std::to_string(__GLIBC_MINOR__) + ", linked into the program (static)";
#elif defined(__GLIBC__)
  return std::string("GNU C library ") + gnu_get_libc_version() +
         ", the system's (shared)";
#elif defined(__APPLE__)
  return "the system's (libSystem)";
#else
  return "unknown";
#endif
}

std::string error_text(int error) { return std::strerror(error); }

// Why `program` cannot be started, or "" if nothing says so. Asked before
// the spawn: where vfork() is only emulated (qemu-user), a failed exec
// shows only as an exit status of 127.
std::string start_refusal(const std::string& program) {
  struct stat file;
  if (stat(program.c_str(), &file) != 0)
    return "cannot start it: " + error_text(errno);
  if (S_ISDIR(file.st_mode)) return "cannot start it: it is a folder";
  if (!S_ISREG(file.st_mode)) return "cannot start it: it is not a file";
  if (access(program.c_str(), X_OK) != 0)
    return "cannot start it: " + error_text(errno);
  return "";
}

// This thread's cores around a run. It narrows itself to the run's core to
// start the run, which inherits them and so is pinned from its first
// instruction; while the run goes on it keeps off that core where it may
// use another, so that its own wakings never take the run's processor; and
// after the run it is back on all its cores.
struct SeriesCores {
#if defined(__linux__)
  cpu_set_t own;
  cpu_set_t during_run;
#endif
};

// 0, or why this thread cannot run on `core` alone.
int narrow_to(int core, SeriesCores& cores) {
#if defined(__linux__)
  CPU_ZERO(&cores.own);
  sched_getaffinity(0, sizeof cores.own, &cores.own);
  cores.during_run = cores.own;
  cpu_set_t one_core;
  CPU_ZERO(&one_core);
  CPU_SET(static_cast<std::size_t>(core), &one_core);
  return sched_setaffinity(0, sizeof one_core, &one_core) == 0 ? 0 : errno;
#else
  // No way to pin a process to a core here: a run that claimed to be
  // pinned would not be, so none starts.
  static_cast<void>(core);
  static_cast<void>(cores);
  return ENOTSUP;
#endif
}

void step_off(int core, SeriesCores& cores) {
#if defined(__linux__)
  CPU_CLR(static_cast<std::size_t>(core), &cores.during_run);
  if (CPU_COUNT(&cores.during_run) == 0) cores.during_run = cores.own;
  sched_setaffinity(0, sizeof cores.during_run, &cores.during_run);
#else
  static_cast<void>(core);
  static_cast<void>(cores);
#endif
}

// Cores given to this program from outside while the run went on stand.
void back_on_own_cores(const SeriesCores& cores) {
#if defined(__linux__)
  cpu_set_t now;
  CPU_ZERO(&now);
  if (sched_getaffinity(0, sizeof now, &now) == 0 &&
      CPU_EQUAL(&now, &cores.during_run)) {
    sched_setaffinity(0, sizeof cores.own, &cores.own);
  }
#else
  static_cast<void>(cores);
#endif
}

// Starts `program` with `output` as its standard output, the default
// action for the signals this program holds, an empty signal mask and no
// other open file. posix_spawn rather than fork: an exec that fails is
// reported here. Returns the run's process, or -1 with `message` saying why.
pid_t spawn(const std::string& program, int output, std::string& message) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &reset_in_runs);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  close_on_exec_beyond_standard_files();
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t run = -1;
  const int error = posix_spawn(&run, program.c_str(), &actions, &attributes,
                                arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) return run;
  message = "cannot start it: " + error_text(error);
  return -1;
}

// Spawns the run pinned to `core`, this thread then off it (`cores`).
pid_t spawn_pinned(const std::string& program, int core, int output,
                   SeriesCores& cores, std::string& message) {
  const int error = narrow_to(core, cores);
  if (error != 0) {
    message = "cannot pin it to core " + std::to_string(core) + ": " +
              error_text(error);
    return -1;
  }
  const pid_t run = spawn(program, output, message);
  if (run < 0) {
    back_on_own_cores(cores);
  } else {
    step_off(core, cores);
  }
  return run;
}

void note_end(int status, const rusage& usage,
              std::chrono::steady_clock::time_point started,
              RunOutcome& outcome) {
  outcome.user_seconds = seconds_of(usage.ru_utime);
  outcome.system_seconds = seconds_of(usage.ru_stime);
  outcome.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  if (WIFEXITED(status)) {
    outcome.kind = RunOutcome::Kind::kExited;
    outcome.status = WEXITSTATUS(status);
  } else {
    outcome.kind = RunOutcome::Kind::kSignalled;
    outcome.status = WTERMSIG(status);
  }
}

// Waits for the run to end, calling `every_second` at the start and about
// once a second. True once it has ended (`outcome` says how); false as soon
// as an interrupt has come.
bool wait_for_end(pid_t run, std::chrono::steady_clock::time_point started,
                  const std::function<void()>& every_second,
                  RunOutcome& outcome) {
  if (every_second) every_second();
  auto next_second = started + std::chrono::seconds(1);
  for (;;) {
    // Woken at once by the run's end or an interrupt, and four times a
    // second besides: some emulators (qemu-i386) never hand a held signal
    // to this wait, though they keep it pending.
    siginfo_t info;
    timespec quarter_second{0, 250000000};
    const int signal_number = sigtimedwait(&held, &info, &quarter_second);
    if (signal_number > 0 && signal_number != SIGCHLD) received = signal_number;
    if (interrupt_received() != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(run, &status, WNOHANG, &usage) == run) {
      note_end(status, usage, started, outcome);
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (every_second && now >= next_second) {
      every_second();
      next_second = now + std::chrono::seconds(1);
    }
  }
}

// Passes the interrupt received on to the run, which has a few seconds to
// end as it likes; then it is killed.
void stop_within_grace(pid_t run, std::chrono::steady_clock::time_point started,
                       RunOutcome& outcome) {
  kill(run, received);
  const auto deadline = std::chrono::steady_clock::now() + kGracePeriod;
  sigset_t run_ended;
  sigemptyset(&run_ended);
  sigaddset(&run_ended, SIGCHLD);
  int status = 0;
  rusage usage{};
  while (wait4(run, &status, WNOHANG, &usage) != run) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(run, SIGKILL);
      while (wait4(run, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    timespec tenth_second{0, 100000000};
    sigtimedwait(&run_ended, nullptr, &tenth_second);
  }
  note_end(status, usage, started, outcome);
  outcome.kind = RunOutcome::Kind::kInterrupted;
  outcome.status = received;
}

}  // namespace

std::vector<int> usable_cores() {
  std::vector<int> cores;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (std::size_t core = 0; core < CPU_SETSIZE; ++core) {
      if (CPU_ISSET(core, &set)) cores.push_back(static_cast<int>(core));
    }
    return cores;
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  for (long core = 0; core < (online > 0 ? online : 1); ++core) {
    cores.push_back(static_cast<int>(core));
  }
  return cores;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void use_utf8_console() {}

void ignore_broken_pipes() {
  struct sigaction current;
  sigpipe_ignored_at_start = sigaction(SIGPIPE, nullptr, &current) == 0 &&
                             current.sa_handler == SIG_IGN;
  signal(SIGPIPE, SIG_IGN);
}

std::string program_beside_this_one(const char* argv0) {
  std::string self;
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    self.assign(path, static_cast<std::size_t>(length));
  } else if (argv0 && std::strchr(argv0, '/')) {
    self = argv0;
  } else {
    return "trigbench";  // found by nothing: the run then fails to start
  }
  return self.substr(0, self.rfind('/') + 1) + "trigbench";
}

void hold_interrupts() {
  sigemptyset(&watched);
  for (const int interrupt : kInterrupts) {
    struct sigaction current;
    if (sigaction(interrupt, nullptr, &current) == 0 &&
        current.sa_handler == SIG_IGN) {
      continue;
    }
    sigaddset(&watched, interrupt);
  }
  // A run's end must leave a status to wait for, even if SIGCHLD was
  // ignored when this program started.
  signal(SIGCHLD, SIG_DFL);
  held = watched;
  sigaddset(&held, SIGCHLD);
  reset_in_runs = held;
  // Ignored here only so that a closed pipe is a failed write.
  if (!sigpipe_ignored_at_start) sigaddset(&reset_in_runs, SIGPIPE);
  sigprocmask(SIG_BLOCK, &held, &mask_at_start);
}

void release_interrupts() {
  if (const int interrupt = interrupt_received()) end_by_interrupt(interrupt);
  sigprocmask(SIG_SETMASK, &mask_at_start, nullptr);
}

int interrupt_received() {
  if (received == 0) received = pending_interrupt();
  return received;
}

void end_by_interrupt(int interrupt) {
  std::fflush(nullptr);
  signal(interrupt, SIG_DFL);
  raise(interrupt);  // pending here until unblocked
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, interrupt);
  sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
  // Still here: the first process of a PID namespace, which no signal ends
  // by its default action, ends as a shell reports a signal.
  _exit(128 + interrupt);
}

bool error_output_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int terminal_width() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

RunOutcome run_pinned(const std::string& program, int core,
                      const std::string& output_path,
                      const std::function<void()>& every_second) {
  RunOutcome outcome;
  const int output =
      open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    outcome.message = "cannot write " + output_path + ": " + error_text(errno);
    return outcome;
  }
  SeriesCores cores;
  pid_t run = -1;
  outcome.message = start_refusal(program);
  const auto started = std::chrono::steady_clock::now();
  if (outcome.message.empty())
    run = spawn_pinned(program, core, output, cores, outcome.message);
  close(output);
  if (run < 0) return outcome;
  if (!wait_for_end(run, started, every_second, outcome))
    stop_within_grace(run, started, outcome);
  back_on_own_cores(cores);
  return outcome;
}

MachineFacts machine_facts(int core) {
  MachineFacts facts;
  struct utsname names;
  if (uname(&names) == 0) {
    facts.host = names.nodename;
    facts.architecture = names.machine;
    facts.kernel =
        std::string(names.sysname) + " " + names.release + " " + names.version;
  } else {
    facts.host = facts.architecture = facts.kernel = "unknown";
  }
  facts.processor = processor_of_core("", core);
  facts.os = operating_system("");
  facts.c_library = c_library();
  return facts;
}

int default_core(const std::vector<int>& cores) {
  return fastest_core("", cores);
}

std::string load_average() {
  double load[3];
  if (getloadavg(load, 3) != 3)
    return "none (the system keeps no load average)";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

std::string describe_signal(int signal) {
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

}  // namespace trigbench::series
