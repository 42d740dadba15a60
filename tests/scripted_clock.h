// A millisecond clock for tests: returns scripted readings in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ScriptedClock {
  std::vector<std::int64_t> readings;
  std::size_t reads = 0;

  // Past the end of the script each reading jumps a day ahead, so that any
  // sweep ends the calibration and a run that reads the clock too often
  // still ends; compare `reads` with the script's length to catch it.
  std::int64_t now_ms() {
    constexpr std::int64_t kOneDayMs = 86400000;
    const std::int64_t last = readings.empty() ? 0 : readings.back();
    const std::size_t index = reads++;
    if (index < readings.size()) return readings[index];
    return last +
           kOneDayMs * static_cast<std::int64_t>(index + 1 - readings.size());
  }
};
