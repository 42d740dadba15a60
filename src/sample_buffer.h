// trigbench: obtaining the one heap array of sample values.
#pragma once

#include <cstdint>

namespace trigbench {

// Requests an array of `count` doubles; returns nullptr, never throws, when
// the request fails.
using AllocateSamples = double* (*)(std::uint32_t count);
// Gives back an array that AllocateSamples returned.
using ReleaseSamples = void (*)(double* values);

// Each failed request is retried with this many fewer values.
inline constexpr std::uint32_t kSampleCountStep = 1000;

// Requests benchmark_state.sample_count values, lowering sample_count by
// 1000 after each failure (40000, 39000, 38000, ...). Gives up, returning
// nullptr, once even 1000 values cannot be had; sample_count is then left
// at 1000, the count it asked for last.
double* obtain_sample_buffer(AllocateSamples allocate);

// The program's own allocation: new (std::nothrow) double[count], and
// delete[].
double* new_sample_array(std::uint32_t count);
void delete_sample_array(double* values);

}  // namespace trigbench
