// trigbench: every line of text the benchmark writes.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

// Each function writes whole lines. A line ends with '\n' and a flush, so it
// reaches the operating system before the work that follows it begins. On a
// stream that has failed, writes are skipped silently.

// An empty line, the credit line, the purpose line and another empty line.
void write_banner(std::ostream& out);
void write_generated(std::ostream& out, std::uint32_t sample_count);
void write_calibration_start(std::ostream& out);
void write_operation_count(std::ostream& out, std::uint64_t operation_count);
void write_timed_run_start(std::ostream& out);
// An empty line, the reference results table and another empty line.
void write_reference_table(std::ostream& out);
void write_rate(std::ostream& out, std::uint64_t operations_per_second);
void write_closing_advice(std::ostream& out);

// Rates measured on older machines, printed for comparison. The first row is
// the header.
inline constexpr std::array<std::string_view, 14> kReferenceTable = {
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
