// trigbench: every line of text the benchmark writes.
#include "report.h"

#include <string>

namespace {
// std::to_string writes plain digits whatever locale is in force.
std::string decimal(std::uint64_t value) { return std::to_string(value); }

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
  write_line(out, "Generated " + decimal(sample_count) + " random numbers");
}

void write_calibration_start(std::ostream& out) {
  write_line(out, "Minor testing ...");
}

void write_operation_count(std::ostream& out, std::uint64_t operation_count) {
  write_line(out,
             "Number of operations to perform: " + decimal(operation_count));
}

void write_timed_run_start(std::ostream& out) {
  write_line(out, "Testing " + decimal(60) + " or more seconds ...");
}

void write_reference_table(std::ostream& out) {
  end_line(out);
  for (std::string_view row : kReferenceTable) write_line(out, row);
  end_line(out);
}

void write_rate(std::ostream& out, std::uint64_t operations_per_second) {
  write_line(out, decimal(operations_per_second) +
                      " trigonometric oper/sec on this computer");
}

void write_closing_advice(std::ostream& out) {
  write_line(out,
             " *** Run this program several times to get an objective value! "
             "***");
}
