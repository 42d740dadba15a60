// trigbench: the two loops of cosine and sine evaluations that are timed.
#pragma once

#include <cstdint>

// Both loops call the C library's scalar cos and sin directly, one pass
// after another, so the time they take is the time those calls take. The
// whole program, its tests and the loop benchmark are built without
// fast-math and with the compiler's cos and sin built-ins turned off, which
// keeps each call a real call: never removed, merged into sincos, reordered
// or vectorised. The end-to-end tests check this on the built executable.

// One calibration sweep of `pass_count` passes over a buffer of
// `sample_count` values, leaving the buffer unchanged. Pass j evaluates
// cos(values[j]) and then sin(values[sample_count - 1 - j]); j wraps to 0
// after sample_count - 1. The results are discarded.
// REQUIRES: sample_count >= 1.
void run_calibration_sweep(const double* values, std::uint32_t sample_count,
                           std::uint64_t pass_count);

// The timed run: performs `pass_count` passes, and at least one, and returns
// how many it performed. With h = sample_count / 2 and j = pass mod h, a
// pass stores cos(values[sample_count - 1 - j]) in values[j] and then
// sin(values[h - j]) in values[h + j]; the sine reads after the cosine has
// stored, so at h - j == j it takes the sine of the fresh cosine.
// REQUIRES: sample_count >= 2.
std::uint64_t run_timed_passes(double* values, std::uint32_t sample_count,
                               std::uint64_t pass_count);
