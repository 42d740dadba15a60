// The measured loops, call by call: which function, with which argument, in
// which order, at which pass, and the values they store. They count in
// benchmark_state in place, so the recording cos and sin read loop_index at
// every call, and a change they make to the state between two passes takes
// effect on the next. A program of its own, since it links recording
// versions of cos and sin (recorded_trig.c) in place of the C library's.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include "benchmark_state.h"
#include "fresh_state.h"
#include "measured_loops.h"
#include "recorded_trig.h"
#include "sample_values.h"

namespace trigbench {
namespace {
constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;

struct Call {
  char function;  // 'c' or 's'
  double argument;
  std::uint64_t loop_index;  // as the call found it
  bool operator==(const Call& other) const {
    return function == other.function && argument == other.argument &&
           loop_index == other.loop_index;
  }
};

void PrintTo(const Call& call, std::ostream* out) {
  *out << call.function << "(" << call.argument << ") at pass "
       << call.loop_index;
}

// What trig_call does with each call: records it with the loop_index of
// `state`, makes `change` to `state` right after call number `change_after`
// (counting from 0), and returns a made-up value, easy to tell apart from
// its argument.
struct Recorder {
  BenchmarkState* state = nullptr;
  std::vector<Call> calls;
  std::size_t change_after = SIZE_MAX;
  std::function<void(BenchmarkState&)> change;
};
Recorder recorder;

// A loop that has made this many calls does not stop (one whose index wraps,
// say): end the test program rather than hang.
constexpr std::size_t kRunawayCalls = std::size_t{1} << 20;

// The loops as the benchmark defines them, over `state`: the calls, stores
// and state that the program's loops must give.
void model_calibration_sweep(BenchmarkState& state,
                             const std::vector<double>& values) {
  for (state.loop_index = 0; state.loop_index < state.operation_count;
       ++state.loop_index) {
    const auto j =
        static_cast<std::size_t>(state.loop_index % state.sample_count);
    trig_call('c', values.at(j));
    trig_call('s', values.at(state.sample_count - 1 - j));
  }
}

void model_timed_passes(BenchmarkState& state, std::vector<double>& values) {
  do {
    const auto j =
        static_cast<std::size_t>(state.loop_index % state.half_count);
    values.at(j) = trig_call('c', values.at(state.sample_count - 1 - j));
    values.at(state.half_count + j) =
        trig_call('s', values.at(state.half_count - j));
    ++state.loop_index;
  } while (state.loop_index < state.operation_count);
}

struct Case {
  const char* what;
  std::uint32_t sample_count;
  std::uint64_t loop_index;  // on entry
  std::uint64_t operation_count;
  std::uint64_t passes;  // the loop makes
  // Made by the sine call of pass number `change_after_pass` (counting
  // from 0), if there is a change: in place when the next pass starts.
  std::uint64_t change_after_pass = 0;
  std::function<void(BenchmarkState&)> change = nullptr;
};

enum class Loop { kCalibrationSweep, kTimedPasses };

// Runs `loop` over distinct values once in the model and once in the
// program, from the same state and with the same change, and compares what
// they did.
void expect_as_modelled(Loop loop, const Case& c) {
  SCOPED_TRACE(c.what);
  BenchmarkState start;
  start.sample_count = c.sample_count;
  start.half_count = c.sample_count / 2;
  start.operation_count = c.operation_count;
  start.loop_index = c.loop_index;
  const auto record = [&c](BenchmarkState& state, auto&& run) {
    recorder.state = &state;
    recorder.calls.clear();
    recorder.change_after =
        c.change ? static_cast<std::size_t>(2 * c.change_after_pass + 1)
                 : SIZE_MAX;
    recorder.change = c.change;
    run();
    return recorder.calls;
  };

  BenchmarkState model = start;
  std::vector<double> expected_values = distinct_values(c.sample_count);
  const std::vector<Call> expected = record(model, [&] {
    if (loop == Loop::kCalibrationSweep) {
      model_calibration_sweep(model, expected_values);
    } else {
      model_timed_passes(model, expected_values);
    }
  });
  ASSERT_EQ(expected.size(), 2 * c.passes) << "the case's passes";

  benchmark_state = start;
  std::vector<double> values = distinct_values(c.sample_count);
  const std::vector<Call> calls = record(benchmark_state, [&] {
    if (loop == Loop::kCalibrationSweep) {
      run_calibration_sweep(values.data());
    } else {
      run_timed_passes(values.data());
    }
  });

  EXPECT_EQ(calls, expected);
  EXPECT_EQ(values, expected_values);
  EXPECT_EQ(benchmark_state.loop_index, model.loop_index);
  EXPECT_EQ(benchmark_state.operation_count, model.operation_count);
  EXPECT_EQ(benchmark_state.sample_count, model.sample_count);
  EXPECT_EQ(benchmark_state.half_count, model.half_count);
}

using LoopCallsTest = FreshState;
}  // namespace

TEST_F(LoopCallsTest, CalibrationSweepCountsInPlaceAndChangesNoValue) {
  const Case cases[] = {
      // It starts from pass 0, whatever an earlier loop left in loop_index.
      {"no pass", 5, 12345, 0, 0},
      {"shorter than the buffer", 5, 12345, 3, 3},
      {"one round", 5, 0, 5, 5},
      {"several rounds and a part: j wraps to 0", 5, 0, 12, 12},
      {"a single value", 1, 0, 3, 3},
      {"longer rounds", 40, 0, 100, 100},
      {"count lowered after pass 1: it ends after pass 2", 8, 0, 10, 3, 1,
       [](BenchmarkState& s) { s.operation_count = 3; }},
      {"count raised after the last pass: it goes on", 8, 0, 3, 6, 2,
       [](BenchmarkState& s) { s.operation_count = 6; }},
      {"sample count lowered after pass 2: j wraps at the new count", 8, 0, 6,
       6, 2, [](BenchmarkState& s) { s.sample_count = 3; }},
      // An index compared in 32 bits would never reach the count.
      {"moved to just below 2^32 passes: it ends just above", 8, 0, 4, 4, 0,
       [](BenchmarkState& s) {
         s.loop_index = kTwoTo32 - 2;
         s.operation_count = kTwoTo32 + 2;
       }},
  };
  for (const Case& c : cases) expect_as_modelled(Loop::kCalibrationSweep, c);
}

TEST_F(LoopCallsTest, TimedPassesReadWhatEarlierPassesStored) {
  const Case cases[] = {
      {"a count of 0 still makes one pass", 10, 0, 0, 1},
      {"pass 0 only", 8, 0, 1, 1},
      {"up to the last pass before j wraps", 8, 0, 4, 4},
      {"j wraps to 0", 8, 0, 5, 5},
      {"several rounds", 8, 0, 13, 13},
      {"odd count: the last element is read, never written", 9, 0, 7, 7},
      {"odd count: at j = 0 the sine reads what it overwrites", 5, 0, 7, 7},
      {"smallest buffer", 2, 0, 3, 3},
      {"full size, past the wrap", 40000, 0, 20001, 20001},
      {"odd full size: the sine of the fresh cosine", 39001, 0, 19501, 19501},
      // A pass counter of 32 bits would wrap here and never reach the count.
      {"across 2^32 passes", 40000, kTwoTo32 - 3, kTwoTo32 + 4, 7},
      {"count lowered after pass 1: it ends after pass 2", 8, 0, 10, 3, 1,
       [](BenchmarkState& s) { s.operation_count = 3; }},
      {"count raised after the last pass: it goes on", 8, 0, 3, 6, 2,
       [](BenchmarkState& s) { s.operation_count = 6; }},
      {"sample count lowered after pass 2", 8, 0, 6, 6, 2,
       [](BenchmarkState& s) { s.sample_count = 6; }},
  };
  for (const Case& c : cases) expect_as_modelled(Loop::kTimedPasses, c);
}

}  // namespace trigbench

// The recording cos and sin hand every call here.
extern "C" double trig_call(char function, double argument) {
  using trigbench::recorder;
  if (recorder.calls.size() == trigbench::kRunawayCalls) {
    std::fputs("a measured loop made 2^20 calls and did not stop\n", stderr);
    std::abort();
  }
  recorder.calls.push_back(
      {function, argument, recorder.state ? recorder.state->loop_index : 0});
  if (recorder.calls.size() - 1 == recorder.change_after) {
    recorder.change(*recorder.state);
  }
  return function == 'c' ? argument / 2 + 0.25 : argument / 4 - 0.5;
}
