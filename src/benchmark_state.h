// trigbench: the counters and time stamps that every phase of a run shares.
#pragma once

#include <cstdint>

namespace trigbench {

// The sample buffer holds this many values when the first request succeeds.
inline constexpr std::uint32_t kInitialSampleCount = 40000;

// The state of the one run a process makes. It lives in a single
// program-wide object, benchmark_state, from start-up to exit. Every loop
// of the run counts in it: the fill, both measured loops and the reference
// table's rows each set loop_index to 0 and step it, reading and updating
// the fields in memory on every pass. In the measured loops each pass calls
// into the math library, which the compiler must assume may read or change
// any program-wide variable, so nothing of this state is kept in a register
// across a call: a pass reloads after the calls what it reads and stores
// what it changes, which is part of what a pass costs. (Between a store and
// the next use with no call between them, the compiler may keep a value in
// a register too, as it does with loop_index from its increment to the next
// pass's division.)
//
// Pass counts are 64-bit so that nothing wraps however fast the machine is.
// Stamps are milliseconds during calibration and whole seconds during the
// timed run, both counted from program start-up.
struct BenchmarkState {
  // The values in the sample buffer: 40000, less 1000 for each request for
  // memory that failed.
  std::uint32_t sample_count = kInitialSampleCount;
  // The passes of the current calibration sweep; then the timed run's
  // length; after the timed run, the passes it performed.
  std::uint64_t operation_count = 0;
  // The current pass (or value, or table row) of whichever loop is running.
  std::uint64_t loop_index = 0;
  // Half the sample count, rounded down: the timed loop's round length.
  std::uint32_t half_count = 0;
  std::int64_t start_stamp = 0;
  std::int64_t end_stamp = 0;
};

extern BenchmarkState benchmark_state;

}  // namespace trigbench
