// trigbench: the two loops of cosine and sine evaluations that are timed.
#pragma once

#include <cstdint>

namespace trigbench {

// Both loops count in benchmark_state, in place, and call the C library's
// scalar cos and sin directly, one pass after another. The program, its
// tests and the loop benchmark are built without fast-math and with the
// compiler's cos and sin built-ins turned off, which keeps each call a real
// call: never removed, merged into sincos, reordered or vectorised. The
// end-to-end tests check this on the built executable.

// One calibration sweep over a buffer of benchmark_state.sample_count
// values. Sets loop_index to 0, then makes operation_count passes: pass i,
// with j = i mod sample_count, evaluates cos(values[j]) and then
// sin(values[sample_count - 1 - j]) and discards both results. Leaves the
// buffer unchanged and loop_index at operation_count.
// REQUIRES: sample_count >= 1.
void run_calibration_sweep(const double* values);

// The timed loop. Makes one pass, then more while loop_index <
// operation_count: pass i, with h = half_count and j = i mod h, stores
// cos(values[sample_count - 1 - j]) in values[j] and then
// sin(values[h - j]) in values[h + j]; the sine reads after the cosine has
// stored, so at h - j == j it takes the sine of the fresh cosine. Starts
// from loop_index as the caller set it (0 in a run) and leaves it at the
// passes made, at least one.
// REQUIRES: half_count >= 1, half_count == sample_count / 2.
void run_timed_passes(double* values);

// index mod divisor: which buffer element a pass starts from. It takes one
// 32-bit division while the index fits in 32 bits, as every pass does on
// today's machines; a 64-bit division would cost far more on many
// processors, and on 32-bit ones it is a call into the compiler's runtime.
// Past 2^32 it still uses only 32-bit divisions.
// REQUIRES: 1 <= divisor <= 65535, as every sample count is.
inline std::uint32_t pass_remainder(std::uint64_t index,
                                    std::uint32_t divisor) {
  const auto low = static_cast<std::uint32_t>(index);
  const auto high = static_cast<std::uint32_t>(index >> 32);
  if (high == 0) return low % divisor;
  // index = high * 2^32 + low, and 2^32 mod divisor equals
  // (2^32 - divisor) mod divisor. Each factor is below 2^16, so their
  // product fits in 32 bits.
  const std::uint32_t two_to_32 = (std::uint32_t{0} - divisor) % divisor;
  const std::uint32_t from_high = high % divisor * two_to_32 % divisor;
  const std::uint32_t sum = from_high + low % divisor;  // below 2 * divisor
  return sum < divisor ? sum : sum - divisor;
}

}  // namespace trigbench
