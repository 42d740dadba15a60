// trigbench-series: the table of runs kept in CSV files, one record per
// run, and its summary by machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv.h"

namespace trigbench::series {

// The table's columns, in order: the header record of every file. A run's
// facts file names the same ones.
const std::vector<std::string>& run_table_columns();

// The field of `column` in a record of the table. REQUIRES: column is one
// of run_table_columns().
const std::string& field(const CsvRow& record, const std::string& column);

struct MachineSummary {
  // Host, processor, architecture and C library: what a row stands for.
  std::string machine;
  std::vector<std::uint64_t> rates;
};

// The table's records grouped by machine, in the order each machine first
// appears; header records (files concatenated whole) are passed over.
// Nothing, with `error` set, for a record that is not the table's: another
// header, another number of fields, or a rate that is not a whole number.
std::optional<std::vector<MachineSummary>> summarise_by_machine(
    const std::vector<CsvRow>& records, std::string& error);

}  // namespace trigbench::series
