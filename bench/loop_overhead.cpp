// trigbench: what the program's measured loops cost per pass beyond the cos
// and sin calls themselves, against bare loops making the same calls on the
// same data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "measured_loops.h"
#include "pseudo_random.h"

namespace {
constexpr std::uint32_t kSamples = 40000;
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

void ProgramCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  for (auto _ : state) {
    run_calibration_sweep(values.data(), kSamples, kPasses);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}

void BareCalibrationSweep(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  const double* v = values.data();
  for (auto _ : state) {
    for (std::uint32_t j = 0; j < kSamples; ++j) {
      benchmark::DoNotOptimize(std::cos(v[j]));
      benchmark::DoNotOptimize(std::sin(v[kSamples - 1 - j]));
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}

void ProgramTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        run_timed_passes(values.data(), kSamples, kPasses));
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}

void BareTimedPasses(benchmark::State& state) {
  std::vector<double> values = settled_values();
  double* v = values.data();
  constexpr std::uint32_t half = kSamples / 2;
  for (auto _ : state) {
    for (std::uint32_t j = 0; j < half; ++j) {
      v[j] = std::cos(v[kSamples - 1 - j]);
      v[half + j] = std::sin(v[half - j]);
    }
    for (std::uint32_t j = 0; j < half; ++j) {
      v[j] = std::cos(v[kSamples - 1 - j]);
      v[half + j] = std::sin(v[half - j]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kPasses));
}
}  // namespace

BENCHMARK(ProgramCalibrationSweep);
BENCHMARK(BareCalibrationSweep);
BENCHMARK(ProgramTimedPasses);
BENCHMARK(BareTimedPasses);

BENCHMARK_MAIN();
