// trigbench-series --summary: the runs of tables, by machine, each against
// a baseline machine.
#pragma once

#include "options.h"

namespace trigbench::series {

// Prints the summary of the tables options.summary_files by machine, as a
// table, Markdown or JSON, and writes the chart to options.chart where
// given. The exit status: kExitBelowGate where the regression gate fails.
int print_summary(const Options& options);

}  // namespace trigbench::series
