// The remainder that picks each pass's elements. The loops' calls, stores
// and counting are tested call by call in loop_calls_test.cpp.
#include "measured_loops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace trigbench {
namespace {
constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;
}  // namespace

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
