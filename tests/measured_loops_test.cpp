// Tests for the data flow of the measured loops.
#include "measured_loops.h"

#include <gtest/gtest.h>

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

struct TimedCase {
  std::uint32_t sample_count;
  std::uint64_t passes;
  const char* what;
};
}  // namespace

TEST(TimedPassesTest, FollowsTheDataFlowPassByPass) {
  const TimedCase cases[] = {
      {8, 1, "pass 0 only"},
      {8, 4, "up to the last pass before j wraps"},
      {8, 5, "j wraps to 0"},
      {8, 13, "several rounds"},
      {9, 7, "odd count: the last element is read, never written"},
      {2, 3, "smallest buffer"},
      {40000, 20001, "full size, past the wrap"},
      {39001, 19501, "odd full size, past the wrap"},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values = sample_values(c.sample_count);
    const std::vector<double> expected = reference_timed_run(values, c.passes);
    EXPECT_EQ(run_timed_passes(values.data(), c.sample_count, c.passes),
              c.passes);
    EXPECT_EQ(values, expected);
  }
}

TEST(TimedPassesTest, FirstPassesAtFullSize) {
  std::vector<double> values = sample_values(40000);
  const std::vector<double> original = values;
  run_timed_passes(values.data(), 40000, 1);
  EXPECT_EQ(values[0], std::cos(original[39999]));
  EXPECT_EQ(values[20000], std::sin(original[20000]));

  // Pass 19999 is the last before the wrap: element 20000 then holds the
  // sine stored at pass 0, and element 1 the cosine stored at pass 1.
  values = original;
  run_timed_passes(values.data(), 40000, 20000);
  EXPECT_EQ(values[19999], std::cos(std::sin(original[20000])));
  EXPECT_EQ(values[39999], std::sin(std::cos(original[39998])));
}

TEST(TimedPassesTest, OddCountTakesTheSineOfTheFreshCosine) {
  // With 39001 values the middle pass has half_count - j == j.
  std::vector<double> values = sample_values(39001);
  const std::vector<double> original = values;
  run_timed_passes(values.data(), 39001, 19501);
  EXPECT_EQ(values[39000], original[39000]);
  EXPECT_EQ(values[19500 + 9750], std::sin(values[9750]));
}

TEST(TimedPassesTest, ACountOfZeroStillRunsOnePass) {
  std::vector<double> values = sample_values(10);
  const std::vector<double> expected = reference_timed_run(values, 1);
  EXPECT_EQ(run_timed_passes(values.data(), 10, 0), 1u);
  EXPECT_EQ(values, expected);
}

TEST(CalibrationSweepTest, LeavesTheBufferUnchanged) {
  for (std::uint64_t passes : {0u, 1u, 7u, 100u}) {
    std::vector<double> values = sample_values(7);
    const std::vector<double> original = values;
    run_calibration_sweep(values.data(), 7, passes);
    EXPECT_EQ(values, original) << passes << " passes";
  }
}
