// trigbench-series: the table of runs kept in CSV files, one record per
// run, and its summary by machine. Tables outlive versions: every reader
// finds a column by the name its header gives it, so a table of an older
// or a later version, or several concatenated, read as well as this one's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The columns this version writes, in order: the header record of a table
// it starts. A run's facts file names the same ones.
const std::vector<std::string>& run_table_columns();

// `record` as a row of the table, and as its facts file ("name: value"
// lines).
CsvRow table_row(const RunRecord& record);
std::string facts_text(const RunRecord& record);

// Whether `record` is a header: every field a column's name (lower-case
// letters, digits and underscores), "rate" among them. A record of a run
// never is one, as its date holds other characters.
bool is_header(const CsvRow& record);

// Whether `record` is a blank line.
bool is_blank(const CsvRow& record);

// The field of `column` in `record`, whose columns `header` names; empty
// where it names no such column.
std::string field(const CsvRow& header, const CsvRow& record,
                  std::string_view column);

// What appending this version's records to a table takes.
struct TableForAppending {
  // The header the records go under (the table's last), in whose order
  // their fields are written; empty for a table still to be started.
  CsvRow header;
  // The table's last record has no line break, which must come first.
  bool needs_line_break = false;
};

// How this version's records go into a table whose text is `text`: under
// its last header, in that header's order, with empty fields for the
// columns it has that this version does not know. Nothing, with `error`
// set, for text that is not a table of trigbench-series, or a table that
// lacks a column of this version (naming its version and `our_version`
// and the columns it lacks), as its records would lose that fact.
std::optional<TableForAppending> table_for_appending(
    std::string_view text, const std::string& our_version, std::string& error);

// `record`, in run_table_columns()' order, laid out in `header`'s.
// REQUIRES: header names every one of run_table_columns().
CsvRow record_under(const CsvRow& header, const CsvRow& record);

struct MachineSummary {
  // What a row stands for: the machine's name (its host's where the table
  // names none), processor, architecture and C library.
  std::string machine;
  std::vector<std::uint64_t> rates;
  // Each run's timed run in whole seconds, beside its rate; 0 where the
  // table names none.
  std::vector<std::uint32_t> timed_seconds = {};
  // The machine's facts (machine_fact_columns()), as its first record
  // gives them, in that order; empty where its header lacks the column.
  std::vector<std::string> facts = {};
};

// The columns that describe a machine rather than one of its runs.
const std::vector<std::string>& machine_fact_columns();

// The table's records grouped by machine, in the order each machine first
// appears. Each record is read by the header last before it, so tables of
// different versions may be concatenated whole; blank lines are passed
// over. Nothing, with `error` set, for a record before any header, a header
// without a column the summary needs, a record with another number of
// fields than its header, or a rate that is not a whole number.
std::optional<std::vector<MachineSummary>> summarise_by_machine(
    const std::vector<CsvRow>& records, std::string& error);

}  // namespace trigbench::series
