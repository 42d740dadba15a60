// trigbench-series: its files and standard output.
#include "files.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "utf8_path.h"

namespace trigbench::series {

namespace fs = std::filesystem;

// Writes the message to standard error after the program's name and returns kExitFailure, so a
// caller can return its result directly.
int fail(const std::string& message) {
  std::cerr << "trigbench-series: " << message << '\n';
  return kExitFailure;
}

std::string reason(int error_number) {
  // An errno left at 0 by a failed call gets this text rather than the message for zero.
  if (error_number == 0) return "the system gives no reason";
  return std::generic_category().message(error_number);
}

bool is_no_file(const std::string& path, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(utf8_path(path), code);
  // A missing path is not an error here: true only where the status itself could not be read for
  // another reason, or the path is a directory; opening it then reports a missing file.
  if (code && status.type() != fs::file_type::not_found) {
    error = code.message();
    return true;
  }
  if (status.type() == fs::file_type::directory) {
    error = std::make_error_code(std::errc::is_a_directory).message();
    return true;
  }
  return false;
}

bool read_file(const std::string& path, std::string& text, std::string& error) {
  if (is_no_file(path, error)) return false;
  // Cleared so that a failure which sets no errno is reported through reason(0), not a stale
  // value.
  errno = 0;
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) {
    error = reason(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in),
              std::istreambuf_iterator<char>());
  if (in.bad()) error = reason(errno);
  return !in.bad();
}

bool write_file(const std::string& path, const std::string& text, bool append,
                std::string& error) {
  if (is_no_file(path, error)) return false;
  errno = 0;
  std::ofstream out(
      utf8_path(path),
      std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << text;
  // Closed before the check, so that a failure writing the buffered bytes shows in the stream's
  // state.
  out.close();
  if (!out) error = reason(errno);
  return static_cast<bool>(out);
}

bool flushed(std::ostream& out, const char* name) {
  // A stream that failed already, on a write of a buffer filled before
  // this flush, keeps the reason that write left.
  if (out) errno = 0;
  out.flush();
  if (out) return true;
  std::cerr << "trigbench-series: cannot write to " << name << ": "
            << reason(errno) << '\n';
  return false;
}

bool flushed_stdout() { return flushed(std::cout, "standard output"); }

std::string utc_time(const char* format) {
  const std::time_t now = std::time(nullptr);
  // Starts empty, so a null from gmtime returns an empty string.
  char text[32] = "";
  if (const std::tm* utc = std::gmtime(&now))
    std::strftime(text, sizeof text, format, utc);
  return text;
}

}  // namespace trigbench::series
