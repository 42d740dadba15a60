// trigbench: obtaining and releasing the one heap array of sample values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// How the sample buffer's memory is requested and given back. Tests replace
// it to make requests fail.
struct SampleAllocator {
  // Returns nullptr when the request fails; never throws.
  double* (*allocate)(std::size_t count);
  void (*release)(double* values);
};

// new (std::nothrow) double[] and delete[].
SampleAllocator system_allocator();

// Owns the sample buffer and hands it back to its allocator when destroyed.
using SampleBuffer = std::unique_ptr<double[], void (*)(double*)>;

// Each failed request is retried with this many fewer values.
inline constexpr std::uint32_t kSampleCountStep = 1000;

// Requests `sample_count` values, lowering `sample_count` by 1000 after each
// failure (40000, 39000, 38000, ...). Gives up, returning an empty buffer,
// once even 1000 values cannot be had; `sample_count` is then left at 1000.
SampleBuffer obtain_sample_buffer(std::uint32_t& sample_count,
                                  const SampleAllocator& allocator);
