// trigbench: real elapsed time since start-up, in milliseconds and seconds.
#pragma once

#include <cstdint>

namespace trigbench {

// Reads a monotonic clock, which never jumps when the system time is set,
// as whole milliseconds (truncated) since an origin taken during program
// start-up, before main() runs.
std::int64_t read_steady_clock_ms();

// Converts a millisecond reading to whole seconds the way an x87 FPU does
// it: the reading times the 64-bit-significand value nearest to 0.001,
// rounded to a 64-bit significand, truncated toward zero. That constant lies
// just below 1/1000, so some exact multiples of 1000 come out one second
// short (1000 -> 0, 2000 -> 1, 6000 -> 5) and others do not (5000 -> 5,
// 9000 -> 9). Computed with integers so that every platform gives the same
// answer. Readings count from start-up and are never negative; should one
// be, it counts as 0.
std::int64_t whole_seconds(std::int64_t milliseconds);

}  // namespace trigbench
