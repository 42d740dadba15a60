// Tests for the run sequence, driven by a scripted millisecond clock.
#include "run_sequence.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "expected_report.h"
#include "scripted_allocator.h"
#include "scripted_clock.h"

namespace {
// Readings for calibration sweeps lasting the given milliseconds, back to
// back from time 0.
ScriptedClock sweeps_lasting(const std::vector<std::int64_t>& durations) {
  ScriptedClock clock;
  std::int64_t now = 0;
  for (std::int64_t duration : durations) {
    clock.readings.push_back(now);
    now += duration;
    clock.readings.push_back(now);
  }
  return clock;
}

// k sweeps just short of the threshold, then one that reaches it.
std::vector<std::int64_t> short_sweeps_then_one_long(std::size_t k) {
  std::vector<std::int64_t> durations(k, 1999);
  durations.push_back(2000);
  return durations;
}

std::vector<double> filled_buffer(std::uint32_t count) {
  std::vector<double> values(count);
  PseudoRandom generator = startup_generator();
  fill_with_square_roots(values.data(), count, generator);
  return values;
}
}  // namespace

TEST(CalibrationTest, EndsWithTheFirstSweepOf2000MsOrMore) {
  struct Case {
    std::vector<std::int64_t> sweep_ms;
    std::uint32_t sample_count;
    std::uint64_t expected_count;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_count);
    ScriptedClock clock = sweeps_lasting(c.sweep_ms);
    std::vector<double> values = filled_buffer(c.sample_count);
    const std::vector<double> original = values;
    BenchmarkState state;
    state.sample_count = c.sample_count;
    std::ostringstream out;

    calibrate(out, state, values.data(), clock);

    EXPECT_EQ(state.operation_count, c.expected_count);
    EXPECT_EQ(clock.reads, clock.readings.size());
    EXPECT_EQ(out.str(),
              "Minor testing ...\nNumber of operations to perform: " +
                  std::to_string(c.expected_count) + "\n");
    EXPECT_EQ(values, original);
  }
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
      {3000000000u, 60, 100000000},  // 2 * passes exceeds 32 bits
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

TEST(TimedRunTest, ReportsPassesPerWholeSecond) {
  struct Case {
    std::uint64_t operation_count;
    std::vector<std::int64_t> readings_ms;
    std::uint64_t passes;
    std::int64_t start_stamp, end_stamp;
    std::uint64_t rate;
  };
  const Case cases[] = {
      // A count of 0 still makes one pass; 2000 ms is 1 whole second and
      // 3000 ms is 2.
      {0, {2000, 3000}, 1, 1, 2, 2},
      // Both readings are 5 whole seconds: the rate counts one second.
      {300000, {5000, 5999}, 300000, 5, 5, 600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation_count);
    std::vector<double> values = filled_buffer(40000);
    BenchmarkState state;
    state.operation_count = c.operation_count;
    ScriptedClock clock{c.readings_ms};
    std::ostringstream out;

    timed_run(out, state, values.data(), clock);

    EXPECT_EQ(clock.reads, 2u);
    EXPECT_EQ(state.operation_count, c.passes);
    EXPECT_EQ(state.start_stamp, c.start_stamp);
    EXPECT_EQ(state.end_stamp, c.end_stamp);
    EXPECT_EQ(out.str(), timed_run_report(c.rate));
  }
}

TEST(RunBenchmarkTest, WholeReport) {
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  // One 2000 ms sweep, then a timed run from 2000 ms (1 s) to 62000 ms
  // (61 s): 300000 passes in 60 seconds.
  ScriptedClock clock{{0, 2000, 2000, 62000}};
  std::ostringstream out, err;

  EXPECT_EQ(
      run_benchmark(out, err, state, generator, clock, system_allocator()), 0);
  EXPECT_EQ(out.str(), whole_report(40000, 300000, 10000));
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(clock.reads, 4u);
}

TEST(RunBenchmarkTest, RunsWithTheSmallerBufferAfterFailedRequests) {
  const SampleAllocator allocator = ScriptedAllocation::failing_first(2);
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  ScriptedClock clock{{0, 1999, 1999, 3999, 4001, 64001}};
  std::ostringstream out, err;

  EXPECT_EQ(run_benchmark(out, err, state, generator, clock, allocator), 0);
  EXPECT_EQ(clock.reads, 6u);
  EXPECT_EQ(state.sample_count, 38000u);
  EXPECT_EQ(ScriptedAllocation::requested,
            (std::vector<std::size_t>{40000, 39000, 38000}));
  EXPECT_EQ(ScriptedAllocation::releases, 1);
  // Sweeps of 9500 and 47500 passes; 1425000 passes in 64 - 4 seconds.
  EXPECT_EQ(out.str(), whole_report(38000, 1425000, 47500));
  EXPECT_EQ(err.str(), "");
}

TEST(RunBenchmarkTest, StopsWithAnErrorWhenNoBufferCanBeHad) {
  const SampleAllocator allocator = ScriptedAllocation::failing_first(1000);
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  ScriptedClock clock{{0}};
  std::ostringstream out, err;

  EXPECT_EQ(run_benchmark(out, err, state, generator, clock, allocator),
            kExitNoMemory);
  EXPECT_EQ(out.str(), kBanner);
  EXPECT_EQ(err.str(),
            "trigbench: cannot allocate memory for 1000 sample values\n");
  EXPECT_EQ(clock.reads, 0u);
}
