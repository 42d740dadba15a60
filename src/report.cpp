// trigbench: every line of text the benchmark writes.
#include "report.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace trigbench {
namespace {
// Rates measured on older machines, printed for comparison. The first row is
// the header.
constexpr std::array<std::string_view, kReferenceRowCount> kReferenceTable = {
    "__op/sec________processor_&_freq_______________OS__options_",
    "  202702,       Pentium 100 MHz,            Win95,   Win32",
    "  402985,       Pentium 180 MHz,            Win95,   Win32",
    "  684000,       MPC8260 200 MHz, MontaVista Linux,  no FPU",
    "  731506,       Pentium 166 MHz,          FreeBSD",
    "  961904,       Celeron 400 MHz,            Win95,   Win32",
    " 1390090,           PII 400 MHz,            Win95,   Win32",
    " 1641509, UltraSPARC 10 440 MHz,  Sun Solaris 2.7",
    " 1753246,       Celeron 400 MHz,         RH Linux",
    " 3249350,     Dual PIII 750 MHz,         RH Linux",
    " 3871875, AMD AthlonXP 1300 MHz,          Win2000,   Win32",
    " 4267741,      Celeron 1700 MHz,          Win2000,   Win32",
    " 6060869, AMD AthlonXP 1300 MHz,     RH Linux 7.3",
    " 6816393, AMD AthlonXP 1300 MHz,     RH Linux 7.3,     -O3",
};

// Lines are written from their pieces, and numbers are formatted into a
// buffer on the stack, so that no line needs the heap: a run that got its
// sample buffer when memory was short still prints its whole report.
// std::to_chars writes plain digits whatever locale is in force.
void write_decimal(std::ostream& out, std::uint64_t value) {
  char digits[20];  // enough for 18446744073709551615, the largest value
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, value);
  out.write(digits, end.ptr - digits);
}

void end_line(std::ostream& out) { out << '\n' << std::flush; }

void write_line(std::ostream& out, std::string_view text) {
  out << text;
  end_line(out);
}
}  // namespace

void write_banner(std::ostream& out) {
  end_line(out);
  write_line(out,
             "trigbench: trigonometric benchmark, last updated 20 Oct 2003");
  write_line(out,
             " This program is designed for quick benchmark estimation of "
             "computer power in scientific calculations.");
  end_line(out);
}

void write_generated(std::ostream& out, std::uint32_t sample_count) {
  out << "Generated ";
  write_decimal(out, sample_count);
  write_line(out, " random numbers");
}

void write_calibration_start(std::ostream& out) {
  write_line(out, "Minor testing ...");
}

void write_operation_count(std::ostream& out, std::uint64_t operation_count) {
  out << "Number of operations to perform: ";
  write_decimal(out, operation_count);
  end_line(out);
}

void write_timed_run_start(std::ostream& out) {
  out << "Testing ";
  write_decimal(out, 60);
  write_line(out, " or more seconds ...");
}

void write_empty_line(std::ostream& out) { end_line(out); }

void write_reference_row(std::ostream& out, std::uint64_t row) {
  write_line(out, kReferenceTable[static_cast<std::size_t>(row)]);
}

void write_rate(std::ostream& out, std::uint64_t operations_per_second) {
  write_decimal(out, operations_per_second);
  write_line(out, " trigonometric oper/sec on this computer");
}

void write_closing_advice(std::ostream& out) {
  write_line(out,
             " *** Run this program several times to get an objective value! "
             "***");
}

void write_allocation_failure(std::ostream& err, std::uint32_t sample_count) {
  err << "trigbench: cannot allocate memory for ";
  write_decimal(err, sample_count);
  write_line(err, " sample values");
}

}  // namespace trigbench
