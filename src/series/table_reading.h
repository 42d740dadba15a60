// trigbench-series: reading tables of runs for --summary.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "csv.h"
#include "run_table.h"

namespace trigbench::series {

// One record of a table as it was read.
struct RecordRead {
  const std::string& file;  // as the command line names it
  std::uint64_t line;       // the line it starts on, from 1; 0 if unknown
  const CsvRow& header;     // the header it is read by
  const CsvRow& record;
};

struct TablesRead {
  std::vector<MachineSummary> machines;  // in the order each first appears
  std::string first_date;  // the earliest and latest date_utc; empty for none
  std::string last_date;
  std::uint64_t records = 0;  // the records of runs counted
};

// The runs of the tables `files`, by machine. Calls `each_record`, where
// given, for every record of a run counted. Nothing, with `error` set, for
// a file that cannot be read or is no table of trigbench-series.
std::optional<TablesRead> read_tables(
    const std::vector<std::string>& files,
    const std::function<void(const RecordRead&)>& each_record,
    std::string& error);

}  // namespace trigbench::series
