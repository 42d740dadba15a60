// trigbench: the pseudo-random integers and the sample values made from
// them.
#pragma once

#include <cstdint>

namespace trigbench {

// A 32-bit linear congruential generator. Being our own code, it gives the
// same sequence on every platform and compiler.
struct PseudoRandom {
  std::uint32_t state = 1;
};

// Advances the generator and returns bits 16 to 30 of the new state:
// an integer from 0 to 32767.
std::uint32_t draw(PseudoRandom& generator);

// The generator as a run receives it: started from state 1 and advanced by
// one draw (346) that is discarded, so the first draw the run makes is 130.
PseudoRandom startup_generator();

// Fills values[0 .. benchmark_state.sample_count) with the square roots of
// successive draws, counting in benchmark_state.loop_index.
void fill_sample_buffer(double* values, PseudoRandom& generator);

}  // namespace trigbench
