// Tests for the run sequence, driven by a scripted millisecond clock.
#include "run_sequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "expected_report.h"
#include "scripted_clock.h"

namespace {
// Readings for calibration sweeps lasting the given milliseconds, back to
// back from time 0.
ScriptedClock sweeps_lasting(std::initializer_list<std::int64_t> durations) {
  ScriptedClock clock;
  std::int64_t now = 0;
  for (std::int64_t duration : durations) {
    clock.readings.push_back(now);
    now += duration;
    clock.readings.push_back(now);
  }
  return clock;
}

std::vector<double> filled_buffer(std::uint32_t count) {
  std::vector<double> values(count);
  PseudoRandom generator = startup_generator();
  fill_with_square_roots(values.data(), count, generator);
  return values;
}

struct CalibrationCase {
  std::initializer_list<std::int64_t> sweep_ms;
  std::uint32_t sample_count;
  std::uint64_t expected_count;
};

}  // namespace

TEST(CalibrationTest, EndsWithTheFirstSweepOf2000MsOrMore) {
  const CalibrationCase cases[] = {
      {{2000}, 40000, 30 * 10000},
      {{5000}, 40000, 30 * 10000},
      {{1999, 2000}, 40000, 30 * 50000},
      {{0, 1, 1999, 2001}, 40000, 30 * 130000},
      {{1999, 2000}, 38000, 30 * (9500 + 38000)},
      {{1999, 1999, 2000}, 1000, 30 * (250 + 2000)},
  };
  for (const CalibrationCase& c : cases) {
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

TEST(CalibrationTest, PrintedCountsAre30TimesTheSweepLengths) {
  // k short sweeps and one long one give 30 * (10000 + 40000 k).
  std::vector<double> values = filled_buffer(40000);
  for (std::uint64_t k : {0u, 1u, 2u, 9u}) {
    ScriptedClock clock;
    for (std::uint64_t sweep = 0; sweep <= k; ++sweep) {
      clock.readings.push_back(0);
      clock.readings.push_back(sweep == k ? 2000 : 1999);
    }
    BenchmarkState state;
    std::ostringstream out;
    calibrate(out, state, values.data(), clock);
    EXPECT_EQ(state.operation_count, 30 * (10000 + 40000 * k));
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
  std::vector<double> values = filled_buffer(40000);
  BenchmarkState state;
  state.operation_count = 0;  // still one pass
  // 2000 ms is 1 whole second, 3000 ms is 2.
  ScriptedClock clock{{2000, 3000}};
  std::ostringstream out;

  timed_run(out, state, values.data(), clock);

  EXPECT_EQ(clock.reads, 2u);
  EXPECT_EQ(state.operation_count, 1u);
  EXPECT_EQ(state.start_stamp, 1);
  EXPECT_EQ(state.end_stamp, 2);
  EXPECT_EQ(out.str(),
            std::string("Testing 60 or more seconds ...\n") + kTable +
                "2 trigonometric oper/sec on this computer\n" + kAdvice);
}

TEST(TimedRunTest, ZeroWholeSecondsStillGivesTheWholeReport) {
  std::vector<double> values = filled_buffer(40000);
  BenchmarkState state;
  state.operation_count = 300000;
  ScriptedClock clock{{5000, 5999}};  // both read as 5 whole seconds
  std::ostringstream out;
  timed_run(out, state, values.data(), clock);
  EXPECT_EQ(out.str(),
            std::string("Testing 60 or more seconds ...\n") + kTable +
                "600000 trigonometric oper/sec on this computer\n" + kAdvice);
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
  EXPECT_EQ(out.str(), std::string(kBanner) +
                           "Generated 40000 random numbers\n"
                           "Minor testing ...\n"
                           "Number of operations to perform: 300000\n"
                           "Testing 60 or more seconds ...\n" +
                           kTable +
                           "10000 trigonometric oper/sec on this computer\n" +
                           kAdvice);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(clock.reads, 4u);
}

namespace {
int allocations_to_fail = 0;
double* failing_allocate(std::size_t count) {
  if (allocations_to_fail > 0) {
    --allocations_to_fail;
    return nullptr;
  }
  return new double[count];
}
void plain_release(double* values) { delete[] values; }
}  // namespace

TEST(RunBenchmarkTest, RunsWithTheSmallerBufferAfterFailedRequests) {
  allocations_to_fail = 2;
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  ScriptedClock clock{{0, 1999, 1999, 3999, 4001, 64001}};
  std::ostringstream out, err;

  EXPECT_EQ(run_benchmark(out, err, state, generator, clock,
                          {failing_allocate, plain_release}),
            0);
  EXPECT_EQ(clock.reads, 6u);
  EXPECT_EQ(state.sample_count, 38000u);
  const std::string text = out.str();
  EXPECT_NE(text.find("\nGenerated 38000 random numbers\n"), std::string::npos);
  // Sweeps of 9500 and 47500 passes; 1425000 passes in 64 - 4 seconds.
  EXPECT_NE(text.find("\nNumber of operations to perform: 1425000\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n47500 trigonometric oper/sec on this computer\n"),
            std::string::npos);
}

TEST(RunBenchmarkTest, StopsWithAnErrorWhenNoBufferCanBeHad) {
  allocations_to_fail = 1000;
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  ScriptedClock clock{{0}};
  std::ostringstream out, err;

  EXPECT_EQ(run_benchmark(out, err, state, generator, clock,
                          {failing_allocate, plain_release}),
            kExitNoMemory);
  EXPECT_EQ(out.str(), kBanner);
  EXPECT_EQ(err.str(),
            "trigbench: cannot allocate memory for 1000 sample values\n");
  EXPECT_EQ(clock.reads, 0u);
}
