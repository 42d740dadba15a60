// trigbench: the run sequence. Its phases are templates on the clock, in
// the header; what is left here is the measured rate, computed from the
// passes and whole seconds they hand on.
#include "run_sequence.h"

std::uint64_t operations_per_second(std::uint64_t passes,
                                    std::int64_t elapsed_seconds) {
  const std::uint64_t seconds =
      elapsed_seconds > 0 ? static_cast<std::uint64_t>(elapsed_seconds) : 1;
  // floor(2 * passes / seconds) without forming 2 * passes, which could
  // overflow: 2 * (q * s + r) / s = 2q + 2r / s, and 2r < 2s fits.
  const std::uint64_t quotient = passes / seconds;
  const std::uint64_t remainder = passes % seconds;
  return 2 * quotient + 2 * remainder / seconds;
}
