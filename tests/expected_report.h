// The report's text, written out independently of the program, for tests
// that compare whole reports.
#pragma once

#include <cstdint>
#include <string>

namespace trigbench {

// Starts and ends with an empty line, so a report opens blank and leaves a blank line before
// "Generated".
inline constexpr char kBanner[] =
    "\n"
    "trigbench: trigonometric benchmark, last updated 20 Oct 2003\n"
    " This program is designed for quick benchmark estimation of computer "
    "power in scientific calculations.\n"
    "\n";

// The reference results table's 14 rows.
inline constexpr char kTableRows[] =
    "__op/sec________processor_&_freq_______________OS__options_\n"
    "  202702,       Pentium 100 MHz,            Win95,   Win32\n"
    "  402985,       Pentium 180 MHz,            Win95,   Win32\n"
    "  684000,       MPC8260 200 MHz, MontaVista Linux,  no FPU\n"
    "  731506,       Pentium 166 MHz,          FreeBSD\n"
    "  961904,       Celeron 400 MHz,            Win95,   Win32\n"
    " 1390090,           PII 400 MHz,            Win95,   Win32\n"
    " 1641509, UltraSPARC 10 440 MHz,  Sun Solaris 2.7\n"
    " 1753246,       Celeron 400 MHz,         RH Linux\n"
    " 3249350,     Dual PIII 750 MHz,         RH Linux\n"
    " 3871875, AMD AthlonXP 1300 MHz,          Win2000,   Win32\n"
    " 4267741,      Celeron 1700 MHz,          Win2000,   Win32\n"
    " 6060869, AMD AthlonXP 1300 MHz,     RH Linux 7.3\n"
    " 6816393, AMD AthlonXP 1300 MHz,     RH Linux 7.3,     -O3\n";

// The report's closing line, placed last by timed_run_report.
inline constexpr char kAdvice[] =
    " *** Run this program several times to get an objective value! ***\n";

// From "Testing 60 or more seconds ..." to the end.
inline std::string timed_run_report(std::uint64_t rate) {
  // The timed section is built in order: its heading and a blank line, the table, a blank line,
  // the measured rate, then the advice.
  return "Testing 60 or more seconds ...\n\n" + std::string(kTableRows) + "\n" +
         std::to_string(rate) + " trigonometric oper/sec on this computer\n" +
         kAdvice;
}

// A whole run's report.
inline std::string whole_report(std::uint32_t sample_count,
                                std::uint64_t operation_count,
                                std::uint64_t rate) {
  // The parentheses make the right-hand side a std::string first. Without them, kBanner +
  // "Generated " would add two character arrays and fail to compile.
  return kBanner + ("Generated " + std::to_string(sample_count)) +
         " random numbers\nMinor testing ...\n"
         "Number of operations to perform: " +
         std::to_string(operation_count) + "\n" + timed_run_report(rate);
}

}  // namespace trigbench
