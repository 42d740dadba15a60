// Tests for the pseudo-random integers and the sample values made from them.
#include "pseudo_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "benchmark_state.h"
#include "fresh_state.h"
#include "sample_values.h"

namespace trigbench {
namespace {
// The generator written out independently: state * 22695477 + 1 modulo 2^32,
// result (state >> 16) & 0x7FFF.
std::uint32_t reference_draw(std::uint64_t& state) {
  state = (state * 22695477u + 1u) % 4294967296u;
  return static_cast<std::uint32_t>((state >> 16) & 0x7FFFu);
}

using SampleFillTest = FreshState;
}  // namespace

TEST(PseudoRandomTest, StartsAfterOneDiscardedDrawOf346) {
  PseudoRandom fresh;
  EXPECT_EQ(draw(fresh), 346u);

  PseudoRandom generator = startup_generator();
  for (std::uint32_t expected : {130u, 10982u, 1090u, 11656u}) {
    EXPECT_EQ(draw(generator), expected);
  }
}

TEST(PseudoRandomTest, MatchesAnIndependentTranscriptionOverManyDraws) {
  PseudoRandom generator;
  std::uint64_t state = 1;
  for (int i = 0; i < 200000; ++i) {
    ASSERT_EQ(draw(generator), reference_draw(state)) << "draw " << i;
  }
}

TEST_F(SampleFillTest, EveryValueIsTheCorrectlyRoundedSquareRoot) {
  const std::vector<double> values = filled_sample_buffer(40000);
  EXPECT_EQ(benchmark_state.loop_index, 40000u);
  // The square roots of the first four draws, 130, 10982, 1090 and 11656.
  EXPECT_EQ(values[0], 11.40175425099138);
  EXPECT_EQ(values[1], 104.7950380504726);
  EXPECT_EQ(values[2], 33.015148038438355);
  EXPECT_EQ(values[3], 107.96295661012624);
  // Computed at x87 extended precision and rounded again to double, ten of
  // the square roots come out one unit in the last place off; the first is
  // element 3822, sqrt(19713). The fingerprint (FNV-1a over the values' bit
  // patterns) is that of the correctly rounded buffer.
  const auto bits = [](double value) {
    std::uint64_t pattern;
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
  };
  EXPECT_EQ(bits(values[3822]), 0x40618CE54E43C95Fu);  // 140.40299142112323
  std::uint64_t fingerprint = 0xCBF29CE484222325u;
  for (double value : values) {
    fingerprint = (fingerprint ^ bits(value)) * 0x100000001B3u;
  }
  EXPECT_EQ(fingerprint, 0xA833809BFC7CA2B6u);
}

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
TEST_F(SampleFillTest, LeavesTheX87ControlWordAsItFoundIt) {
  // 32-bit x86 fills at double precision and must then restore the unit's
  // precision: whole_seconds is checked against long double arithmetic,
  // which needs the full 64 bits. Starts from the unit's default, full
  // precision, whatever an earlier test in this process left behind.
  const auto control_word = [] {
    std::uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
  };
  const std::uint16_t saved = control_word();
  __asm__ volatile("fninit");
  const std::uint16_t before = control_word();
  filled_sample_buffer(100);
  const std::uint16_t after = control_word();
  __asm__ volatile("fldcw %0" : : "m"(saved));
  EXPECT_EQ(after, before);
}
#endif

TEST_F(SampleFillTest, ADrawOfZeroStoresZero) {
  // 3604671459 * 22695477 + 1 is 0 modulo 2^32, so the next draw is 0.
  PseudoRandom generator{3604671459u};
  double value = -1.0;
  benchmark_state.sample_count = 1;
  fill_sample_buffer(&value, generator);
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(std::signbit(value));
}

}  // namespace trigbench
