// trigbench: every line of text the benchmark writes.
#pragma once

#include <cstdint>
#include <ostream>

namespace trigbench {

// Each function writes whole lines. A line ends with '\n' and a flush, so it
// reaches the operating system before the work that follows it begins. On a
// stream that has failed, writes are skipped silently. Numbers are plain
// decimal digits, whatever the stream's locale.

// The rows of the reference results table, the first of them its header.
inline constexpr std::uint32_t kReferenceRowCount = 14;

// An empty line, the credit line, the purpose line and another empty line.
void write_banner(std::ostream& out);
void write_generated(std::ostream& out, std::uint32_t sample_count);
void write_calibration_start(std::ostream& out);
void write_operation_count(std::ostream& out, std::uint64_t operation_count);
void write_timed_run_start(std::ostream& out);
void write_empty_line(std::ostream& out);
// REQUIRES: row < kReferenceRowCount.
void write_reference_row(std::ostream& out, std::uint64_t row);
void write_rate(std::ostream& out, std::uint64_t operations_per_second);
void write_closing_advice(std::ostream& out);
// The one line for standard error: not even 1000 values could be had.
void write_allocation_failure(std::ostream& err, std::uint32_t sample_count);

}  // namespace trigbench
