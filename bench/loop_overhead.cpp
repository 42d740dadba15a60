// trigbench: what the program's measured loops cost per pass beyond the cos
// and sin calls themselves. Two baselines make the same calls on the same
// data in the same order: a bare loop with fixed bounds and nothing else,
// and the straightforward form of the loops, which keeps its counters in
// program-wide variables and computes j = index mod count every pass.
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
#include <vector>

#include "measured_loops.h"
#include "pseudo_random.h"

namespace {
constexpr std::uint32_t kSamples = 40000;
constexpr std::uint32_t kHalf = kSamples / 2;
constexpr std::uint64_t kPasses = kSamples;  // one batch: a buffer's length

std::vector<double> sample_values() {
  std::vector<double> values(kSamples);
  PseudoRandom generator = startup_generator();
  fill_with_square_roots(values.data(), kSamples, generator);
  return values;
}

// The timed loop's values settle into -1 to 1 after a first round, where cos
// and sin are cheaper; measure there, as most of a real timed run is.
std::vector<double> settled_values() {
  std::vector<double> values = sample_values();
  run_timed_passes(values.data(), kSamples, kSamples);
  return values;
}

// The bare loops: the same calls on the same data, with fixed bounds and
// nothing else.
void bare_calibration_sweep(const double* v) {
  for (std::uint32_t j = 0; j < kSamples; ++j) {
    benchmark::DoNotOptimize(std::cos(v[j]));
    benchmark::DoNotOptimize(std::sin(v[kSamples - 1 - j]));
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

// The straightforward form's program-wide counters: external, so that the
// compiler must assume cos and sin may change them, as it must for a
// program's globals.
std::uint32_t straightforward_sample_count = kSamples;
std::uint32_t straightforward_half_count = kHalf;
std::uint32_t straightforward_operation_count = kPasses;
std::uint32_t straightforward_loop_index = 0;

namespace {
void straightforward_calibration_sweep(const double* v) {
  for (straightforward_loop_index = 0;
       straightforward_loop_index < straightforward_operation_count;
       ++straightforward_loop_index) {
    const std::uint32_t j =
        straightforward_loop_index % straightforward_sample_count;
    benchmark::DoNotOptimize(std::cos(v[j]));
    benchmark::DoNotOptimize(std::sin(v[straightforward_sample_count - 1 - j]));
  }
}

void straightforward_timed_passes(double* v) {
  straightforward_loop_index = 0;
  do {
    const std::uint32_t j =
        straightforward_loop_index % straightforward_half_count;
    v[j] = std::cos(v[straightforward_sample_count - 1 - j]);
    v[straightforward_half_count + j] =
        std::sin(v[straightforward_half_count - j]);
    ++straightforward_loop_index;
  } while (straightforward_loop_index < straightforward_operation_count);
  benchmark::ClobberMemory();
}

void count_passes(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}

void ProgramCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) run_calibration_sweep(values.data(), kSamples, kPasses);
  count_passes(state);
}

void BareCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) bare_calibration_sweep(values.data());
  count_passes(state);
}

void StraightforwardCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) straightforward_calibration_sweep(values.data());
  count_passes(state);
}

void ProgramTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        run_timed_passes(values.data(), kSamples, kPasses));
  }
  count_passes(state);
}

void BareTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) bare_timed_passes(values.data());
  count_passes(state);
}

void StraightforwardTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) straightforward_timed_passes(values.data());
  count_passes(state);
}

// Runs `program` and `baseline` back to back each iteration and reports, as
// "program_vs_baseline_%", how much longer the program's loop took: the
// median over iterations of program time / baseline time - 1, in per cent.
// Negative: the program's loop is the faster.
template <class Program, class Baseline>
void paired(benchmark::State& state, Program program, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  bool program_first = true;
  for (auto _ : state) {
    Clock::duration program_time{}, baseline_time{};
    for (int turn = 0; turn < 2; ++turn) {
      const bool run_program = (turn == 0) == program_first;
      const Clock::time_point start = Clock::now();
      if (run_program) {
        program();
      } else {
        baseline();
      }
      (run_program ? program_time : baseline_time) = Clock::now() - start;
    }
    ratios.push_back(std::chrono::duration<double>(program_time).count() /
                     std::chrono::duration<double>(baseline_time).count());
    program_first = !program_first;
  }
  const auto middle =
      ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["program_vs_baseline_%"] = 100 * (*middle - 1);
}

void PairedCalibrationSweep(benchmark::State& state, bool straightforward) {
  const std::vector<double> values = sample_values();
  paired(
      state, [&] { run_calibration_sweep(values.data(), kSamples, kPasses); },
      [&] {
        if (straightforward) {
          straightforward_calibration_sweep(values.data());
        } else {
          bare_calibration_sweep(values.data());
        }
      });
}

void PairedTimedPasses(benchmark::State& state, bool straightforward) {
  std::vector<double> program_values = settled_values();
  std::vector<double> baseline_values = program_values;
  paired(
      state,
      [&] {
        benchmark::DoNotOptimize(
            run_timed_passes(program_values.data(), kSamples, kPasses));
      },
      [&] {
        if (straightforward) {
          straightforward_timed_passes(baseline_values.data());
        } else {
          bare_timed_passes(baseline_values.data());
        }
      });
}
}  // namespace

BENCHMARK(ProgramCalibrationSweep);
BENCHMARK(BareCalibrationSweep);
BENCHMARK(StraightforwardCalibrationSweep);
BENCHMARK(ProgramTimedPasses);
BENCHMARK(BareTimedPasses);
BENCHMARK(StraightforwardTimedPasses);
BENCHMARK_CAPTURE(PairedCalibrationSweep, vs_bare, false)->MinTime(2);
BENCHMARK_CAPTURE(PairedCalibrationSweep, vs_straightforward, true)->MinTime(2);
BENCHMARK_CAPTURE(PairedTimedPasses, vs_bare, false)->MinTime(2);
BENCHMARK_CAPTURE(PairedTimedPasses, vs_straightforward, true)->MinTime(2);

BENCHMARK_MAIN();
