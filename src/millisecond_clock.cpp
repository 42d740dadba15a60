// trigbench: real elapsed time since start-up, in milliseconds and seconds.
#include "millisecond_clock.h"

#include <chrono>

namespace trigbench {
namespace {
using Steady = std::chrono::steady_clock;

// Taken when the program's globals are initialised, before main() runs.
const Steady::time_point origin = Steady::now();

// A 128-bit unsigned integer, just wide enough for the conversion below.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

Wide multiply(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kMask = 0xFFFFFFFFu;
  const std::uint64_t a_lo = a & kMask, a_hi = a >> 32;
  const std::uint64_t b_lo = b & kMask, b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  const std::uint64_t middle =
      (lo_lo >> 32) + (hi_lo & kMask) + (lo_hi & kMask);
  return {hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32),
          (middle << 32) | (lo_lo & kMask)};
}

// Shifts right by 0 < bits < 128.
Wide shift_right(Wide value, unsigned bits) {
  if (bits >= 64) return {0, value.high >> (bits - 64)};
  return {value.high >> bits,
          (value.low >> bits) | (value.high << (64 - bits))};
}

unsigned bit_length(Wide value) {
  unsigned length = 0;
  for (std::uint64_t top = value.high ? value.high : value.low; top;
       top >>= 1) {
    ++length;
  }
  return value.high ? length + 64 : length;
}

// round(2^73 / 1000): the 64-bit significand of the extended-precision value
// nearest to 0.001, whose exponent makes it this number times 2^-73.
constexpr std::uint64_t kMilliSignificand = 0x83126E978D4FDF3Bu;
constexpr unsigned kMilliExponent = 73;
constexpr unsigned kSignificandBits = 64;
}  // namespace

std::int64_t read_steady_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() -
                                                               origin)
      .count();
}

std::int64_t whole_seconds(std::int64_t milliseconds) {
  // The clock counts from start-up, so it never reads below 0.
  if (milliseconds <= 0) return 0;

  // The exact product, then rounded to nearest (ties to even) at 64
  // significant bits, as the FPU's multiplication does.
  const Wide product =
      multiply(static_cast<std::uint64_t>(milliseconds), kMilliSignificand);
  const unsigned length = bit_length(product);
  // Below 2^64, hence below 2^73: less than one second.
  if (length <= kSignificandBits) return 0;

  const unsigned dropped = length - kSignificandBits;  // 1 to 63
  const std::uint64_t kept = shift_right(product, dropped).low;
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const std::uint64_t remainder = product.low & (2 * half - 1);
  const bool round_up =
      remainder > half || (remainder == half && (kept & 1u) != 0);
  // Rounding up may carry kept to 2^64, hence the wide sum.
  const Wide rounded = {round_up && kept == UINT64_MAX ? 1u : 0u,
                        round_up ? kept + 1 : kept};
  // rounded * 2^dropped * 2^-73, truncated: below 2^63, as the reading is.
  return static_cast<std::int64_t>(
      shift_right(rounded, kMilliExponent - dropped).low);
}

}  // namespace trigbench
