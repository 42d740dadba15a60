// trigbench-series: appending a series' records to a table (--csv).
#pragma once

#include <optional>
#include <string>

#include "run_table.h"

namespace trigbench::series {

// A table that a series appends its records to, one at a time, as each run
// ends. A table made for the series and left empty goes again (tidy).
class TableAppender {
 public:
  // The table `path`, a regular file, readable and open for appending
  // (made, empty, if missing), and a table of trigbench-series of any
  // version: this version's records go under its own header where the
  // table's last is another's; or standard output ("-"), its header
  // written at once. Nothing, with `error` set, where it is not, or where
  // an interrupt comes while the table is read.
  static std::optional<TableAppender> open(const std::string& path,
                                           std::string& error);

  // Appends `record`, under this version's header; before the first, a
  // torn last record is closed, and the header written where the table's
  // last is another.
  bool append(const RunRecord& record, std::string& error);

  // Removes the table if it was made here and is still empty.
  void tidy() const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  TableForAppending table_;
  bool made_ = false;
};

}  // namespace trigbench::series
