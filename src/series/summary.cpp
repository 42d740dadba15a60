// trigbench-series --summary: the runs of tables from many machines and
// versions, by machine, as a table, as Markdown, and as a chart.
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "chart.h"
#include "csv.h"
#include "files.h"
#include "run_table.h"
#include "statistics.h"
#include "utf8_path.h"

namespace trigbench::series {
namespace {

// `text` as a Markdown table's cell: its pipes and backslashes escaped, its
// line breaks spaces.
std::string markdown_cell(const std::string& text) {
  std::string cell;
  for (const char c : text) {
    if (c == '|' || c == '\\') cell += '\\';
    cell += c == '\r' || c == '\n' ? ' ' : c;
  }
  return cell;
}

// The chart of `machines`, written to `path`. It names the files without
// their folders, so the same tables give the same picture wherever they lie.
int write_chart(const std::string& path,
                const std::vector<MachineSummary>& machines,
                const std::vector<std::string>& files,
                const std::vector<CsvRow>& records) {
  ChartSource source;
  for (const std::string& file : files)
    source.files.push_back(utf8_text(utf8_path(file).filename()));
  const CsvRow* header = nullptr;
  for (const CsvRow& record : records) {
    if (is_blank(record)) continue;
    if (is_header(record)) {
      header = &record;
      continue;
    }
    if (!header) continue;
    const std::string date = field(*header, record, "date_utc");
    if (date.empty()) continue;
    if (source.first_date.empty() || date < source.first_date)
      source.first_date = date;
    if (date > source.last_date) source.last_date = date;
  }
  std::string error;
  if (!write_file(path, svg_chart(machines, reference_machines(), source),
                  false, error)) {
    return fail("cannot write the chart " + path + ": " + error);
  }
  return 0;
}

}  // namespace

int print_summary(const std::vector<std::string>& files, bool markdown,
                  const std::optional<std::string>& chart) {
  std::vector<CsvRow> records;
  for (const std::string& file : files) {
    std::string text;
    std::string error;
    if (!read_file(file, text, error))
      return fail("cannot read " + file + ": " + error);
    auto parsed = parse_csv(text, error);
    if (!parsed) return fail(file + ": " + error);
    const auto first =
        std::find_if_not(parsed->begin(), parsed->end(), is_blank);
    if (first == parsed->end() || !is_header(*first)) {
      return fail(file + ": not a table of trigbench-series (" +
                  (first == parsed->end() ? "it is empty"
                                          : "its first record is no header") +
                  ")");
    }
    if (!summarise_by_machine(*parsed, error)) return fail(file + ": " + error);
    records.insert(records.end(), parsed->begin(), parsed->end());
  }
  std::string error;
  const auto machines = summarise_by_machine(records, error);
  if (!machines) return fail(error);
  const auto column = [](std::ostream& out, int width) -> std::ostream& {
    return out << std::setw(width);
  };
  if (markdown) {
    std::cout << "| machine | runs | minimum | median | maximum | MAD |\n"
              << "| --- | ---: | ---: | ---: | ---: | ---: |\n";
  } else {
    column(std::cout, 4) << "runs" << ' ';
    column(std::cout, 12) << "minimum" << ' ';
    column(std::cout, 12) << "median" << ' ';
    column(std::cout, 12) << "maximum" << ' ';
    column(std::cout, 10) << "MAD"
                          << "  machine\n";
  }
  for (const MachineSummary& machine : *machines) {
    const auto [low, high] =
        std::minmax_element(machine.rates.begin(), machine.rates.end());
    const std::string middle = rate_text(median(machine.rates));
    const std::string deviation =
        rate_text(std::round(median_absolute_deviation(machine.rates)));
    if (markdown) {
      std::cout << "| " << markdown_cell(machine.machine) << " | "
                << machine.rates.size() << " | " << *low << " | " << middle
                << " | " << *high << " | " << deviation << " |\n";
      continue;
    }
    column(std::cout, 4) << machine.rates.size() << ' ';
    column(std::cout, 12) << *low << ' ';
    column(std::cout, 12) << middle << ' ';
    column(std::cout, 12) << *high << ' ';
    column(std::cout, 10) << deviation << "  " << machine.machine << '\n';
  }
  if (!flushed_stdout()) return kExitFailure;
  return chart ? write_chart(*chart, *machines, files, records) : 0;
}

}  // namespace trigbench::series
