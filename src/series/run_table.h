// trigbench-series: the table of runs kept in CSV files, one record per
// run, and its summary by machine. Tables outlive versions: every reader
// finds a column by the name its header gives it, so a table of an older
// or a later version, or several concatenated, read as well as this one's.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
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
  // The table's last header; empty for a table still to be started.
  CsvRow header;
  // How its last record ends: one torn off (by a series stopped while it
  // appended, or a copy cut short) must be closed first.
  CsvReader::Ending ending = CsvReader::Ending::kLineBreak;
};

// How this version's records go into the table `table`, read record by
// record. Nothing, with `error` set, for text that holds records but no
// header: no table of trigbench-series; or where `stopped`, asked every
// kRecordsBetweenStops records, says so (an interrupt, so that a large
// table is not read to its end first).
inline constexpr std::uint64_t kRecordsBetweenStops = 4096;
std::optional<TableForAppending> table_for_appending(
    std::istream& table, std::string& error,
    const std::function<bool()>& stopped = nullptr);

// What goes before the first record this version appends to `table`: a
// closing quote and a line break where its last record was torn off (the
// LF alone where it was torn after the CR of its CR LF), and
// this version's header unless it is the table's last (a table of another
// version then reads on in this version's columns, as a reader takes a
// header anywhere, and no column of either is lost).
std::string appending_start(const TableForAppending& table);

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

// The machine a record of a run stands for (MachineSummary::machine).
std::string machine_of(const CsvRow& header, const CsvRow& record);

// The columns of `header` that a summary needs and it lacks, or empty.
std::string columns_lacking(const CsvRow& header);

// The rate of a record of a run, or why it has none that a summary can
// read: another number of fields than its header, or a rate that is not a
// whole number.
std::optional<std::uint64_t> rate_of(const CsvRow& header, const CsvRow& record,
                                     std::string& why);

// Whether `text` is digits alone, one at least.
bool is_digits(const std::string& text);

// The whole number `text` holds (digits alone, at most 2^64 - 1), if any.
std::optional<std::uint64_t> whole_number(const std::string& text);

}  // namespace trigbench::series
