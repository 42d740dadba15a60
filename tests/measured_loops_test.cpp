// Tests for the data flow of the measured loops.
#include "measured_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
std::vector<double> sample_values(std::uint32_t count) {
  std::vector<double> values(count);
  for (std::uint32_t i = 0; i < count; ++i) values[i] = 0.5 + 1.25 * i;
  return values;
}

// The timed loop written out independently, with the modulo spelled out.
std::vector<double> reference_timed_run(std::vector<double> values,
                                        std::uint64_t passes) {
  const std::size_t n = values.size();
  const std::size_t half = n / 2;
  std::uint64_t index = 0;
  do {
    const auto j = static_cast<std::size_t>(index % half);
    values[j] = std::cos(values[n - 1 - j]);
    values[half + j] = std::sin(values[half - j]);
    ++index;
  } while (index < passes);
  return values;
}

}  // namespace

TEST(TimedPassesTest, FollowsTheDataFlowPassByPass) {
  struct Case {
    std::uint32_t sample_count;
    std::uint64_t passes;
    const char* what;
  };
  const Case cases[] = {
      {10, 0, "a count of 0 still makes one pass"},
      {8, 1, "pass 0 only"},
      {8, 4, "up to the last pass before j wraps"},
      {8, 5, "j wraps to 0"},
      {8, 13, "several rounds"},
      {9, 7, "odd count: the last element is read, never written"},
      {2, 3, "smallest buffer"},
      {40000, 20001, "full size, past the wrap"},
      {39001, 19501, "odd full size: the sine of the fresh cosine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values = sample_values(c.sample_count);
    const std::vector<double> expected = reference_timed_run(values, c.passes);
    EXPECT_EQ(run_timed_passes(values.data(), c.sample_count, c.passes),
              std::max<std::uint64_t>(c.passes, 1));
    EXPECT_EQ(values, expected);
  }
}

TEST(CalibrationSweepTest, LeavesTheBufferUnchanged) {
  for (std::uint64_t passes : {0u, 1u, 7u, 100u}) {
    std::vector<double> values = sample_values(7);
    const std::vector<double> original = values;
    run_calibration_sweep(values.data(), 7, passes);
    EXPECT_EQ(values, original) << passes << " passes";
  }
}
