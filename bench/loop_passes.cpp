// trigbench: makes a given number of passes of each measured loop and of its
// reference loop, for callgrind to count the instructions that each pass
// executes outside the C library (bench/loop_instructions.py).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchmark_state.h"
#include "measured_loops.h"
#include "reference_loops.h"
#include "sample_values.h"

namespace {
constexpr std::uint32_t kSamples = 40000;
constexpr std::uint32_t kHalf = kSamples / 2;
}  // namespace

// Usage: loop_passes PASSES. Each of the four loops is entered once and
// makes PASSES passes over the sample buffer as a run fills it.
int main(int argc, char** argv) {
  const unsigned long long passes =
      argc == 2 ? std::strtoull(argv[1], nullptr, 10) : 0;
  if (passes == 0 || passes > UINT32_MAX) {
    std::fprintf(stderr, "usage: loop_passes PASSES (1 to 2^32 - 1)\n");
    return 2;
  }
  using trigbench::benchmark_state;
  std::vector<double> values = trigbench::filled_sample_buffer(kSamples);
  const std::vector<double> filled = values;

  benchmark_state.operation_count = passes;
  trigbench::run_calibration_sweep(values.data());
  benchmark_state.half_count = kHalf;
  benchmark_state.loop_index = 0;
  trigbench::run_timed_passes(values.data());

  values = filled;
  reference_sample_count = kSamples;
  reference_half_count = kHalf;
  reference_operation_count = static_cast<std::uint32_t>(passes);
  reference_calibration_sweep(values.data());
  reference_timed_passes(values.data());
  return 0;
}
