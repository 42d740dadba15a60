// A millisecond clock for tests: returns scripted readings in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ScriptedClock {
  std::vector<std::int64_t> readings;
  std::size_t reads = 0;

  // Past the end of the script the last reading repeats; compare `reads`
  // with the script's length to see whether that happened.
  std::int64_t now_ms() {
    ++reads;
    return readings[std::min(reads, readings.size()) - 1];
  }
};
