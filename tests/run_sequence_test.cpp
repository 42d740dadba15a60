// Tests for the run sequence, driven by a scripted millisecond clock.
#include "run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark_state.h"
#include "expected_report.h"
#include "fresh_state.h"
#include "sample_values.h"
#include "scripted_platform.h"

namespace trigbench {
namespace {
// Readings for calibration sweeps lasting the given milliseconds, back to
// back from `start_ms`.
std::vector<std::int64_t> sweeps_lasting(
    const std::vector<std::int64_t>& durations, std::int64_t start_ms) {
  std::vector<std::int64_t> readings;
  std::int64_t now = start_ms;
  for (std::int64_t duration : durations) {
    readings.push_back(now);
    now += duration;
    readings.push_back(now);
  }
  return readings;
}

// k sweeps just short of the threshold, then one that reaches it.
std::vector<std::int64_t> short_sweeps_then_one_long(std::size_t k) {
  std::vector<std::int64_t> durations(k, 1999);
  durations.push_back(2000);
  return durations;
}

constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;

// Output that notes at each flush how many values of the scripted sample
// buffer are still unwritten (-1: none obtained yet).
class FlushNotingOutput : public std::stringbuf {
 public:
  std::vector<long> unwritten_at_flush;

 protected:
  int sync() override {
    unwritten_at_flush.push_back(ScriptedMemory::unwritten());
    return 0;
  }
};

using CalibrationTest = FreshState;
using TimedRunTest = FreshState;
using RunBenchmarkTest = FreshState;
}  // namespace

TEST_F(CalibrationTest, EndsWithTheFirstSweepOf2000MsOrMore) {
  struct Case {
    std::vector<std::int64_t> sweep_ms;
    std::uint32_t sample_count;
    std::uint64_t expected_count;
    std::int64_t start_ms = 0;
  };
  // With 40000 values: 30 * (10000 + 40000 k) after k short sweeps.
  const Case cases[] = {
      {{2000}, 40000, 30 * 10000},
      {{5000}, 40000, 30 * 10000},
      {{1999, 2000}, 40000, 30 * 50000},
      {short_sweeps_then_one_long(2), 40000, 30 * 90000},
      {short_sweeps_then_one_long(9), 40000, 30 * (10000 + 40000 * 9)},
      {{0, 1, 1999, 2001}, 40000, 30 * 130000},
      {{1999, 2000}, 38000, 30 * (9500 + 38000)},
      {{1999, 1999, 2000}, 1000, 30 * (250 + 2000)},
      // A sweep stalled for 2^32 ms and 1 second (about 50 days) ends it:
      // a 32-bit difference would say 1 second.
      {{kTwoTo32 + 1000}, 40000, 30 * 10000},
      // Readings past 2^32 ms compare as they are.
      {{1999, 2000}, 40000, 30 * 50000, kTwoTo32 - 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_count);
    const Platform platform =
        scripted_platform(sweeps_lasting(c.sweep_ms, c.start_ms));
    std::vector<double> values = filled_sample_buffer(c.sample_count);
    const std::vector<double> original = values;
    std::ostringstream out;

    calibrate(out, platform.read_clock_ms, values.data());

    EXPECT_EQ(benchmark_state.operation_count, c.expected_count);
    // The last sweep's passes, counted in place.
    EXPECT_EQ(benchmark_state.loop_index, c.expected_count / 30);
    EXPECT_EQ(ScriptedClock::reads, ScriptedClock::readings.size());
    EXPECT_EQ(out.str(),
              "Minor testing ...\nNumber of operations to perform: " +
                  std::to_string(c.expected_count) + "\n");
    EXPECT_EQ(values, original);
  }
}

TEST(CalibrationArithmeticTest, TheTimedRunIs30TimesTheLastSweep) {
  EXPECT_EQ(timed_run_length(10000), 300000u);
  // Past 32 bits: a last sweep that a machine about 75 times as fast as
  // today's would need.
  EXPECT_EQ(timed_run_length(200000000), 6000000000u);
}

TEST(RateTest, TwoOperationsPerPassPerWholeSecond) {
  struct Case {
    std::uint64_t passes;
    std::int64_t seconds;
    std::uint64_t rate;
  };
  const Case cases[] = {
      {120300000, 62, 3880645},
      {300000, 60, 10000},
      {1, 1, 2},
      {7, 2, 7},
      {3000000000u, 60, 100000000},      // 2 * passes exceeds 32 bits
      {133290000000u, 60, 4443000000u},  // so does the rate
      {0x7FFFFFFFFFFFFFFFu, 1, 0xFFFFFFFFFFFFFFFEu},
      {0xFFFFFFFFFFFFFFFFu, 4, 0x7FFFFFFFFFFFFFFFu},
      {5, 0, 10},  // a run measured as 0 seconds counts as one second
      {5, -3, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(operations_per_second(c.passes, c.seconds), c.rate)
        << c.passes << " passes in " << c.seconds << " s";
  }
}

TEST_F(TimedRunTest, ReportsPassesPerWholeSecond) {
  struct Case {
    std::uint32_t sample_count;
    std::uint64_t operation_count;
    std::vector<std::int64_t> readings_ms;
    std::uint64_t passes;
    std::int64_t start_stamp, end_stamp;
    std::uint64_t rate;
  };
  const Case cases[] = {
      // A count of 0 still makes one pass; 2000 ms is 1 whole second and
      // 3000 ms is 2.
      {40000, 0, {2000, 3000}, 1, 1, 2, 2},
      // Both readings are 5 whole seconds: the rate counts one second.
      {40000, 300000, {5000, 5999}, 300000, 5, 5, 600000},
      {39001, 19501, {62400, 124000}, 19501, 62, 123, 639},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation_count);
    std::vector<double> values = filled_sample_buffer(c.sample_count);
    benchmark_state.operation_count = c.operation_count;
    const Platform platform = scripted_platform(c.readings_ms);
    std::ostringstream out;

    timed_run(out, platform.read_clock_ms, values.data());

    EXPECT_EQ(ScriptedClock::reads, 2u);
    EXPECT_EQ(benchmark_state.operation_count, c.passes);
    EXPECT_EQ(benchmark_state.half_count, c.sample_count / 2);
    EXPECT_EQ(benchmark_state.start_stamp, c.start_stamp);
    EXPECT_EQ(benchmark_state.end_stamp, c.end_stamp);
    // The table's rows were the last loop to count.
    EXPECT_EQ(benchmark_state.loop_index, 14u);
    EXPECT_EQ(out.str(), timed_run_report(c.rate));
  }
}

TEST_F(RunBenchmarkTest, WholeRunsWithTheBufferThatCouldBeHad) {
  struct Case {
    int failed_requests;
    std::vector<std::int64_t> readings_ms;
    int status;
    std::uint32_t sample_count;
    std::string report;
    std::string error;
  };
  const Case cases[] = {
      // One 2000 ms sweep, then a timed run from 2000 ms (1 s) to 62000 ms
      // (61 s): 300000 passes in 60 seconds.
      {0,
       {0, 2000, 2000, 62000},
       0,
       40000,
       whole_report(40000, 300000, 10000),
       ""},
      // Two requests fail: sweeps of 9500 and 47500 passes over 38000
      // values, then 1425000 passes in 64 - 4 seconds.
      {2,
       {0, 1999, 1999, 3999, 4001, 64001},
       0,
       38000,
       whole_report(38000, 1425000, 47500),
       ""},
      // The last request, for 1000 values, succeeds.
      {39, {0, 2000, 2000, 62000}, 0, 1000, whole_report(1000, 7500, 250), ""},
      // Not even 1000 values: the banner, one line on standard error, and
      // no clock reading.
      {40,
       {},
       kExitNoMemory,
       1000,
       kBanner,
       "trigbench: cannot allocate memory for 1000 sample values\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failed_requests);
    benchmark_state = BenchmarkState{};
    const Platform platform =
        scripted_platform(c.readings_ms, c.failed_requests);
    PseudoRandom generator = startup_generator();
    FlushNotingOutput out_text;
    std::ostream out(&out_text);
    std::ostringstream err;

    EXPECT_EQ(run_benchmark(out, err, platform, generator), c.status);

    EXPECT_EQ(out_text.str(), c.report);
    EXPECT_EQ(err.str(), c.error);
    EXPECT_EQ(benchmark_state.sample_count, c.sample_count);
    EXPECT_EQ(ScriptedClock::reads, c.readings_ms.size());
    // 40000 values, then 1000 fewer after each failure, down to the count
    // the run got or, failing that, to 1000.
    std::vector<std::uint32_t> requests;
    for (std::uint32_t count = 40000; count >= c.sample_count; count -= 1000) {
      requests.push_back(count);
    }
    EXPECT_EQ(ScriptedMemory::requested, requests);
    EXPECT_EQ(ScriptedMemory::releases, c.status == 0 ? 1 : 0);
    // Each line is flushed as it ends: the banner's four before the buffer
    // is obtained, and every later one once all its values are written.
    const auto lines = static_cast<std::size_t>(
        std::count(c.report.begin(), c.report.end(), '\n'));
    std::vector<long> unwritten(lines, 0);
    std::fill_n(unwritten.begin(), 4, -1);
    EXPECT_EQ(out_text.unwritten_at_flush, unwritten);
  }
}

}  // namespace trigbench
