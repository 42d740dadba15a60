// trigbench-series: the run table's columns and its summary by machine.
#include "run_table.h"

#include <algorithm>

namespace trigbench::series {

const std::vector<std::string>& run_table_columns() {
  static const std::vector<std::string> columns = {"date_utc",
                                                   "host",
                                                   "processor",
                                                   "architecture",
                                                   "os",
                                                   "kernel",
                                                   "c_library",
                                                   "trigbench_version",
                                                   "download_kind",
                                                   "program",
                                                   "core",
                                                   "load_before",
                                                   "run",
                                                   "rate",
                                                   "operations_to_perform",
                                                   "timed_seconds",
                                                   "report"};
  return columns;
}

const std::string& field(const CsvRow& record, const std::string& column) {
  const auto& columns = run_table_columns();
  const auto at = std::find(columns.begin(), columns.end(), column);
  return record.at(static_cast<std::size_t>(at - columns.begin()));
}

std::optional<std::vector<MachineSummary>> summarise_by_machine(
    const std::vector<CsvRow>& records, std::string& error) {
  const auto& columns = run_table_columns();
  std::vector<MachineSummary> machines;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CsvRow& record = records[i];
    if (record == columns) continue;
    const std::string where = "record " + std::to_string(i + 1) + ": ";
    if (record.size() != columns.size()) {
      error = where + std::to_string(record.size()) + " fields, not the " +
              std::to_string(columns.size()) + " of trigbench-series' table";
      return std::nullopt;
    }
    const std::string rate = field(record, "rate");
    if (rate.empty() || rate.size() > 19 ||
        rate.find_first_not_of("0123456789") != std::string::npos) {
      error = where + "the rate \"" + rate + "\" is not a whole number";
      return std::nullopt;
    }
    const std::string machine =
        field(record, "host") + ", " + field(record, "processor") + ", " +
        field(record, "architecture") + ", " + field(record, "c_library");
    auto row = std::find_if(
        machines.begin(), machines.end(),
        [&](const MachineSummary& m) { return m.machine == machine; });
    if (row == machines.end()) {
      machines.push_back({machine, {}});
      row = machines.end() - 1;
    }
    row->rates.push_back(std::stoull(rate));
  }
  return machines;
}

}  // namespace trigbench::series
