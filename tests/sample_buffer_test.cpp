// Tests for obtaining the sample buffer, with requests that fail on demand.
#include "sample_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "benchmark_state.h"
#include "fresh_state.h"
#include "scripted_platform.h"

namespace trigbench {
namespace {
using SampleBufferTest = FreshState;
}  // namespace

// Each case starts from kInitialSampleCount with the first c.failures requests failing. With 39
// failures, 40000 down to 2000 fail and 1000 is obtained. With 40, even 1000 fails and
// sample_count stays at 1000.
TEST_F(SampleBufferTest, EachFailureLowersTheRequestBy1000UntilEven1000Fail) {
  struct Case {
    int failures;
    std::uint32_t sample_count;  // afterwards
    bool obtained;
  };
  const Case cases[] = {
      {0, 40000, true}, {1, 39000, true},  {2, 38000, true},
      {39, 1000, true}, {40, 1000, false},  // never wrapped below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    benchmark_state.sample_count = kInitialSampleCount;
    const Platform platform = scripted_platform({}, c.failures);

    double* const values = obtain_sample_buffer(platform.allocate_samples);

    EXPECT_EQ(values != nullptr, c.obtained);
    EXPECT_EQ(benchmark_state.sample_count, c.sample_count);
    std::vector<std::uint32_t> expected;
    // Expected requests step down by 1000 to the final count: 2 failures give 40000, 39000, 38000.
    // The 39 and 40 cases both give 40 requests.
    for (std::uint32_t count = 40000; count >= c.sample_count; count -= 1000) {
      expected.push_back(count);
    }
    EXPECT_EQ(ScriptedMemory::requested, expected);
    if (values) platform.release_samples(values);
  }
}

}  // namespace trigbench
