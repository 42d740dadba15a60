// trigbench: the pseudo-random integers behind the sample values.
#include "pseudo_random.h"

#include <cmath>

namespace {
constexpr std::uint32_t kMultiplier = 22695477;
constexpr std::uint32_t kIncrement = 1;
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

void fill_with_square_roots(double* values, std::uint32_t count,
                            PseudoRandom& generator) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // Draws are below 2^15, so the conversion is exact and sqrt is correctly
    // rounded: the buffer is bit-identical everywhere.
    values[i] = std::sqrt(static_cast<double>(draw(generator)));
  }
}
