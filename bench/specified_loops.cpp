// trigbench's loop benchmark: the measured loops written out literally as
// specified. A file of its own, compiled like the program's loops, so that
// both are out-of-line functions over program-wide variables that the
// compiler must assume cos and sin may change.
#include "specified_loops.h"

#include <cmath>

std::uint32_t specified_sample_count = 0;
std::uint32_t specified_half_count = 0;
std::uint32_t specified_operation_count = 0;
std::uint32_t specified_loop_index = 0;

void specified_calibration_sweep(const double* v) {
  for (specified_loop_index = 0;
       specified_loop_index < specified_operation_count;
       ++specified_loop_index) {
    const std::uint32_t j = specified_loop_index % specified_sample_count;
    static_cast<void>(std::cos(v[j]));
    static_cast<void>(std::sin(v[specified_sample_count - 1 - j]));
  }
}

void specified_timed_passes(double* v) {
  specified_loop_index = 0;
  do {
    const std::uint32_t j = specified_loop_index % specified_half_count;
    v[j] = std::cos(v[specified_sample_count - 1 - j]);
    v[specified_half_count + j] = std::sin(v[specified_half_count - j]);
    ++specified_loop_index;
  } while (specified_loop_index < specified_operation_count);
}
