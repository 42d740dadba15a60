// A test-only build of the whole program with a scripted clock: each
// argument is one millisecond reading, returned in order (without
// arguments, the words of TRIGBENCH_SCRIPTED_READINGS are, for
// trigbench-series, which starts its program with none). It lets platforms
// where the real executable's clock cannot be interposed, such as Windows,
// run the complete report with a clock the test controls. The shipped
// trigbench has no such hook.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "run_sequence.h"
#include "scripted_platform.h"

int main(int argc, char** argv) {
  using namespace trigbench;
  std::vector<std::int64_t> readings;
  for (int i = 1; i < argc; ++i) {
    readings.push_back(std::strtoll(argv[i], nullptr, 10));
  }
  if (const char* words = std::getenv("TRIGBENCH_SCRIPTED_READINGS");
      argc == 1 && words) {
    std::istringstream in(words);
    for (std::int64_t reading = 0; in >> reading;) readings.push_back(reading);
  }
  if (readings.empty()) {
    std::cerr << "usage: scripted_trigbench READING_MS...\n";
    return 2;
  }
  const Platform platform = scripted_clock_platform(readings);
  PseudoRandom generator = startup_generator();
  const int status = run_benchmark(std::cout, std::cerr, platform, generator);
  if (ScriptedClock::reads != ScriptedClock::readings.size()) {
    std::cerr << "scripted_trigbench: " << ScriptedClock::reads
              << " clock readings, " << ScriptedClock::readings.size()
              << " scripted\n";
    return 3;
  }
  return status;
}
