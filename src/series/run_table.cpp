// trigbench-series: the run table's columns, appending to a table of any
// version, and its summary by machine.
#include "run_table.h"

#include <algorithm>
#include <limits>

namespace trigbench::series {
namespace {

// The columns a summary reads; "machine" too where a table has it.
const std::vector<std::string_view> kSummaryColumns = {
    "rate", "host", "processor", "architecture", "c_library"};

// Where a header repeats a name, the first column of that name wins.
std::optional<std::size_t> column_index(const CsvRow& header,
                                        std::string_view column) {
  const auto at = std::find(header.begin(), header.end(), column);
  if (at == header.end()) return std::nullopt;
  return static_cast<std::size_t>(at - header.begin());
}

bool is_column_name(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
             std::string::npos;
}

// Lists the needed names that `header` lacks, in their given order and joined by commas: a header
// without host and c_library gives "host, c_library".
template <typename Names>
std::string missing_columns(const CsvRow& header, const Names& needed) {
  std::string missing;
  for (const auto& column : needed) {
    if (column_index(header, column)) continue;
    if (!missing.empty()) missing += ", ";
    missing += column;
  }
  return missing;
}

}  // namespace

// Built once, on the first call. Its order is the order of every table row and facts file, and
// run_table_columns derives the header from it, so the two cannot differ.
const std::vector<RunColumn>& run_columns() {
  using R = RunRecord;
  static const std::vector<RunColumn> columns = {
      {"date_utc", &R::date_utc},
      {"machine", &R::machine},
      {"host", &R::host},
      {"processor", &R::processor},
      {"architecture", &R::architecture},
      {"os", &R::os},
      {"kernel", &R::kernel},
      {"c_library", &R::c_library},
      {"trigbench_version", &R::trigbench_version},
      {"download_kind", &R::download_kind},
      {"program", &R::program},
      {"core", &R::core},
      {"load_before", &R::load_before},
      {"cpu_max", &R::cpu_max},
      {"run", &R::run},
      {"rate", &R::rate},
      {"operations_to_perform", &R::operations_to_perform},
      {"timed_seconds", &R::timed_seconds},
      {"user_seconds", &R::user_seconds},
      {"system_seconds", &R::system_seconds},
      {"wall_seconds", &R::wall_seconds},
      {"report", &R::report},
  };
  return columns;
}

const std::vector<std::string>& run_table_columns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const RunColumn& column : run_columns())
      list.emplace_back(column.name);
    return list;
  }();
  return names;
}

const std::vector<std::string>& machine_fact_columns() {
  static const std::vector<std::string> columns = {
      "machine", "host",      "processor",         "architecture", "os",
      "kernel",  "c_library", "trigbench_version", "download_kind"};
  return columns;
}

CsvRow table_row(const RunRecord& record) {
  CsvRow row;
  for (const RunColumn& column : run_columns())
    row.push_back(record.*column.field);
  return row;
}

std::string facts_text(const RunRecord& record) {
  std::string text;
  for (const RunColumn& column : run_columns())
    text += std::string(column.name) + ": " + record.*column.field + '\n';
  return text;
}

bool is_header(const CsvRow& record) {
  // Requiring "rate" keeps a record of plain words and digits that names no rate from being taken
  // as a header.
  return std::all_of(record.begin(), record.end(), is_column_name) &&
         column_index(record, "rate");
}

bool is_blank(const CsvRow& record) {
  // Exactly one empty field counts as blank; a record of two empty fields does not.
  return record.size() == 1 && record.front().empty();
}

std::string field(const CsvRow& header, const CsvRow& record,
                  std::string_view column) {
  const auto index = column_index(header, column);
  // A column the header lacks and a record shorter than its header both give an empty string, the
  // same as an empty field.
  if (!index || *index >= record.size()) return {};
  return record[*index];
}

bool is_digits(const std::string& text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<TableForAppending> table_for_appending(
    std::istream& table, std::string& error,
    const std::function<bool()>& stopped) {
  TableForAppending found;
  CsvReader reader(table);
  CsvRow record;
  bool any_record = false;
  std::uint64_t records = 0;
  for (CsvReader::Read read;
       (read = reader.next(record)) != CsvReader::Read::kEnd;) {
    // stopped is asked only on every kRecordsBetweenStops-th record, and never when it is empty.
    if (++records % kRecordsBetweenStops == 0 && stopped && stopped()) {
      error = "stopped while it was read";
      return std::nullopt;
    }
    // Blank records count neither as records nor as headers, so text of blank lines alone passes
    // like an empty table.
    if (read == CsvReader::Read::kRecord && is_blank(record)) continue;
    any_record = true;
    // A later header replaces an earlier one: where tables of several versions were concatenated,
    // the last header describes the records that follow it.
    if (read == CsvReader::Read::kRecord && is_header(record))
      found.header = record;
  }
  found.ending = reader.ending();
  // An empty stream gives a result with an empty header, which appending_start answers with this
  // version's header.
  if (any_record && found.header.empty()) {
    error =
        "not a table of trigbench-series: no record of it is a header"
        " naming the columns";
    return std::nullopt;
  }
  return found;
}

std::string appending_start(const TableForAppending& table) {
  std::string start;
  using Ending = CsvReader::Ending;
  // For a torn record, an open quote gets a closing quote and then CR LF, a lone CR gets just the
  // LF, and a record with no line break gets CR LF.
  if (table.ending == Ending::kOpenQuote) start += '"';
  if (table.ending == Ending::kCarriageReturn) start += '\n';
  if (table.ending == Ending::kNoLineBreak ||
      table.ending == Ending::kOpenQuote)
    start += "\r\n";
  // The header is written again whenever the last one differs from this version's columns in any
  // name or in their order.
  if (table.header != run_table_columns())
    start += csv_record(run_table_columns());
  return start;
}

std::string machine_of(const CsvRow& header, const CsvRow& record) {
  // An empty or absent machine field falls back to host: host h, processor p, architecture a and
  // library c give "h, p, a, c".
  std::string name = field(header, record, "machine");
  if (name.empty()) name = field(header, record, "host");
  return name + ", " + field(header, record, "processor") + ", " +
         field(header, record, "architecture") + ", " +
         field(header, record, "c_library");
}

std::string columns_lacking(const CsvRow& header) {
  return missing_columns(header, kSummaryColumns);
}

std::optional<std::uint64_t> whole_number(const std::string& text) {
  // This is the same overflow guard as the report's digits but with no length cap, so zero-padded
  // values of any length are accepted.
  if (!is_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> rate_of(const CsvRow& header, const CsvRow& record,
                                     std::string& why) {
  // The field count is checked before the rate, so a record that does not line up with its header
  // is refused whatever its rate field holds.
  if (record.size() != header.size()) {
    why = std::to_string(record.size()) +
          (record.size() == 1 ? " field, not the " : " fields, not the ") +
          std::to_string(header.size()) + " its header names";
    return std::nullopt;
  }
  const std::string rate = field(header, record, "rate");
  const auto value = whole_number(rate);
  if (!value) {
    // The message tells digits that overflow 2^64 - 1 apart from text that is not digits at all,
    // an empty rate among them.
    why = "the rate \"" + rate + "\" is " +
          (is_digits(rate)
               ? "too large (more than " +
                     std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                     ")"
               : std::string("not a whole number"));
  }
  return value;
}

}  // namespace trigbench::series
