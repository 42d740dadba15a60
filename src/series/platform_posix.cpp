// trigbench-series: Linux and other POSIX systems. Each run is started with
// posix_spawn() while this program is pinned to the run's core, so the run
// is pinned from its first instruction; interrupts are held blocked and
// taken with sigtimedwait(), so none can slip in between a check and a wait.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

sigset_t held_signals;
sigset_t mask_before;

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
  sigemptyset(&held_signals);
  sigaddset(&held_signals, SIGINT);
  sigaddset(&held_signals, SIGTERM);
  sigaddset(&held_signals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &held_signals, &mask_before);
}

int interrupt_received() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  if (sigismember(&pending, SIGINT)) return 128 + SIGINT;
  if (sigismember(&pending, SIGTERM)) return 128 + SIGTERM;
  return 0;
}

RunOutcome run_pinned(const std::string& program, int core,
                      const std::string& output_path) {
  RunOutcome outcome;
  const int output =
      open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    outcome.message = "cannot write " + output_path + ": " + error_text(errno);
    return outcome;
  }
  // posix_spawn rather than fork: the run gets its output and the signal
  // mask this program started with, and an exec that fails is reported here.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &mask_before);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  // The run is pinned from its first instruction: it inherits this
  // program's cores, narrowed to one while it starts. Whether the program
  // can be started is asked first, as well: where vfork() is only emulated
  // (qemu-user), a failed exec shows only as an exit status of 127.
  struct stat file;
  int error = stat(program.c_str(), &file) != 0    ? errno
              : !S_ISREG(file.st_mode)             ? EACCES
              : access(program.c_str(), X_OK) != 0 ? errno
                                                   : 0;
  pid_t child = -1;
  const auto started = std::chrono::steady_clock::now();
  if (error != 0) {
    outcome.message = "cannot start it: " + error_text(error);
  } else {
#if defined(__linux__)
    cpu_set_t own_cores;
    CPU_ZERO(&own_cores);
    sched_getaffinity(0, sizeof own_cores, &own_cores);
    cpu_set_t one_core;
    CPU_ZERO(&one_core);
    CPU_SET(static_cast<std::size_t>(core), &one_core);
    error = sched_setaffinity(0, sizeof one_core, &one_core) == 0 ? 0 : errno;
#else
    // No way to pin a process to a core here: a run that claimed to be
    // pinned would not be, so none starts.
    error = ENOTSUP;
#endif
    if (error != 0) {
      outcome.message = "cannot pin it to core " + std::to_string(core) + ": " +
                        error_text(error);
    } else {
      char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
      error = posix_spawn(&child, program.c_str(), &actions, &attributes,
                          arguments, environ);
#if defined(__linux__)
      sched_setaffinity(0, sizeof own_cores, &own_cores);
#endif
      if (error != 0) outcome.message = "cannot start it: " + error_text(error);
    }
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(output);
  if (error != 0) return outcome;

  for (;;) {
    // Woken at once by the run's end or an interrupt, and four times a
    // second besides: some emulators (qemu-i386) never hand a held signal
    // to this wait, though they keep it pending.
    siginfo_t info;
    timespec quarter_second{0, 250000000};
    int signal = sigtimedwait(&held_signals, &info, &quarter_second);
    if (signal != SIGINT && signal != SIGTERM) {
      const int asked = interrupt_received();
      signal = asked != 0 ? asked - 128 : 0;
    }
    if (signal == SIGINT || signal == SIGTERM) {
      kill(child, signal);
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
      outcome.kind = RunOutcome::Kind::kInterrupted;
      outcome.status = 128 + signal;
      return outcome;
    }
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(child, &status, WNOHANG, &usage);
    if (ended == child) {
      const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) +
               static_cast<double>(time.tv_usec) / 1e6;
      };
      outcome.user_seconds = seconds(usage.ru_utime);
      outcome.system_seconds = seconds(usage.ru_stime);
      outcome.wall_seconds = std::chrono::duration<double>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
    }
    if (ended == child && WIFEXITED(status)) {
      outcome.kind = RunOutcome::Kind::kExited;
      outcome.status = WEXITSTATUS(status);
      return outcome;
    }
    if (ended == child && WIFSIGNALED(status)) {
      outcome.kind = RunOutcome::Kind::kSignalled;
      outcome.status = WTERMSIG(status);
      return outcome;
    }
  }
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
