// trigbench-series: reading tables of runs for --summary.
#include "table_reading.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "files.h"

namespace trigbench::series {
namespace {

// Each record of a run in `records`, with the header it is read by.
template <typename Visit>
void each_run(const std::vector<CsvRow>& records, Visit visit) {
  const CsvRow* header = nullptr;
  for (const CsvRow& record : records) {
    if (is_blank(record)) continue;
    if (is_header(record)) {
      header = &record;
      continue;
    }
    if (header) visit(*header, record);
  }
}

}  // namespace

std::optional<TablesRead> read_tables(
    const std::vector<std::string>& files,
    const std::function<void(const RecordRead&)>& each_record,
    std::string& error) {
  std::vector<CsvRow> records;
  TablesRead read;
  if (std::count(files.begin(), files.end(), kStandardStream) > 1) {
    error = "standard input (-) can be read only once";
    return std::nullopt;
  }
  for (const std::string& file : files) {
    std::string text;
    if (file == kStandardStream) {
      text.assign(std::istreambuf_iterator<char>(std::cin),
                  std::istreambuf_iterator<char>());
    } else if (!read_file(file, text, error)) {
      error = "cannot read " + file + ": " + error;
      return std::nullopt;
    }
    auto parsed = parse_csv(text, error);
    if (!parsed) {
      error = file + ": " + error;
      return std::nullopt;
    }
    const auto first =
        std::find_if_not(parsed->begin(), parsed->end(), is_blank);
    if (first == parsed->end() || !is_header(*first)) {
      error = file + ": not a table of trigbench-series (" +
              (first == parsed->end() ? "it is empty"
                                      : "its first record is no header") +
              ")";
      return std::nullopt;
    }
    if (!summarise_by_machine(*parsed, error)) {
      error = file + ": " + error;
      return std::nullopt;
    }
    each_run(*parsed, [&](const CsvRow& header, const CsvRow& record) {
      ++read.records;
      const std::string date = field(header, record, "date_utc");
      if (!date.empty() && (read.first_date.empty() || date < read.first_date))
        read.first_date = date;
      if (date > read.last_date) read.last_date = date;
      if (each_record) each_record({file, 0, header, record});
    });
    records.insert(records.end(), parsed->begin(), parsed->end());
  }
  auto machines = summarise_by_machine(records, error);
  if (!machines) return std::nullopt;
  read.machines = std::move(*machines);
  return read;
}

}  // namespace trigbench::series
