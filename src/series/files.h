// trigbench-series: reading and writing its files and standard output, with
// the system's reason for each failure.
#pragma once

#include <iosfwd>
#include <string>

namespace trigbench::series {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The name that stands for standard input (--summary) or output (--csv).
inline constexpr const char* kStandardStream = "-";

// `message` on standard error, after the program's name; kExitFailure.
int fail(const std::string& message);

// The system's reason for the failure of the call just made.
std::string reason(int error_number);

// A file that exists and is a folder, or whose status cannot be had, is
// no file to read or write; `error` says why.
bool is_no_file(const std::string& path, std::string& error);

bool read_file(const std::string& path, std::string& text, std::string& error);
bool write_file(const std::string& path, const std::string& text, bool append,
                std::string& error);

// `out`, flushed; false, with a message on standard error naming it as
// `name` ("standard output"), when it cannot be written (a full disk, a
// closed output).
bool flushed(std::ostream& out, const char* name);
// flushed(std::cout, "standard output").
bool flushed_stdout();

// The time now in UTC, as strftime's `format` writes it.
std::string utc_time(const char* format);

}  // namespace trigbench::series
