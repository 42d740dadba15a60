// trigbench: what the program's measured loops cost per pass beyond the cos
// and sin calls themselves, against bare loops making the same calls on the
// same data.
//
// The plain benchmarks time each loop on its own. The paired ones run the
// program's loop and the bare loop back to back in every iteration,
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

// Runs `program` and `bare` back to back each iteration and reports, as
// "program_vs_bare_%", how much longer the program's loop took: the median
// over iterations of program time / bare time - 1, in per cent.
template <class Program, class Bare>
void paired(benchmark::State& state, Program program, Bare bare) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  bool program_first = true;
  for (auto _ : state) {
    Clock::duration program_time{}, bare_time{};
    for (int turn = 0; turn < 2; ++turn) {
      const bool run_program = (turn == 0) == program_first;
      const Clock::time_point start = Clock::now();
      if (run_program) {
        program();
      } else {
        bare();
      }
      (run_program ? program_time : bare_time) = Clock::now() - start;
    }
    ratios.push_back(std::chrono::duration<double>(program_time).count() /
                     std::chrono::duration<double>(bare_time).count());
    program_first = !program_first;
  }
  const auto middle =
      ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["program_vs_bare_%"] = 100 * (*middle - 1);
}

void PairedCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  paired(
      state, [&] { run_calibration_sweep(values.data(), kSamples, kPasses); },
      [&] { bare_calibration_sweep(values.data()); });
}

void PairedTimedPasses(benchmark::State& state) {
  std::vector<double> program_values = settled_values();
  std::vector<double> bare_values = program_values;
  paired(
      state,
      [&] {
        benchmark::DoNotOptimize(
            run_timed_passes(program_values.data(), kSamples, kPasses));
      },
      [&] { bare_timed_passes(bare_values.data()); });
}
}  // namespace

BENCHMARK(ProgramCalibrationSweep);
BENCHMARK(BareCalibrationSweep);
BENCHMARK(ProgramTimedPasses);
BENCHMARK(BareTimedPasses);
BENCHMARK(PairedCalibrationSweep)->MinTime(2);
BENCHMARK(PairedTimedPasses)->MinTime(2);

BENCHMARK_MAIN();
