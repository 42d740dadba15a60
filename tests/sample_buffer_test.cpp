// Tests for obtaining the sample buffer, with requests that fail on demand.
#include "sample_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// An allocator whose first `failures_left` requests fail. Function-pointer
// allocators carry no context, so the script lives here.
int failures_left = 0;
std::vector<std::size_t> requested;
int releases = 0;

double* scripted_allocate(std::size_t count) {
  requested.push_back(count);
  if (failures_left > 0) {
    --failures_left;
    return nullptr;
  }
  return new double[count];
}

void counted_release(double* values) {
  ++releases;
  delete[] values;
}

class SampleBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requested.clear();
    releases = 0;
  }
  const SampleAllocator allocator{scripted_allocate, counted_release};
};

struct RetryCase {
  int failures;
  std::uint32_t expected_count;
};
}  // namespace

TEST_F(SampleBufferTest, EachFailureLowersTheRequestBy1000) {
  for (RetryCase c : {RetryCase{0, 40000}, RetryCase{1, 39000},
                      RetryCase{2, 38000}, RetryCase{39, 1000}}) {
    SCOPED_TRACE(c.failures);
    failures_left = c.failures;
    requested.clear();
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
    }
  }
  EXPECT_EQ(releases, 4);
}

TEST_F(SampleBufferTest, GivesUpWhenNot1000ValuesCanBeHad) {
  failures_left = 1000;
  std::uint32_t sample_count = 40000;
  SampleBuffer buffer = obtain_sample_buffer(sample_count, allocator);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(requested.size(), 40u);
  EXPECT_EQ(requested.back(), 1000u);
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
