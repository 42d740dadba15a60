// trigbench: the counters and time stamps shared by every phase of a run.
#pragma once

#include <cstdint>

// The sample buffer holds this many values when the first request succeeds.
inline constexpr std::uint32_t kInitialSampleCount = 40000;

// One benchmark run's state. main() keeps a single instance with static
// storage for the whole run, and the phases hand their results on through
// it: the sample count from the buffer's allocation to both measured phases,
// the operation count from the calibration to the timed run, and the stamps
// from around a measured loop to the decision or rate computed from them.
// The measured loops themselves count in local variables.
//
// Pass counts are 64-bit so that nothing wraps however fast the machine is.
// Stamps are milliseconds during calibration and whole seconds during the
// timed run, both counted from program start-up.
struct BenchmarkState {
  std::uint32_t sample_count = kInitialSampleCount;
  // The passes of the current calibration sweep; then the timed run's
  // length; after the timed run, the passes it performed.
  std::uint64_t operation_count = 0;
  std::int64_t start_stamp = 0;
  std::int64_t end_stamp = 0;
};
