// trigbench: obtaining the one heap array of sample values.
#include "sample_buffer.h"

#include <new>

#include "benchmark_state.h"

namespace trigbench {

double* obtain_sample_buffer(AllocateSamples allocate) {
  BenchmarkState& state = benchmark_state;
  for (;;) {
    if (double* values = allocate(state.sample_count)) return values;
    // Stop rather than let the count reach zero and wrap: the measured loops
    // need a real buffer to read.
    if (state.sample_count <= kSampleCountStep) return nullptr;
    state.sample_count -= kSampleCountStep;
  }
}

double* new_sample_array(std::uint32_t count) {
  return new (std::nothrow) double[count];
}

void delete_sample_array(double* values) { delete[] values; }

}  // namespace trigbench
