// trigbench-series: what it needs from the operating system, implemented
// once per system (platform_posix.cpp, platform_windows.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace trigbench::series {

// This program's arguments after its name, as UTF-8 text (on Windows read
// from the wide command line: the ANSI one has lost what its code page
// lacks).
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Has the console show this program's UTF-8 output as such (on Windows,
// standard output and error on a console are written to it as UTF-16);
// elsewhere it does already.
void use_utf8_console();

// The cores this process may run on, in ascending order.
std::vector<int> usable_cores();

// The trigbench beside this program, in the same folder; `argv0` is the
// name this program was started by, for systems that say no better.
std::string program_beside_this_one(const char* argv0);

// A pipe whose reader has gone is a failed write, with its message and
// status, rather than a SIGPIPE that ends this program without a word.
// Runs still start with SIGPIPE as this program did (hold_interrupts).
// Call first, before anything is written.
void ignore_broken_pipes();

// Takes over the interrupts: Ctrl-C, and where there are signals SIGINT,
// SIGTERM, SIGHUP and SIGQUIT. One that was ignored when this program
// started (as shells start background jobs) stays ignored, here and in the
// runs; the others, even if this program started with them blocked, wait to
// be noticed by the calls below rather than end it. Call once, first
// thing: as the first process of a PID namespace (a container's entrypoint)
// this program loses every interrupt that comes before, as no signal ends
// that process by its default action.
void hold_interrupts();

// Gives the interrupts back as they were at the start, for work that does
// not run the series (help, a summary); one that came meanwhile ends this
// program by it.
void release_interrupts();

// The interrupt received (a signal number; on Windows, one more than the
// console event), or 0 if none has come.
int interrupt_received();

// Ends this program as `interrupt` ends a program that leaves it to the
// system, so that whoever started it (a shell, a loop of series, a
// supervisor) sees what ended it.
[[noreturn]] void end_by_interrupt(int interrupt);

// Whether standard error is a terminal (a person watching), and its width
// in characters, or 0 if it does not say.
bool error_output_is_terminal();
int terminal_width();

struct RunOutcome {
  enum class Kind {
    kExited,       // `status` is its exit status
    kSignalled,    // `status` is the signal that ended it
    kNotStarted,   // `message` says why
    kInterrupted,  // `status` is the interrupt received (interrupt_received)
  };
  Kind kind = Kind::kNotStarted;
  int status = 0;
  std::string message;
  // The run's processor time, in its own code and in the kernel for it, and
  // the time from its start to its end; 0 for a run not started.
  double user_seconds = 0;
  double system_seconds = 0;
  double wall_seconds = 0;
};

// Starts `program` with no arguments, pinned to `core` from its first
// instruction, its standard output `output_path` (made or emptied),
// standard input and error this program's and no other open file, the
// default action for every signal but those ignored when this program
// started, and none blocked; calls `every_second` once at its start and
// about once a second while it runs; and waits for it to end, itself off
// `core` meanwhile where it may use another core, and back on all of them
// after (on systems where it sets its own cores at all). An interrupt
// received meanwhile is passed on to the program, which is killed if it has
// not ended a few seconds later.
RunOutcome run_pinned(const std::string& program, int core,
                      const std::string& output_path,
                      const std::function<void()>& every_second);

// Facts about this machine, as readable text ("unknown" where the system
// does not say).
struct MachineFacts {
  std::string host;
  std::string processor;  // the processor of the core asked about
  std::string architecture;
  std::string os;
  std::string kernel;
  // The C library of a program built as this one is: the trigbench beside it.
  std::string c_library;
};
MachineFacts machine_facts(int core);

// The core a series runs on when none is named: of `cores` (ascending, not
// empty), the highest-numbered of the fastest kind.
int default_core(const std::vector<int>& cores);

// The load average over the last 1, 5 and 15 minutes, or a word that the
// system keeps none.
std::string load_average();

// Describes the signal `signal` ("SIGKILL", ...), or the code that ended a
// Windows program.
std::string describe_signal(int signal);

}  // namespace trigbench::series
