// Tests for the measured loops: the data flow of their passes, the state
// they leave behind, and the remainder that picks each pass's elements.
#include "measured_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "benchmark_state.h"
#include "fresh_state.h"
#include "sample_values.h"

namespace trigbench {
namespace {
constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;

// The timed loop written out independently, with the modulo spelled out in
// 64 bits, for the passes from `first` up to `end` (at least one).
std::vector<double> reference_timed_run(std::vector<double> values,
                                        std::uint64_t first,
                                        std::uint64_t end) {
  const std::size_t n = values.size();
  const std::size_t half = n / 2;
  std::uint64_t index = first;
  do {
    const auto j = static_cast<std::size_t>(index % half);
    values[j] = std::cos(values[n - 1 - j]);
    values[half + j] = std::sin(values[half - j]);
    ++index;
  } while (index < end);
  return values;
}

using MeasuredLoopsTest = FreshState;
}  // namespace

TEST_F(MeasuredLoopsTest, TimedPassesFollowTheDataFlowPassByPass) {
  struct Case {
    std::uint32_t sample_count;
    std::uint64_t first_pass;
    std::uint64_t operation_count;
    std::uint64_t passes_made;
    const char* what;
  };
  const Case cases[] = {
      {10, 0, 0, 1, "a count of 0 still makes one pass"},
      {8, 0, 1, 1, "pass 0 only"},
      {8, 0, 4, 4, "up to the last pass before j wraps"},
      {8, 0, 5, 5, "j wraps to 0"},
      {8, 0, 13, 13, "several rounds"},
      {9, 0, 7, 7, "odd count: the last element is read, never written"},
      {2, 0, 3, 3, "smallest buffer"},
      {40000, 0, 20001, 20001, "full size, past the wrap"},
      {39001, 0, 19501, 19501, "odd full size: the sine of the fresh cosine"},
      // A pass counter of 32 bits would wrap here and never reach the count.
      {40000, kTwoTo32 - 3, kTwoTo32 + 4, kTwoTo32 + 4, "across 2^32 passes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values = distinct_values(c.sample_count);
    const std::vector<double> expected =
        reference_timed_run(values, c.first_pass, c.operation_count);
    benchmark_state.sample_count = c.sample_count;
    benchmark_state.half_count = c.sample_count / 2;
    benchmark_state.operation_count = c.operation_count;
    benchmark_state.loop_index = c.first_pass;

    run_timed_passes(values.data());

    EXPECT_EQ(values, expected);
    EXPECT_EQ(benchmark_state.loop_index, c.passes_made);
    EXPECT_EQ(benchmark_state.operation_count, c.operation_count);
    EXPECT_EQ(benchmark_state.half_count, c.sample_count / 2);
  }
}

TEST_F(MeasuredLoopsTest, CalibrationSweepCountsFromZeroAndChangesNoValue) {
  for (std::uint64_t passes : {0u, 1u, 7u, 100u}) {
    SCOPED_TRACE(passes);
    std::vector<double> values = distinct_values(7);
    const std::vector<double> original = values;
    benchmark_state.sample_count = 7;
    benchmark_state.operation_count = passes;
    benchmark_state.loop_index = 12345;  // left from an earlier loop

    run_calibration_sweep(values.data());

    EXPECT_EQ(values, original);
    EXPECT_EQ(benchmark_state.loop_index, passes);
    EXPECT_EQ(benchmark_state.operation_count, passes);
    EXPECT_EQ(benchmark_state.sample_count, 7u);
  }
}

TEST(PassRemainderTest, IsTheIndexModuloTheDivisorInEveryRange) {
  const std::uint64_t indexes[] = {0,
                                   1,
                                   39999,
                                   40000,
                                   123456789,
                                   kTwoTo32 - 1,
                                   kTwoTo32,
                                   kTwoTo32 + 1,
                                   3 * kTwoTo32 + 19999,
                                   0x123456789ABCDEFu,
                                   UINT64_MAX};
  const std::uint32_t divisors[] = {1,     2,     3,     1000, 19500,
                                    20000, 39001, 40000, 65535};
  for (std::uint64_t index : indexes) {
    for (std::uint32_t divisor : divisors) {
      EXPECT_EQ(pass_remainder(index, divisor), index % divisor)
          << index << " mod " << divisor;
    }
  }
}

}  // namespace trigbench
