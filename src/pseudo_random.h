// trigbench: the pseudo-random integers behind the sample values.
#pragma once

#include <cstdint>

// A 32-bit linear congruential generator. Being our own code, it gives the
// same sequence on every platform and compiler.
struct PseudoRandom {
  std::uint32_t state = 1;
};

// Advances the generator and returns bits 16 to 30 of the new state:
// an integer from 0 to 32767.
std::uint32_t draw(PseudoRandom& generator);

// The generator as it stands when a run begins: state 1, with one draw
// already made and discarded, so the first draw a run receives is 130.
PseudoRandom startup_generator();

// Stores the square roots of `count` successive draws in values[0..count).
void fill_with_square_roots(double* values, std::uint32_t count,
                            PseudoRandom& generator);
