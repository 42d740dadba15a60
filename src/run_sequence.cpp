// trigbench: the run sequence, from the banner to the measured rate.
#include "run_sequence.h"

#include "benchmark_state.h"
#include "measured_loops.h"
#include "millisecond_clock.h"
#include "report.h"

namespace trigbench {

std::uint64_t operations_per_second(std::uint64_t passes,
                                    std::int64_t elapsed_seconds) {
  const std::uint64_t seconds =
      elapsed_seconds > 0 ? static_cast<std::uint64_t>(elapsed_seconds) : 1;
  // floor(2 * passes / seconds) without forming 2 * passes, which could
  // overflow: 2 * (q * s + r) / s = 2q + 2r / s, and 2r < 2s fits.
  const std::uint64_t quotient = passes / seconds;
  const std::uint64_t remainder = passes % seconds;
  // Floor of 2 * passes / seconds without overflow. For example, 7 passes over 2 seconds gives
  // quotient 3 and remainder 1, so 2 * 3 + 2 / 2 = 7, the same as floor(14 / 2).
  return 2 * quotient + 2 * remainder / seconds;
}

void calibrate(std::ostream& out, ReadClockMs read_clock_ms,
               const double* values) {
  BenchmarkState& state = benchmark_state;
  write_calibration_start(out);
  // Sweeps grow from a quarter of the buffer. With 40000 samples they run 10000, then 50000, then
  // 90000 passes, until one lasts long enough.
  state.operation_count = state.sample_count / 4;
  for (;;) {
    state.start_stamp = read_clock_ms();
    run_calibration_sweep(values);
    state.end_stamp = read_clock_ms();
    if (state.end_stamp - state.start_stamp >= kSweepThresholdMs) break;
    state.operation_count += state.sample_count;
  }
  // A last sweep of 90000 passes gives a timed run of 2700000 passes.
  state.operation_count = timed_run_length(state.operation_count);
  write_operation_count(out, state.operation_count);
}

void timed_run(std::ostream& out, ReadClockMs read_clock_ms, double* values) {
  BenchmarkState& state = benchmark_state;
  write_timed_run_start(out);
  state.loop_index = 0;
  state.half_count = state.sample_count / 2;
  // Only the passes lie between the two clock readings.
  state.start_stamp = whole_seconds(read_clock_ms());
  run_timed_passes(values);
  state.end_stamp = whole_seconds(read_clock_ms());
  // The passes leave their count in loop_index, so it has to be saved here before the table loop
  // below reuses loop_index as its row counter.
  state.operation_count = state.loop_index;

  write_empty_line(out);
  for (state.loop_index = 0; state.loop_index < kReferenceRowCount;
       ++state.loop_index) {
    write_reference_row(out, state.loop_index);
  }
  write_empty_line(out);
  write_rate(out, operations_per_second(state.operation_count,
                                        state.end_stamp - state.start_stamp));
  write_closing_advice(out);
}

int run_benchmark(std::ostream& out, std::ostream& err,
                  const Platform& platform, PseudoRandom& generator) {
  BenchmarkState& state = benchmark_state;
  write_banner(out);
  // This may lower sample_count, so the generated line and calibration see the count that was
  // actually allocated.
  double* const values = obtain_sample_buffer(platform.allocate_samples);
  if (!values) {
    write_allocation_failure(err, state.sample_count);
    return kExitNoMemory;
  }
  fill_sample_buffer(values, generator);
  write_generated(out, state.sample_count);

  calibrate(out, platform.read_clock_ms, values);
  timed_run(out, platform.read_clock_ms, values);
  // The buffer is released only after timed_run, because both phases read it.
  platform.release_samples(values);
  return 0;
}

}  // namespace trigbench
