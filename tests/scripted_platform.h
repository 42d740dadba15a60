// Stand-ins for the system's clock and memory, for tests. A run takes them
// as plain functions, without context, so their scripts are program-wide.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "run_sequence.h"

namespace trigbench {

// Returns the scripted millisecond readings in order. Past the end of the
// script each reading jumps a day ahead, so that any sweep ends the
// calibration and a run that reads the clock too often still ends: compare
// `reads` with the script's length to catch it.
struct ScriptedClock {
  static inline std::vector<std::int64_t> readings;
  static inline std::size_t reads = 0;

  static std::int64_t read() {
    constexpr std::int64_t kOneDayMs = 86400000;
    const std::int64_t last = readings.empty() ? 0 : readings.back();
    const std::size_t index = reads++;
    if (index < readings.size()) return readings[index];
    return last +
           kOneDayMs * static_cast<std::int64_t>(index + 1 - readings.size());
  }
};

// Fails the first `failures_left` requests, records every request's count
// and counts the arrays given back. The array it gives holds NaN, which no
// sample value is, so that `unwritten()` can say how many of its values a
// run has not yet written.
struct ScriptedMemory {
  static inline int failures_left = 0;
  static inline std::vector<std::uint32_t> requested;
  static inline int releases = 0;
  static inline double* given = nullptr;  // until given back

  static double* allocate(std::uint32_t count) {
    requested.push_back(count);
    if (failures_left > 0) {
      --failures_left;
      return nullptr;
    }
    given = new double[count];
    std::fill_n(given, count, std::numeric_limits<double>::quiet_NaN());
    return given;
  }

  static void release(double* values) {
    ++releases;
    if (values == given) given = nullptr;
    delete[] values;
  }

  // The values of the array given that are still NaN; -1 while no array is
  // given.
  static long unwritten() {
    if (!given) return -1;
    return static_cast<long>(
        std::count_if(given, given + requested.back(),
                      [](double v) { return std::isnan(v); }));
  }
};

// Starts new scripts: the clock's readings, and how many requests for
// memory fail before one succeeds.
inline Platform scripted_platform(std::vector<std::int64_t> readings,
                                  int failed_requests = 0) {
  ScriptedClock::readings = std::move(readings);
  ScriptedClock::reads = 0;
  ScriptedMemory::failures_left = failed_requests;
  ScriptedMemory::requested.clear();
  ScriptedMemory::releases = 0;
  ScriptedMemory::given = nullptr;
  return {ScriptedClock::read, ScriptedMemory::allocate,
          ScriptedMemory::release};
}

// The scripted clock with the program's own allocation.
inline Platform scripted_clock_platform(std::vector<std::int64_t> readings) {
  Platform platform = scripted_platform(std::move(readings));
  platform.allocate_samples = new_sample_array;
  platform.release_samples = delete_sample_array;
  return platform;
}

}  // namespace trigbench
