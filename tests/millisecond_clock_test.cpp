// Tests for the millisecond clock and its conversion to whole seconds.
#include "millisecond_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>

namespace trigbench {

TEST(WholeSecondsTest, ConvertsLikeTheExtendedPrecisionProduct) {
  struct Case {
    std::int64_t milliseconds;
    std::int64_t seconds;
  };
  // Some multiples of 1000 come out one second short.
  const Case cases[] = {
      {0, 0},      {1, 0},
      {999, 0},    {1000, 0},
      {1001, 1},   {1999, 1},
      {2000, 1},   {2001, 2},
      {3000, 2},   {4000, 3},
      {5000, 5},   {6000, 5},
      {7000, 6},   {8000, 7},
      {9000, 9},   {10000, 10},
      {11000, 10}, {12000, 11},
      {13000, 12}, {62000, 61},
      {62400, 62}, {86400000, 86399},
      {-1, 0},     {-2000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole_seconds(c.milliseconds), c.seconds)
        << "reading " << c.milliseconds;
  }
}

TEST(WholeSecondsTest, IsExactForEveryReadingNotAMultipleOf1000) {
  for (std::int64_t ms = 0; ms < 3000000; ++ms) {
    if (ms % 1000 == 0) continue;
    ASSERT_EQ(whole_seconds(ms), ms / 1000) << "reading " << ms;
  }
}

TEST(WholeSecondsTest, HandlesTheWholeRange) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // Within one second of the exact quotient.
  EXPECT_LE(whole_seconds(max), max / 1000);
  EXPECT_GE(whole_seconds(max), max / 1000 - 1);
  EXPECT_EQ(whole_seconds(std::numeric_limits<std::int64_t>::min()), 0);
}

// Where long double is the x87 80-bit format, the conversion must agree with
// the hardware's own multiplication exactly.
TEST(WholeSecondsTest, AgreesWithX87LongDouble) {
  if (std::numeric_limits<long double>::digits != 64) {
    GTEST_SKIP() << "long double is not the x87 extended format here";
  }
  // The format alone is not enough: at double precision 1000 * 0.001
  // rounds up to 1. (valgrind computes long double that way, so this test
  // fails under it.)
  // Where it is the x87 format but computed at less than full precision,
  // something left the unit's precision lowered: fail rather than skip.
  volatile long double thousand = 1000;
  ASSERT_EQ(static_cast<std::int64_t>(thousand * 0.001L), 0)
      << "long double arithmetic is not at full x87 precision";
  const auto x87 = [](std::int64_t ms) {
    const long double product = static_cast<long double>(ms) * 0.001L;
    return static_cast<std::int64_t>(product);
  };
  // Every multiple of 1000 up to a week, and every reading up to 10^7.
  for (std::int64_t ms = 0; ms <= 7 * 86400000LL; ms += 1000) {
    ASSERT_EQ(whole_seconds(ms), x87(ms)) << "reading " << ms;
  }
  for (std::int64_t ms = 0; ms <= 10000000; ++ms) {
    ASSERT_EQ(whole_seconds(ms), x87(ms)) << "reading " << ms;
  }
  // And readings spread over the whole range, of every size.
  std::mt19937_64 random(20031020);
  for (int i = 0; i < 1000000; ++i) {
    const auto ms = static_cast<std::int64_t>(random() >> (1 + i % 63));
    ASSERT_EQ(whole_seconds(ms), x87(ms)) << "reading " << ms;
  }
}

namespace {
// Taken during this program's static initialisation, as the clock's origin
// is: the two lie microseconds apart.
const auto test_start = std::chrono::steady_clock::now();

std::int64_t ms_since_test_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - test_start)
      .count();
}
}  // namespace

TEST(SteadyMillisecondClockTest, CountsRealTimeFromStartUp) {
  // Natively each test runs as a process of its own, so this is the clock's
  // first reading: one whose origin were its first reading would say 0, and
  // one counting from boot far more than the time since start-up.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Bracketed by the test's own readings, so that a busy machine's pause
  // between two readings moves both alike; the margin allows for one
  // between the two origins.
  const std::int64_t before = ms_since_test_start();
  const std::int64_t first = read_steady_clock_ms();
  const std::int64_t after = ms_since_test_start();
  EXPECT_GE(first, 100);
  EXPECT_GE(first, before - 500);
  EXPECT_LE(first, after + 500);
  // Sleeping uses no processor time, so only a real-time clock moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::int64_t second = read_steady_clock_ms();
  EXPECT_GE(second - first, 50);
  EXPECT_LT(second - first, 60000);
}

}  // namespace trigbench
