// trigbench: estimates a computer's power in scientific calculations by
// timing cosine and sine evaluations. Takes no input; ignores its arguments.
#include <csignal>
#include <iostream>

#include "run_sequence.h"

namespace {
// Alive for the whole run, set up before main() starts it.
BenchmarkState state;
PseudoRandom generator = startup_generator();
}  // namespace

int main() {
#ifdef SIGPIPE
  // A reader that goes away must not kill the run: the write fails, the
  // stream goes quiet, and the run still ends with status 0.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  SteadyMillisecondClock clock;
  return run_benchmark(std::cout, std::cerr, state, generator, clock,
                       system_allocator());
}
