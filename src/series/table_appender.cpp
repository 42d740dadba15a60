// trigbench-series: appending a series' records to a table.
#include "table_appender.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "files.h"
#include "utf8_path.h"

namespace trigbench::series {

namespace fs = std::filesystem;

std::optional<TableAppender> TableAppender::open(const std::string& path,
                                                 const std::string& version,
                                                 std::string& error) {
  TableAppender appender;
  appender.path_ = path;
  // Standard output: a table of this series alone, its header first.
  if (path == kStandardStream) return appender;
  std::error_code code;
  if (fs::status(utf8_path(path), code).type() == fs::file_type::not_found) {
    if (!write_file(path, "", true, error)) {
      error = "cannot make the table " + path + ": " + error;
      return std::nullopt;
    }
    appender.made_ = true;
    return appender;
  }
  std::string text;
  if (!read_file(path, text, error)) {
    error = "cannot read the table " + path + ": " + error;
    return std::nullopt;
  }
  if (!write_file(path, "", true, error)) {
    error = "cannot append to the table " + path + ": " + error;
    return std::nullopt;
  }
  auto table = table_for_appending(text, version, error);
  if (!table) {
    error = path + ": " + error;
    return std::nullopt;
  }
  appender.table_ = *table;
  return appender;
}

bool TableAppender::append(const RunRecord& record, std::string& error) {
  // A header for a table still to be started; a line break first for one
  // whose last record has none, so no two records run together.
  std::string appended = table_.needs_line_break ? "\r\n" : "";
  if (table_.header.empty()) {
    table_.header = run_table_columns();
    appended += csv_record(table_.header);
  }
  appended += csv_record(record_under(table_.header, table_row(record)));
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
  table_.needs_line_break = false;
  made_ = false;
  return true;
}

void TableAppender::tidy() const {
  std::error_code code;
  if (made_ && fs::is_empty(utf8_path(path_), code))
    fs::remove(utf8_path(path_), code);
}

}  // namespace trigbench::series
