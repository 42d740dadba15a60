// trigbench-series: a series of runs of trigbench.
#pragma once

#include "options.h"

namespace trigbench::series {

// Runs the series that `options` asks for, printing each run's result and
// the summary; `argv0` is the program's own name, which finds the
// trigbench beside it. The exit status.
int run_series(const Options& options, const char* argv0);

}  // namespace trigbench::series
