// trigbench: the two loops of cosine and sine evaluations that are timed.
#include "measured_loops.h"

#include <cmath>

#if defined(_MSC_VER)
// Call the library functions rather than expanding them inline.
#pragma function(cos, sin)
#endif

namespace {
// The calibration discards its results. A volatile store is something the
// compiler may neither drop nor see through, and costs just that store.
volatile double discarded_result;

inline void keep(double value) { discarded_result = value; }
}  // namespace

void run_calibration_sweep(const double* values, std::uint32_t sample_count,
                           std::uint64_t pass_count) {
  // j counts alongside the pass instead of being pass % sample_count: the
  // same index without a division in every pass.
  std::uint32_t j = 0;
  for (std::uint64_t pass = 0; pass < pass_count; ++pass) {
    keep(std::cos(values[j]));
    keep(std::sin(values[sample_count - 1 - j]));
    if (++j == sample_count) j = 0;
  }
}

std::uint64_t run_timed_passes(double* values, std::uint32_t sample_count,
                               std::uint64_t pass_count) {
  const std::uint32_t half_count = sample_count / 2;
  std::uint32_t j = 0;  // pass % half_count
  std::uint64_t pass = 0;
  do {
    values[j] = std::cos(values[sample_count - 1 - j]);
    values[half_count + j] = std::sin(values[half_count - j]);
    ++pass;
    if (++j == half_count) j = 0;
  } while (pass < pass_count);
  return pass;
}
