// A sample allocator for tests: it records every request, fails the first
// `failures_left` of them and counts the buffers given back. Allocators are
// plain function pointers, without context, so the script is program-wide.
#pragma once

#include <cstddef>
#include <vector>

#include "sample_buffer.h"

struct ScriptedAllocation {
  static inline int failures_left = 0;
  static inline std::vector<std::size_t> requested;  // in values
  static inline int releases = 0;

  // Starts a new script whose first `failures` requests fail.
  static SampleAllocator failing_first(int failures) {
    failures_left = failures;
    requested.clear();
    releases = 0;
    return {allocate, release};
  }

  static double* allocate(std::size_t count) {
    requested.push_back(count);
    if (failures_left > 0) {
      --failures_left;
      return nullptr;
    }
    return new double[count];
  }

  static void release(double* values) {
    ++releases;
    delete[] values;
  }
};
