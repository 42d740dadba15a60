// trigbench-series: CSV as RFC 4180 writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trigbench::series {

using CsvRow = std::vector<std::string>;

// One record: fields separated by commas, each in double quotes (inner
// quotes doubled) where it holds a comma, a quote, CR or LF, ended by CR LF.
std::string csv_record(const CsvRow& fields);

// Every record of `text`, whose records end with CR LF or LF (the last one
// may have neither); quoted fields may hold line breaks. Nothing, with
// `error` set, for text that breaks the format: a quote left open, or a
// character after a closing quote other than a comma or a line end.
std::optional<std::vector<CsvRow>> parse_csv(std::string_view text,
                                             std::string& error);

}  // namespace trigbench::series
