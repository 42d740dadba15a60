// The measured loops' calls, one by one: which function, with which
// argument, in which order, and nothing else. A program of its own, since it
// links recording versions of cos and sin in place of the C library's.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "benchmark_state.h"
#include "fresh_state.h"
#include "measured_loops.h"
#include "recorded_trig.h"
#include "sample_values.h"

namespace trigbench {
namespace {
struct Call {
  char function;
  double argument;
  bool operator==(const Call& other) const {
    return function == other.function && argument == other.argument;
  }
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.function << "(" << call.argument << ")";
}

std::vector<Call> recorded_calls() {
  const std::size_t count = trig_call_count();
  EXPECT_LE(count, kKeptTrigCalls) << "more calls than the recording keeps";
  std::vector<Call> calls;
  for (std::size_t i = 0; i < count && i < kKeptTrigCalls; ++i) {
    calls.push_back({trig_calls()[i].function, trig_calls()[i].argument});
  }
  return calls;
}

using LoopCallsTest = FreshState;
}  // namespace

TEST_F(LoopCallsTest, CalibrationSweepReadsRoundAfterRound) {
  struct Case {
    std::uint32_t sample_count;
    std::uint64_t passes;
  };
  // Sweeps shorter than the buffer, one round, several rounds and a part.
  const Case cases[] = {{5, 0}, {5, 3}, {5, 5}, {5, 12}, {1, 3}, {40, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.passes << " passes over " << c.sample_count << " values");
    const std::vector<double> values = distinct_values(c.sample_count);
    std::vector<Call> expected;
    for (std::uint64_t pass = 0; pass < c.passes; ++pass) {
      const auto j = static_cast<std::size_t>(pass % c.sample_count);
      expected.push_back({'c', values[j]});
      expected.push_back({'s', values[c.sample_count - 1 - j]});
    }
    benchmark_state.sample_count = c.sample_count;
    benchmark_state.operation_count = c.passes;
    forget_trig_calls();

    run_calibration_sweep(values.data());

    EXPECT_EQ(recorded_calls(), expected);
  }
}

TEST_F(LoopCallsTest, TimedPassesReadWhatEarlierPassesStored) {
  struct Case {
    std::uint32_t sample_count;
    std::uint64_t operation_count;
  };
  // At least one pass; rounds of half the buffer; odd counts, where at
  // j = 0 the sine reads the element it then overwrites.
  const Case cases[] = {{4, 0}, {4, 1}, {4, 5}, {5, 7}, {2, 3}, {41, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.operation_count << " passes over "
                                    << c.sample_count << " values");
    std::vector<double> values = distinct_values(c.sample_count);
    std::vector<double> model = values;
    std::vector<Call> expected;
    const std::size_t n = c.sample_count;
    const std::size_t half = n / 2;
    std::uint64_t pass = 0;
    do {
      const auto j = static_cast<std::size_t>(pass % half);
      expected.push_back({'c', model[n - 1 - j]});
      model[j] = made_up_cos(model[n - 1 - j]);
      expected.push_back({'s', model[half - j]});
      model[half + j] = made_up_sin(model[half - j]);
    } while (++pass < c.operation_count);
    benchmark_state.sample_count = c.sample_count;
    benchmark_state.half_count = c.sample_count / 2;
    benchmark_state.operation_count = c.operation_count;
    benchmark_state.loop_index = 0;
    forget_trig_calls();

    run_timed_passes(values.data());

    EXPECT_EQ(recorded_calls(), expected);
    EXPECT_EQ(values, model);
    EXPECT_EQ(benchmark_state.loop_index, pass);
  }
}

}  // namespace trigbench
