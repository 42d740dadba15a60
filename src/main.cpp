// trigbench: estimates a computer's power in scientific calculations by
// timing cosine and sine evaluations. Takes no input; ignores its arguments.
#include <csignal>
#include <iostream>

#include "millisecond_clock.h"
#include "pseudo_random.h"
#include "run_sequence.h"
#include "sample_buffer.h"

namespace {
// Made ready before main() starts the run, as the clock's origin is.
trigbench::PseudoRandom generator = trigbench::startup_generator();
}  // namespace

int main() {
#ifdef SIGPIPE
  // A reader that goes away must not kill the run: the write fails, the
  // stream goes quiet, and the run still ends with status 0.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const trigbench::Platform system = {trigbench::read_steady_clock_ms,
                                      trigbench::new_sample_array,
                                      trigbench::delete_sample_array};
  return trigbench::run_benchmark(std::cout, std::cerr, system, generator);
}
