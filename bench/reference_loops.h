// trigbench's loop benchmark: the measured loops in their plainest form,
// over 32-bit program-wide variables with a division on every pass: the
// reference the program's own loops are compared with.
#pragma once

#include <cstdint>

// The reference loops' program-wide state, unsigned 32-bit.
extern std::uint32_t reference_sample_count;
extern std::uint32_t reference_half_count;
extern std::uint32_t reference_operation_count;
extern std::uint32_t reference_loop_index;

// reference_operation_count passes of cos(v[j]) and then
// sin(v[count - 1 - j]), j = index mod reference_sample_count; the results
// are discarded.
void reference_calibration_sweep(const double* v);

// At least one pass, j = index mod reference_half_count: v[j] gets
// cos(v[count - 1 - j]), then v[half + j] gets sin(v[half - j]).
void reference_timed_passes(double* v);
