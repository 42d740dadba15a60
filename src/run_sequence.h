// trigbench: the run sequence, from the banner to the measured rate.
#pragma once

#include <cstdint>
#include <ostream>

#include "benchmark_state.h"
#include "measured_loops.h"
#include "millisecond_clock.h"
#include "pseudo_random.h"
#include "report.h"
#include "sample_buffer.h"

// A calibration sweep that takes at least this long ends the calibration.
inline constexpr std::int64_t kSweepThresholdMs = 2000;
// The timed run is this many times the last sweep, about 60 seconds.
inline constexpr std::uint64_t kTimedRunMultiplier = 30;
// Exit status when not even the smallest sample buffer could be allocated.
inline constexpr int kExitNoMemory = 1;

// Trigonometric operations per second: two per pass, truncated. A run
// measured as 0 whole seconds (possible only with a broken clock) counts as
// 1 second rather than dividing by zero.
std::uint64_t operations_per_second(std::uint64_t passes,
                                    std::int64_t elapsed_seconds);

// Sizes the timed run: sweeps of sample_count / 4 passes, then each
// sample_count passes longer, until one takes kSweepThresholdMs or more.
// Leaves operation_count at kTimedRunMultiplier times that sweep's passes.
// Clock provides now_ms(), milliseconds since start-up.
template <class Clock>
void calibrate(std::ostream& out, BenchmarkState& state, const double* values,
               Clock& clock) {
  write_calibration_start(out);
  state.operation_count = state.sample_count / 4;
  for (;;) {
    state.start_stamp = clock.now_ms();
    run_calibration_sweep(values, state.sample_count, state.operation_count);
    state.end_stamp = clock.now_ms();
    if (state.end_stamp - state.start_stamp >= kSweepThresholdMs) break;
    state.operation_count += state.sample_count;
  }
  state.operation_count *= kTimedRunMultiplier;
  write_operation_count(out, state.operation_count);
}

// Performs operation_count passes (at least one) between two whole-second
// stamps, leaves operation_count at the passes performed, then writes the
// reference table, the measured rate and the closing advice.
template <class Clock>
void timed_run(std::ostream& out, BenchmarkState& state, double* values,
               Clock& clock) {
  write_timed_run_start(out);
  // Only the passes lie between the two clock readings.
  state.start_stamp = whole_seconds(clock.now_ms());
  const std::uint64_t passes_performed =
      run_timed_passes(values, state.sample_count, state.operation_count);
  state.end_stamp = whole_seconds(clock.now_ms());
  state.operation_count = passes_performed;

  write_reference_table(out);
  write_rate(out, operations_per_second(state.operation_count,
                                        state.end_stamp - state.start_stamp));
  write_closing_advice(out);
}

// The whole run. Returns the exit status: 0, or kExitNoMemory after one line
// on `err` when not even 1000 sample values could be allocated.
template <class Clock>
int run_benchmark(std::ostream& out, std::ostream& err, BenchmarkState& state,
                  PseudoRandom& generator, Clock& clock,
                  const SampleAllocator& allocator) {
  write_banner(out);
  SampleBuffer buffer = obtain_sample_buffer(state.sample_count, allocator);
  if (!buffer) {
    err << "trigbench: cannot allocate memory for " << kSampleCountStep
        << " sample values" << std::endl;
    return kExitNoMemory;
  }
  fill_with_square_roots(buffer.get(), state.sample_count, generator);
  write_generated(out, state.sample_count);

  calibrate(out, state, buffer.get(), clock);
  timed_run(out, state, buffer.get(), clock);
  buffer.reset();
  return 0;
}
