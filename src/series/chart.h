// trigbench-series: a chart of the summary by machine, as an SVG picture
// that stands on its own (no script, no font, image or style sheet from
// elsewhere) and is the same, byte for byte, for the same tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_table.h"

namespace trigbench::series {

// A machine of the report's reference table: measured long ago, one rate.
struct ReferenceMachine {
  std::string name;  // processor and clock, system, options
  std::uint64_t rate = 0;
};

// The machines of the reference table that trigbench prints, read from its
// rows, in their order.
std::vector<ReferenceMachine> reference_machines();

// Where a chart's runs come from: the files' names as the chart shows them,
// and the dates of the earliest and the latest record (empty for none).
struct ChartSource {
  std::vector<std::string> files;
  std::string first_date;
  std::string last_date;
};

// The chart: one row per machine, fastest median first, on a logarithmic
// axis labelled at powers of ten (as many as fit): each run as a dot, the
// dots spread up and down so that every one shows; a line from the slowest
// run to the fastest; the median as a mark within the band where the runs
// put it (comparison.h); beside it, the median, its ratio to the baseline's
// (machines[baseline], or the fastest median) with that ratio's interval,
// and the number of runs. The reference machines are grey rows among them,
// each its one rate. Names of any length and bytes are shown (shortened
// where long, whole in a tooltip); numbers are written without the locale.
// Each mark's class says what it is: a row's <g> "machine" or "reference",
// its "row" rectangle, its "run" dots, "range", "median", "interval",
// "reference-rate", "name", "median-text", "relative" and "runs"; the
// axis' "decade" lines and "axis-label" texts.
std::string svg_chart(const std::vector<MachineSummary>& machines,
                      const std::vector<ReferenceMachine>& references,
                      const ChartSource& source,
                      std::optional<std::size_t> baseline = std::nullopt);

}  // namespace trigbench::series
