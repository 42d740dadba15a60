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
#include "files.h"
#include "run_table.h"
#include "statistics.h"
#include "table_reading.h"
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

// The chart of the tables `read`, written to `path`. It names the files
// without their folders, so the same tables give the same picture wherever
// they lie.
int write_chart(const std::string& path, const TablesRead& read,
                const std::vector<std::string>& files) {
  ChartSource source;
  for (const std::string& file : files)
    source.files.push_back(utf8_text(utf8_path(file).filename()));
  source.first_date = read.first_date;
  source.last_date = read.last_date;
  std::string error;
  if (!write_file(path, svg_chart(read.machines, reference_machines(), source),
                  false, error)) {
    return fail("cannot write the chart " + path + ": " + error);
  }
  return 0;
}

}  // namespace

int print_summary(const std::vector<std::string>& files, bool markdown,
                  const std::optional<std::string>& chart) {
  std::string error;
  if (chart && !is_apart_from_inputs(*chart, files, error)) return fail(error);
  const auto read = read_tables(files, nullptr, error);
  if (!read) return fail(error);
  const std::vector<MachineSummary>& machines = read->machines;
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
  for (const MachineSummary& machine : machines) {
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
  return chart ? write_chart(*chart, *read, files) : 0;
}

}  // namespace trigbench::series
