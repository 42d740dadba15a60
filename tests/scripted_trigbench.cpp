// A test-only build of the whole program with a scripted clock: each
// argument is one millisecond reading, returned in order. It lets platforms
// where the real executable's clock cannot be interposed, such as Windows,
// run the complete report with a clock the test controls. The shipped
// trigbench has no such hook.
#include <cstdlib>
#include <iostream>

#include "run_sequence.h"
#include "scripted_clock.h"

int main(int argc, char** argv) {
  ScriptedClock clock;
  for (int i = 1; i < argc; ++i) {
    clock.readings.push_back(std::strtoll(argv[i], nullptr, 10));
  }
  if (clock.readings.empty()) {
    std::cerr << "usage: scripted_trigbench READING_MS...\n";
    return 2;
  }
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  const int status = run_benchmark(std::cout, std::cerr, state, generator,
                                   clock, system_allocator());
  if (clock.reads != clock.readings.size()) {
    std::cerr << "scripted_trigbench: " << clock.reads << " clock readings, "
              << clock.readings.size() << " scripted\n";
    return 3;
  }
  return status;
}
