// trigbench-series: the table of runs kept in CSV files, one record per
// run, and its summary by machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv.h"

namespace trigbench::series {

// One run's record: the facts that make it comparable and its result, each
// as the table and the run's facts file write it.
struct RunRecord {
  std::string date_utc;
  std::string machine;  // --name, or the host's name
  std::string host;
  std::string processor;  // the pinned core's
  std::string architecture;
  std::string os;
  std::string kernel;
  std::string c_library;
  std::string trigbench_version;
  std::string download_kind;
  std::string program;
  std::string core;
  std::string load_before;
  std::string cpu_max;  // the run's cgroup's CPU limit, "QUOTA PERIOD"
  std::string run;
  std::string rate;
  std::string operations_to_perform;
  std::string timed_seconds;
  std::string user_seconds;    // the run's processor time in its own code,
  std::string system_seconds;  // in the kernel for it,
  std::string wall_seconds;    // and the time it took, start to end
  std::string report;
};

// Each column of the table, in order, with the field of RunRecord it holds:
// the one list that both the table and the facts files are written by.
struct RunColumn {
  const char* name;
  std::string RunRecord::*field;
};
const std::vector<RunColumn>& run_columns();

// The table's columns, in order: the header record of every file. A run's
// facts file names the same ones.
const std::vector<std::string>& run_table_columns();

// `record` as a row of the table, and as its facts file ("name: value"
// lines).
CsvRow table_row(const RunRecord& record);
std::string facts_text(const RunRecord& record);

// The field of `column` in a record of the table. REQUIRES: column is one
// of run_table_columns().
const std::string& field(const CsvRow& record, const std::string& column);

struct MachineSummary {
  // Machine, processor, architecture and C library: what a row stands for.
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
