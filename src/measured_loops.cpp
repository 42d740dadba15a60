// trigbench: the two loops of cosine and sine evaluations that are timed.
#include "measured_loops.h"

#include <cmath>
#include <cstddef>

#if defined(_MSC_VER)
// Call the library functions rather than expanding them inline.
#pragma function(cos, sin)
#endif

namespace {
// The calibration discards its results. A volatile store is something the
// compiler may neither drop nor see through, and costs just that store.
volatile double discarded_result;

inline void keep(double value) { discarded_result = value; }

// Both loops walk the buffer in rounds: an inner loop over j = 0, 1, 2, ...
// for as many passes as remain, at most one round's worth. That gives the
// same passes in the same order as computing j = pass mod round length, with
// no division and few live values around the calls.
std::uint32_t passes_this_round(std::uint64_t pass_count, std::uint64_t pass,
                                std::uint32_t round_length) {
  const std::uint64_t remaining = pass_count - pass;
  return remaining < round_length ? static_cast<std::uint32_t>(remaining)
                                  : round_length;
}
}  // namespace

void run_calibration_sweep(const double* values, std::uint32_t sample_count,
                           std::uint64_t pass_count) {
  const double* const top = values + (sample_count - 1);
  for (std::uint64_t pass = 0; pass < pass_count;) {
    const std::uint32_t round =
        passes_this_round(pass_count, pass, sample_count);
    for (std::uint32_t j = 0; j < round; ++j) {
      keep(std::cos(values[j]));
      keep(std::sin(top[-static_cast<std::ptrdiff_t>(j)]));
    }
    pass += round;
  }
}

std::uint64_t run_timed_passes(double* values, std::uint32_t sample_count,
                               std::uint64_t pass_count) {
  const std::uint32_t half_count = sample_count / 2;
  const double* const top = values + (sample_count - 1);
  double* const middle = values + half_count;
  std::uint64_t pass = 0;
  do {
    // round is 0 only when pass_count is 0; the inner loop still makes the
    // one pass that every run makes.
    const std::uint32_t round = passes_this_round(pass_count, pass, half_count);
    std::uint32_t j = 0;
    do {
      values[j] = std::cos(top[-static_cast<std::ptrdiff_t>(j)]);
      middle[j] = std::sin(middle[-static_cast<std::ptrdiff_t>(j)]);
    } while (++j < round);
    pass += j;
  } while (pass < pass_count);
  return pass;
}
