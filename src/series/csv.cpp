// trigbench-series: writing and reading CSV records.
#include "csv.h"

namespace trigbench::series {

std::string csv_record(const CsvRow& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      record += field;
      continue;
    }
    record += '"';
    for (const char c : field) {
      if (c == '"') record += '"';
      record += c;
    }
    record += '"';
  }
  return record + "\r\n";
}

std::optional<std::vector<CsvRow>> parse_csv(std::string_view text,
                                             std::string& error) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  std::size_t line = 1;
  std::size_t i = 0;
  const auto end_record = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
  };
  while (i < text.size()) {
    if (text[i] == '"' && field.empty()) {
      // A quoted field, up to its closing quote.
      const std::size_t opened = line;
      for (++i;; ++i) {
        if (i >= text.size()) {
          error =
              "line " + std::to_string(opened) + ": a quote is never closed";
          return std::nullopt;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        if (text[i] == '\n') ++line;
        field += text[i];
      }
      const bool at_end =
          i >= text.size() || text[i] == ',' || text[i] == '\n' ||
          (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
      if (!at_end) {
        error = "line " + std::to_string(line) + ": text after a closing quote";
        return std::nullopt;
      }
      if (i >= text.size()) break;
    }
    const char c = text[i];
    if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      ++i;
    } else if (c == '\n' ||
               (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      end_record();
      i += c == '\r' ? 2 : 1;
      ++line;
    } else {
      field += c;
      ++i;
    }
  }
  if (!field.empty() || !row.empty() || (!text.empty() && text.back() == '"')) {
    end_record();
  }
  return rows;
}

}  // namespace trigbench::series
