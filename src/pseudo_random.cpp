// trigbench: the pseudo-random integers and the sample values made from
// them.
#include "pseudo_random.h"

#include <cmath>

#include "benchmark_state.h"

namespace trigbench {
namespace {
constexpr std::uint32_t kMultiplier = 22695477;
constexpr std::uint32_t kIncrement = 1;

#if defined(__i386__) && !defined(__SSE2_MATH__)
// 32-bit x86 without SSE2 math computes doubles on the x87 unit, which
// rounds a square root to 64 significant bits; storing it as a double then
// rounds it a second time, and now and then one unit in the last place away
// from the correctly rounded root. While one of these is alive the unit
// rounds to 53 bits, a double's precision, so each root is rounded once.
// (MSVC's runtime already sets 53 bits on 32-bit x86.)
class DoublePrecisionRounding {
 public:
  DoublePrecisionRounding() {
    // The memory clobbers keep the loop's loads and stores between the two
    // control-word changes.
    __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
    const std::uint16_t double_precision =
        static_cast<std::uint16_t>((saved_ & ~0x0300u) | 0x0200u);
    __asm__ volatile("fldcw %0" : : "m"(double_precision) : "memory");
  }
  ~DoublePrecisionRounding() {
    __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory");
  }
  DoublePrecisionRounding(const DoublePrecisionRounding&) = delete;
  DoublePrecisionRounding& operator=(const DoublePrecisionRounding&) = delete;

 private:
  std::uint16_t saved_;
};
#else
// Everywhere else a double operation rounds its result once, to double.
struct DoublePrecisionRounding {};
#endif
}  // namespace

std::uint32_t draw(PseudoRandom& generator) {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  generator.state = generator.state * kMultiplier + kIncrement;
  return (generator.state >> 16) & 0x7FFFu;
}

PseudoRandom startup_generator() {
  PseudoRandom generator;
  draw(generator);
  return generator;
}

void fill_sample_buffer(double* values, PseudoRandom& generator) {
  BenchmarkState& state = benchmark_state;
  [[maybe_unused]] const DoublePrecisionRounding rounding;
  for (state.loop_index = 0; state.loop_index < state.sample_count;
       ++state.loop_index) {
    // Draws are below 2^15, so the conversion is exact, and sqrt rounded
    // once is correctly rounded: the buffer is bit-identical everywhere.
    values[state.loop_index] = std::sqrt(static_cast<double>(draw(generator)));
  }
}

}  // namespace trigbench
