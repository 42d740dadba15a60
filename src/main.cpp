// trigbench: estimates a computer's power in scientific calculations by
// timing cosine and sine evaluations. Takes no input; ignores its arguments.
#include <csignal>
#include <iostream>
#ifdef __linux__
#include <unistd.h>
#endif

#include "millisecond_clock.h"
#include "pseudo_random.h"
#include "run_sequence.h"
#include "sample_buffer.h"

namespace {
// Made ready before main() starts the run, as the clock's origin is.
trigbench::PseudoRandom generator = trigbench::startup_generator();

#ifdef __linux__
// The first process of a PID namespace (a container's entrypoint) gets no
// signal it has not set a handler for: there, interrupt, termination,
// hangup and quit end the run as they end it anywhere else, as a shell
// reports a signal (no signal can end this process by its default action).
extern "C" void end_run(int signal_number) { _exit(128 + signal_number); }
#endif
}  // namespace

int main() {
#ifdef SIGPIPE
  // A reader that goes away must not kill the run: the write fails, the
  // stream goes quiet, and the run still ends with status 0.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef __linux__
  if (getpid() == 1) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      // One ignored by whoever started the container stays ignored.
      if (std::signal(signal_number, end_run) == SIG_IGN)
        std::signal(signal_number, SIG_IGN);
    }
  }
#endif
  const trigbench::Platform system = {trigbench::read_steady_clock_ms,
                                      trigbench::new_sample_array,
                                      trigbench::delete_sample_array};
  return trigbench::run_benchmark(std::cout, std::cerr, system, generator);
}
