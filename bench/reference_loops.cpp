// trigbench's loop benchmark: the measured loops in their plainest form.
// A file of its own, compiled like the program's loops, so that
// both are out-of-line functions over program-wide variables that the
// compiler must assume cos and sin may change.
#include "reference_loops.h"

#include <cmath>

std::uint32_t reference_sample_count = 0;
std::uint32_t reference_half_count = 0;
std::uint32_t reference_operation_count = 0;
std::uint32_t reference_loop_index = 0;

void reference_calibration_sweep(const double* v) {
  for (reference_loop_index = 0;
       reference_loop_index < reference_operation_count;
       ++reference_loop_index) {
    const std::uint32_t j = reference_loop_index % reference_sample_count;
    static_cast<void>(std::cos(v[j]));
    static_cast<void>(std::sin(v[reference_sample_count - 1 - j]));
  }
}

void reference_timed_passes(double* v) {
  reference_loop_index = 0;
  do {
    const std::uint32_t j = reference_loop_index % reference_half_count;
    v[j] = std::cos(v[reference_sample_count - 1 - j]);
    v[reference_half_count + j] = std::sin(v[reference_half_count - j]);
    ++reference_loop_index;
  } while (reference_loop_index < reference_operation_count);
}
