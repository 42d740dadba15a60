// trigbench: the run sequence, from the banner to the measured rate.
#pragma once

#include <cstdint>
#include <ostream>

#include "pseudo_random.h"
#include "sample_buffer.h"

namespace trigbench {

// A calibration sweep that takes at least this long ends the calibration.
inline constexpr std::int64_t kSweepThresholdMs = 2000;
// The timed run is this many times the last sweep, about 60 seconds.
inline constexpr std::uint64_t kTimedRunMultiplier = 30;
// Exit status when not even the smallest sample buffer could be allocated.
inline constexpr int kExitNoMemory = 1;

// Milliseconds of real time since start-up.
using ReadClockMs = std::int64_t (*)();

// What a run takes from the system: its clock and the sample buffer's
// memory, each a plain function. main() passes the real ones; tests pass
// scripted ones. They are called only before and after the measured loops,
// never inside them.
struct Platform {
  ReadClockMs read_clock_ms;
  AllocateSamples allocate_samples;
  ReleaseSamples release_samples;
};

// The timed run's length in passes after a last sweep of `sweep_passes`.
constexpr std::uint64_t timed_run_length(std::uint64_t sweep_passes) {
  return sweep_passes * kTimedRunMultiplier;
}

// Trigonometric operations per second: two per pass, truncated. A timed run
// measured as 0 whole seconds counts as 1 second rather than dividing by
// zero. That happens when the calibration's last sweep was slowed to 2
// seconds by something other than its passes (the process stopped with
// Ctrl-Z and resumed, the machine suspended): the timed run is then short,
// and its rate wrong.
std::uint64_t operations_per_second(std::uint64_t passes,
                                    std::int64_t elapsed_seconds);

// The phases of a run, in order, over benchmark_state.

// Sizes the timed run: sweeps of sample_count / 4 passes, then each
// sample_count passes longer, until one takes kSweepThresholdMs or more.
// Leaves operation_count at kTimedRunMultiplier times that sweep's passes.
void calibrate(std::ostream& out, ReadClockMs read_clock_ms,
               const double* values);

// Performs operation_count passes (at least one) between two whole-second
// stamps, leaves operation_count at the passes performed, then writes the
// reference table, the measured rate and the closing advice.
void timed_run(std::ostream& out, ReadClockMs read_clock_ms, double* values);

// The whole run. Returns the exit status: 0, or kExitNoMemory after one line
// on `err` when not even 1000 sample values could be allocated.
int run_benchmark(std::ostream& out, std::ostream& err,
                  const Platform& platform, PseudoRandom& generator);

}  // namespace trigbench
