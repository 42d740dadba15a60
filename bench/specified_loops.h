// trigbench's loop benchmark: the measured loops written out literally as
// specified, over 32-bit program-wide variables with a division on every
// pass: the reference the program's own loops are compared with.
#pragma once

#include <cstdint>

// The specified loops' program-wide state, unsigned 32-bit.
extern std::uint32_t specified_sample_count;
extern std::uint32_t specified_half_count;
extern std::uint32_t specified_operation_count;
extern std::uint32_t specified_loop_index;

// specified_operation_count passes of cos(v[j]) and then
// sin(v[count - 1 - j]), j = index mod specified_sample_count; the results
// are discarded.
void specified_calibration_sweep(const double* v);

// At least one pass, j = index mod specified_half_count: v[j] gets
// cos(v[count - 1 - j]), then v[half + j] gets sin(v[half - j]).
void specified_timed_passes(double* v);
