// trigbench-series: the run table's columns, appending to a table of any
// version, and its summary by machine.
#include "run_table.h"

#include <algorithm>

namespace trigbench::series {
namespace {

// The columns a summary reads; "machine" too where a table has it.
const std::vector<std::string_view> kSummaryColumns = {
    "rate", "host", "processor", "architecture", "c_library"};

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

std::string record_number(std::size_t index) {
  return "record " + std::to_string(index + 1) + ": ";
}

}  // namespace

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
  return std::all_of(record.begin(), record.end(), is_column_name) &&
         column_index(record, "rate");
}

bool is_blank(const CsvRow& record) {
  return record.size() == 1 && record.front().empty();
}

std::string field(const CsvRow& header, const CsvRow& record,
                  std::string_view column) {
  const auto index = column_index(header, column);
  if (!index || *index >= record.size()) return {};
  return record[*index];
}

std::optional<TableForAppending> table_for_appending(
    std::string_view text, const std::string& our_version, std::string& error) {
  TableForAppending table;
  table.needs_line_break = !text.empty() && text.back() != '\n';
  const auto records = parse_csv(text, error);
  if (!records) return std::nullopt;
  const auto first =
      std::find_if_not(records->begin(), records->end(), is_blank);
  if (first == records->end()) return table;  // nothing but blank lines
  if (!is_header(*first)) {
    error =
        "not a table of trigbench-series: its first record is no header"
        " naming the columns";
    return std::nullopt;
  }
  const auto last_header =
      std::find_if(records->rbegin(), records->rend(), is_header);
  std::string version = "an unknown version";
  for (auto record = records->rbegin(); record != last_header; ++record) {
    const std::string named = field(*last_header, *record, "trigbench_version");
    if (is_blank(*record) || named.empty()) continue;
    // A version's number, not a word that it is unknown.
    if (named.find_first_not_of("0123456789.") == std::string::npos)
      version = "version " + named;
    break;
  }
  const std::string missing =
      missing_columns(*last_header, run_table_columns());
  if (!missing.empty()) {
    error = "a table of trigbench-series " + version +
            ", which lacks the columns " + missing + " of version " +
            our_version +
            "; its records would lose them. Start a new table: --summary"
            " reads both";
    return std::nullopt;
  }
  table.header = *last_header;
  return table;
}

CsvRow record_under(const CsvRow& header, const CsvRow& record) {
  CsvRow laid_out;
  for (const std::string& column : header) {
    const auto index = column_index(run_table_columns(), column);
    laid_out.push_back(index ? record.at(*index) : std::string());
  }
  return laid_out;
}

std::optional<std::vector<MachineSummary>> summarise_by_machine(
    const std::vector<CsvRow>& records, std::string& error) {
  std::vector<MachineSummary> machines;
  const CsvRow* header = nullptr;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CsvRow& record = records[i];
    if (is_blank(record)) continue;
    if (is_header(record)) {
      const std::string missing = missing_columns(record, kSummaryColumns);
      if (!missing.empty()) {
        error = record_number(i) + "a header without the columns " + missing;
        return std::nullopt;
      }
      header = &record;
      continue;
    }
    if (!header) {
      error = record_number(i) + "no header names its columns";
      return std::nullopt;
    }
    if (record.size() != header->size()) {
      error = record_number(i) + std::to_string(record.size()) +
              " fields, not the " + std::to_string(header->size()) +
              " its header names";
      return std::nullopt;
    }
    const std::string rate = field(*header, record, "rate");
    if (rate.empty() || rate.size() > 19 ||
        rate.find_first_not_of("0123456789") != std::string::npos) {
      error =
          record_number(i) + "the rate \"" + rate + "\" is not a whole number";
      return std::nullopt;
    }
    std::string name = field(*header, record, "machine");
    if (name.empty()) name = field(*header, record, "host");
    const std::string machine = name + ", " +
                                field(*header, record, "processor") + ", " +
                                field(*header, record, "architecture") + ", " +
                                field(*header, record, "c_library");
    auto row = std::find_if(
        machines.begin(), machines.end(),
        [&](const MachineSummary& m) { return m.machine == machine; });
    if (row == machines.end()) {
      machines.push_back({machine, {}, {}, {}});
      row = machines.end() - 1;
      for (const std::string& column : machine_fact_columns())
        row->facts.push_back(field(*header, record, column));
    }
    row->rates.push_back(std::stoull(rate));
    const std::string seconds = field(*header, record, "timed_seconds");
    row->timed_seconds.push_back(
        !seconds.empty() && seconds.size() <= 9 &&
                seconds.find_first_not_of("0123456789") == std::string::npos
            ? static_cast<std::uint32_t>(std::stoul(seconds))
            : 0);
  }
  return machines;
}

}  // namespace trigbench::series
