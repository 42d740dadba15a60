// Tests for obtaining the sample buffer, with requests that fail on demand.
#include "sample_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "scripted_allocator.h"

TEST(SampleBufferTest, EachFailureLowersTheRequestBy1000) {
  struct Case {
    int failures;
    std::uint32_t expected_count;
  };
  for (Case c :
       {Case{0, 40000}, Case{1, 39000}, Case{2, 38000}, Case{39, 1000}}) {
    SCOPED_TRACE(c.failures);
    const SampleAllocator allocator =
        ScriptedAllocation::failing_first(c.failures);
    const std::vector<std::size_t>& requested = ScriptedAllocation::requested;
    std::uint32_t sample_count = 40000;
    {
      SampleBuffer buffer = obtain_sample_buffer(sample_count, allocator);
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(sample_count, c.expected_count);
      ASSERT_EQ(requested.size(), static_cast<std::size_t>(c.failures) + 1);
      for (std::size_t i = 0; i < requested.size(); ++i) {
        EXPECT_EQ(requested[i], 40000 - 1000 * i);
      }
      buffer[sample_count - 1] = 1.0;  // the whole buffer is there
      EXPECT_EQ(ScriptedAllocation::releases, 0);
    }
    EXPECT_EQ(ScriptedAllocation::releases, 1);
  }
}

TEST(SampleBufferTest, GivesUpWhenNot1000ValuesCanBeHad) {
  const SampleAllocator allocator = ScriptedAllocation::failing_first(1000);
  std::uint32_t sample_count = 40000;
  SampleBuffer buffer = obtain_sample_buffer(sample_count, allocator);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(ScriptedAllocation::requested.size(), 40u);
  EXPECT_EQ(ScriptedAllocation::requested.back(), 1000u);
  EXPECT_EQ(sample_count, 1000u);  // never wrapped below zero
}

TEST(SystemAllocatorTest, FailsWithoutThrowing) {
  const SampleAllocator allocator = system_allocator();
  double* values = allocator.allocate(16);
  ASSERT_NE(values, nullptr);
  allocator.release(values);
  // Lengths whose size in bytes no object can have: just past the largest
  // array size, one that overflows size_t, and the largest count of all.
  for (std::size_t count : {PTRDIFF_MAX / sizeof(double) + 1,
                            SIZE_MAX / sizeof(double) + 1, SIZE_MAX}) {
    EXPECT_EQ(allocator.allocate(count), nullptr) << count;
  }
  // More than any machine has: half the address space, where that is
  // 64-bit (a 32-bit process could have it).
  if (sizeof(std::size_t) >= 8) {
    EXPECT_EQ(allocator.allocate(SIZE_MAX / 2 / sizeof(double)), nullptr);
  }
}
