// trigbench-series: reading the rate and the operation count from a report.
#include "report_reading.h"

#include <limits>
#include <string>
#include <vector>

namespace trigbench::series {
namespace {

constexpr std::string_view kCountPrefix = "Number of operations to perform: ";
constexpr std::string_view kRateSuffix =
    " trigonometric oper/sec on this computer";
constexpr std::string_view kClosingAdvice =
    " *** Run this program several times to get an objective value! ***";

// Plain decimal digits, nothing else, that fit in 64 bits.
std::optional<std::uint64_t> decimal(std::string_view digits) {
  // A 64-bit value has at most 20 digits, so anything longer is refused before the loop, even a
  // small number padded with leading zeros.
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit fits only while value <= (max - digit) / 10: from value
    // 1844674407370955161, digit 5 gives the maximum, 18446744073709551615, and digit 6 is
    // refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Dropping the CR lets a CR LF report match the prefix, the suffix and the closing advice
    // exactly.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Text that ends in a line break gives no empty last line, so the closing advice can be the
    // last element; a further blank line after it would not.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::uint64_t timed_seconds(std::uint64_t rate,
                            std::uint64_t operations_to_perform) {
  // In long double: twice the count may not fit in 64 bits.
  const long double operations =
      2.0L * static_cast<long double>(operations_to_perform);
  // Adding 0.5 and then truncating rounds to the nearest: rate 1000 and count 1500 give 3000 /
  // 1000 + 0.5 = 3.5, so 3 seconds.
  const long double seconds =
      operations / static_cast<long double>(rate) + 0.5L;
  return seconds < 1.0L ? 1 : static_cast<std::uint64_t>(seconds);
}

std::optional<RunResult> read_report(std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  if (lines.empty() || lines.back() != kClosingAdvice) return std::nullopt;
  std::optional<std::uint64_t> count;
  std::optional<std::uint64_t> rate;
  for (const std::string_view line : lines) {
    if (starts_with(line, kCountPrefix)) {
      count = decimal(line.substr(kCountPrefix.size()));
    } else if (ends_with(line, kRateSuffix)) {
      rate = decimal(line.substr(0, line.size() - kRateSuffix.size()));
    }
  }
  // Zero is refused for both, and a zero rate in particular because timed_seconds divides by it.
  if (!count || !rate || *count == 0 || *rate == 0) return std::nullopt;
  return RunResult{*rate, *count, timed_seconds(*rate, *count)};
}

}  // namespace trigbench::series
