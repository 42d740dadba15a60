// trigbench: obtaining and releasing the one heap array of sample values.
#include "sample_buffer.h"

#include <cstdint>
#include <new>

namespace {
double* allocate_with_new(std::size_t count) {
  // new[] throws rather than returning null for a length it cannot even
  // express, so such a request fails here.
  if (count > PTRDIFF_MAX / sizeof(double)) return nullptr;
  return new (std::nothrow) double[count];
}

void release_with_delete(double* values) { delete[] values; }
}  // namespace

SampleAllocator system_allocator() {
  return {allocate_with_new, release_with_delete};
}

SampleBuffer obtain_sample_buffer(std::uint32_t& sample_count,
                                  const SampleAllocator& allocator) {
  for (;;) {
    if (double* values = allocator.allocate(sample_count)) {
      return SampleBuffer(values, allocator.release);
    }
    // Stop rather than let the count reach zero and wrap: the measured loops
    // need a real buffer to read.
    if (sample_count <= kSampleCountStep) {
      return SampleBuffer(nullptr, allocator.release);
    }
    sample_count -= kSampleCountStep;
  }
}
