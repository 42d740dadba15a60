// trigbench: the counters and time stamps shared by every phase of a run.
#pragma once

#include <cstdint>

// The sample buffer holds this many values when the first request succeeds.
inline constexpr std::uint32_t kInitialSampleCount = 40000;

// One benchmark run's state. main() keeps a single instance with static
// storage for the whole run; each phase reads and updates it in place.
//
// Pass counts are 64-bit so that nothing wraps however fast the machine is.
// Stamps are milliseconds during calibration and whole seconds during the
// timed run, both counted from program start-up.
struct BenchmarkState {
  std::uint32_t sample_count = kInitialSampleCount;
  std::uint64_t operation_count = 0;
  std::uint64_t loop_index = 0;
  std::uint32_t half_count = 0;
  std::int64_t start_stamp = 0;
  std::int64_t end_stamp = 0;
};
