// trigbench-series: a chart of the summary by machine, as an SVG picture
// that stands on its own (no script, no font, image or style sheet from
// elsewhere) and is the same, byte for byte, for the same tables.
#pragma once

#include <cstdint>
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

// The chart: one row per machine, fastest median first, with its median as
// a bar, a whisker from its slowest to its fastest run, each run as a dot
// and the number of runs; the reference machines as grey rows among them;
// rates on a logarithmic axis labelled at each power of ten. Names of any
// length and bytes are shown (shortened where long, whole in a tooltip);
// numbers are written without the locale.
std::string svg_chart(const std::vector<MachineSummary>& machines,
                      const std::vector<ReferenceMachine>& references,
                      const ChartSource& source);

}  // namespace trigbench::series
