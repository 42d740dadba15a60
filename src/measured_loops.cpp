// trigbench: the two loops of cosine and sine evaluations that are timed.
#include "measured_loops.h"

#include <cmath>

#include "benchmark_state.h"

#if defined(_MSC_VER)
// Call the library functions rather than expanding them inline.
#pragma function(cos, sin)
#endif

namespace trigbench {

void run_calibration_sweep(const double* values) {
  BenchmarkState& state = benchmark_state;
  for (state.loop_index = 0; state.loop_index < state.operation_count;
       ++state.loop_index) {
    const std::uint32_t j =
        pass_remainder(state.loop_index, state.sample_count);
    // The calibration only needs the time the calls take.
    static_cast<void>(std::cos(values[j]));
    static_cast<void>(std::sin(values[state.sample_count - 1 - j]));
  }
}

void run_timed_passes(double* values) {
  BenchmarkState& state = benchmark_state;
  do {
    const std::uint32_t j = pass_remainder(state.loop_index, state.half_count);
    values[j] = std::cos(values[state.sample_count - 1 - j]);
    values[state.half_count + j] = std::sin(values[state.half_count - j]);
    ++state.loop_index;
  } while (state.loop_index < state.operation_count);
}

}  // namespace trigbench
