// trigbench-series --summary: the runs of tables, by machine.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trigbench::series {

// Prints the summary of the tables `files` by machine, as a table or as
// Markdown, and writes the chart to `chart` where given. The exit status.
int print_summary(const std::vector<std::string>& files, bool markdown,
                  const std::optional<std::string>& chart);

}  // namespace trigbench::series
