// trigbench-series: appending a series' records to a table.
#include "table_appender.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "files.h"
#include "platform.h"
#include "utf8_path.h"

namespace trigbench::series {

namespace fs = std::filesystem;

namespace {

// Standard output as a table of this series alone, its header written at
// once, so that an output that cannot be written stops the series before
// its first run rather than after it.
bool start_standard_output(std::string& error) {
  // Line ends as written (Windows' text mode would put a CR before each).
#ifdef _WIN32
  std::cout.flush();
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (std::cout) errno = 0;
  std::cout << csv_record(run_table_columns()) << std::flush;
  if (std::cout) return true;
  error = "cannot write the table to standard output: " + reason(errno);
  return false;
}

}  // namespace

std::optional<TableAppender> TableAppender::open(const std::string& path,
                                                 std::string& error) {
  TableAppender appender;
  appender.path_ = path;
  if (path == kStandardStream) {
    if (!start_standard_output(error)) return std::nullopt;
    appender.table_ = {run_table_columns(), CsvReader::Ending::kLineBreak};
    return appender;
  }
  std::error_code code;
  const fs::file_status status = fs::status(utf8_path(path), code);
  if (status.type() == fs::file_type::not_found) {
    if (!write_file(path, "", true, error)) {
      error = "cannot make the table " + path + ": " + error;
      return std::nullopt;
    }
    appender.made_ = true;
    return appender;
  }
  if (code || status.type() != fs::file_type::regular) {
    error = "cannot read the table " + path + ": " +
            (code ? code.message() : "it is not a regular file");
    return std::nullopt;
  }
  errno = 0;
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) {
    error = "cannot read the table " + path + ": " + reason(errno);
    return std::nullopt;
  }
  auto table =
      table_for_appending(in, error, [] { return interrupt_received() != 0; });
  if (!table) {
    error = path + ": " + error;
    return std::nullopt;
  }
  if (!write_file(path, "", true, error)) {
    error = "cannot append to the table " + path + ": " + error;
    return std::nullopt;
  }
  appender.table_ = *table;
  return appender;
}

bool TableAppender::append(const RunRecord& record, std::string& error) {
  // Before the first record: what closes a torn last record, and this
  // version's header where the table's last is not it.
  std::string appended = appending_start(table_);
  appended += csv_record(table_row(record));
  if (path_ == kStandardStream) {
    if (std::cout) errno = 0;
    std::cout << appended << std::flush;
    if (!std::cout) {
      error = "cannot write the table to standard output: " + reason(errno);
      return false;
    }
  } else if (!write_file(path_, appended, true, error)) {
    error = "cannot append to " + path_ + ": " + error;
    return false;
  }
  table_ = {run_table_columns(), CsvReader::Ending::kLineBreak};
  made_ = false;
  return true;
}

void TableAppender::tidy() const {
  std::error_code code;
  if (made_ && fs::is_empty(utf8_path(path_), code))
    fs::remove(utf8_path(path_), code);
}

}  // namespace trigbench::series
