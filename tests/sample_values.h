// The sample buffer as a run fills it, for the tests and the loop benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "benchmark_state.h"
#include "pseudo_random.h"

namespace trigbench {

// Sets benchmark_state.sample_count to `count` and returns a buffer of that
// many values, filled as a run fills its sample buffer.
inline std::vector<double> filled_sample_buffer(std::uint32_t count) {
  std::vector<double> values(count);
  benchmark_state.sample_count = count;
  PseudoRandom generator = startup_generator();
  fill_sample_buffer(values.data(), generator);
  return values;
}

// `count` distinct values, 0.5, 1.75, 3.0, ...: whichever element a loop
// reads, its value says which it was.
inline std::vector<double> distinct_values(std::uint32_t count) {
  std::vector<double> values(count);
  for (std::uint32_t i = 0; i < count; ++i) values[i] = 0.5 + 1.25 * i;
  return values;
}

}  // namespace trigbench
