// trigbench-series: what it needs from the operating system, implemented
// once per system (platform_posix.cpp, platform_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace trigbench::series {

// This program's arguments after its name, as UTF-8 text (on Windows read
// from the wide command line: the ANSI one has lost what its code page
// lacks).
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Has the console show this program's UTF-8 output as such (on Windows,
// until the program ends); elsewhere it does already.
void use_utf8_console();

// The cores this process may run on, in ascending order.
std::vector<int> usable_cores();

// The trigbench beside this program, in the same folder; `argv0` is the
// name this program was started by, for systems that say no better.
std::string program_beside_this_one(const char* argv0);

// Makes interrupts (Ctrl-C, and SIGTERM where there are signals) wait to be
// noticed by the calls below rather than end this program. Call once first.
void hold_interrupts();

// The exit status an interrupt already received asks for (130 for Ctrl-C,
// 143 for SIGTERM), or 0 if none has come.
int interrupt_received();

struct RunOutcome {
  enum class Kind {
    kExited,       // `status` is its exit status
    kSignalled,    // `status` is the signal that ended it
    kNotStarted,   // `message` says why
    kInterrupted,  // `status` is the exit status the interrupt asks for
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
// instruction, its standard output `output_path` (made or emptied), and
// waits for it to end. An interrupt received meanwhile is passed on to the
// program, which is then waited for.
RunOutcome run_pinned(const std::string& program, int core,
                      const std::string& output_path);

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
