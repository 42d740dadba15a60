// trigbench: what the program's measured loops cost per pass beyond the cos
// and sin calls themselves. Two baselines make the same calls on the same
// data in the same order: the reference loop, a pass in its plainest form,
// with 32-bit program-wide counters and j = index mod count on every pass,
// whose cost the program's loops must match; and a bare loop with fixed
// bounds and nothing else, the least any loop can cost.
//
// The plain benchmarks time each loop on its own. The paired ones run the
// program's loop and a baseline back to back in every iteration,
// alternating which goes first, and report the median of their time ratios:
// that cancels most of the drift in clock speed and load that separates two
// benchmarks run minutes apart on a shared machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "benchmark_state.h"
#include "measured_loops.h"
#include "reference_loops.h"
#include "sample_values.h"

namespace {
using trigbench::benchmark_state;

constexpr std::uint32_t kSamples = 40000;
constexpr std::uint32_t kHalf = kSamples / 2;
constexpr std::uint64_t kPasses = kSamples;  // one batch: a buffer's length

// Every benchmark starts from here: the sample buffer as a run fills it,
// and the reference loops' state for batches of kPasses passes.
std::vector<double> sample_values() {
  reference_sample_count = kSamples;
  reference_half_count = kHalf;
  reference_operation_count = static_cast<std::uint32_t>(kPasses);
  return trigbench::filled_sample_buffer(kSamples);
}

// The program's loops, as a run enters them: a calibration sweep of kPasses
// passes, and kPasses timed passes from pass 0.
void program_calibration_sweep(const double* values) {
  benchmark_state.sample_count = kSamples;
  benchmark_state.operation_count = kPasses;
  trigbench::run_calibration_sweep(values);
}

void program_timed_passes(double* values) {
  benchmark_state.sample_count = kSamples;
  benchmark_state.half_count = kHalf;
  benchmark_state.operation_count = kPasses;
  benchmark_state.loop_index = 0;
  trigbench::run_timed_passes(values);
}

// The timed loop's values settle into -1 to 1 after a first round, where cos
// and sin are cheaper; measure there, as most of a real timed run is.
std::vector<double> settled_values() {
  std::vector<double> values = sample_values();
  program_timed_passes(values.data());
  return values;
}

// The bare loops: the same calls on the same data, with fixed bounds and
// nothing else.
void bare_calibration_sweep(const double* v) {
  for (std::uint32_t j = 0; j < kSamples; ++j) {
    static_cast<void>(std::cos(v[j]));
    static_cast<void>(std::sin(v[kSamples - 1 - j]));
  }
}

void bare_timed_passes(double* v) {
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t j = 0; j < kHalf; ++j) {
      v[j] = std::cos(v[kSamples - 1 - j]);
      v[kHalf + j] = std::sin(v[kHalf - j]);
    }
  }
  benchmark::ClobberMemory();
}

}  // namespace

namespace {
void count_passes(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}

void ProgramCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) program_calibration_sweep(values.data());
  count_passes(state);
}

void BareCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) bare_calibration_sweep(values.data());
  count_passes(state);
}

void ReferenceCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) reference_calibration_sweep(values.data());
  count_passes(state);
}

void ProgramTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) program_timed_passes(values.data());
  count_passes(state);
}

void BareTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) bare_timed_passes(values.data());
  count_passes(state);
}

void ReferenceTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) reference_timed_passes(values.data());
  count_passes(state);
}

// The median of `ratios` - 1, in per cent.
double median_percent(std::vector<double>& ratios) {
  const auto middle =
      ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return 100 * (*middle - 1);
}

// Runs `program` and `baseline` back to back each iteration and reports, as
// "program_vs_baseline_%", how much longer the program's loop took: the
// median over iterations of program time / baseline time - 1, in per cent.
// Negative: the program's loop is the faster. "program_vs_baseline_cpu_%"
// is the same in processor time (std::clock), which leaves out the time
// the process waits while other work has the core: on a busy machine, that
// wait lands in one loop of a pair and not the other.
template <class Program, class Baseline>
void paired(benchmark::State& state, Program program, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios, cpu_ratios;
  bool program_first = true;
  for (auto _ : state) {
    Clock::duration program_time{}, baseline_time{};
    std::clock_t program_cpu = 0, baseline_cpu = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool run_program = (turn == 0) == program_first;
      const Clock::time_point start = Clock::now();
      const std::clock_t cpu_start = std::clock();
      if (run_program) {
        program();
      } else {
        baseline();
      }
      (run_program ? program_cpu : baseline_cpu) = std::clock() - cpu_start;
      (run_program ? program_time : baseline_time) = Clock::now() - start;
    }
    ratios.push_back(std::chrono::duration<double>(program_time).count() /
                     std::chrono::duration<double>(baseline_time).count());
    cpu_ratios.push_back(static_cast<double>(program_cpu) /
                         static_cast<double>(baseline_cpu));
    program_first = !program_first;
  }
  state.counters["program_vs_baseline_%"] = median_percent(ratios);
  state.counters["program_vs_baseline_cpu_%"] = median_percent(cpu_ratios);
}

void PairedCalibrationSweep(benchmark::State& state, bool reference) {
  const std::vector<double> values = sample_values();
  paired(
      state, [&] { program_calibration_sweep(values.data()); },
      [&] {
        if (reference) {
          reference_calibration_sweep(values.data());
        } else {
          bare_calibration_sweep(values.data());
        }
      });
}

void PairedTimedPasses(benchmark::State& state, bool reference) {
  std::vector<double> program_values = settled_values();
  std::vector<double> baseline_values = program_values;
  paired(
      state, [&] { program_timed_passes(program_values.data()); },
      [&] {
        if (reference) {
          reference_timed_passes(baseline_values.data());
        } else {
          bare_timed_passes(baseline_values.data());
        }
      });
}
}  // namespace

BENCHMARK(ProgramCalibrationSweep);
BENCHMARK(ReferenceCalibrationSweep);
BENCHMARK(BareCalibrationSweep);
BENCHMARK(ProgramTimedPasses);
BENCHMARK(ReferenceTimedPasses);
BENCHMARK(BareTimedPasses);

// The paired benchmarks run for at least 2 seconds each, or for the seconds
// that --paired_min_time=SECONDS gives: the loop cost check runs them for
// less, to fit in a test's time.
int main(int argc, char** argv) {
  double paired_min_time = 2;
  const std::string flag = "--paired_min_time=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.compare(0, flag.size(), flag) == 0) {
      paired_min_time = std::atof(argument.c_str() + flag.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!(paired_min_time > 0)) {
    std::fprintf(stderr, "loop_overhead: --paired_min_time needs seconds\n");
    return 1;
  }
  for (const bool reference : {true, false}) {
    benchmark::RegisterBenchmark(reference
                                     ? "PairedCalibrationSweep/vs_reference"
                                     : "PairedCalibrationSweep/vs_bare",
                                 PairedCalibrationSweep, reference)
        ->MinTime(paired_min_time);
  }
  for (const bool reference : {true, false}) {
    benchmark::RegisterBenchmark(reference ? "PairedTimedPasses/vs_reference"
                                           : "PairedTimedPasses/vs_bare",
                                 PairedTimedPasses, reference)
        ->MinTime(paired_min_time);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
