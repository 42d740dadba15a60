// trigbench-series: writing and reading CSV records.
#include "csv.h"

#include <limits>
#include <sstream>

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

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

}  // namespace

CsvReader::CsvReader(std::istream& in, std::size_t longest_record)
    : buffer_(in.rdbuf()), longest_(longest_record) {
  // A spreadsheet's UTF-8 byte-order mark; bytes that only begin like one
  // are the first field's.
  for (const char mark : {'\xEF', '\xBB', '\xBF'}) {
    if (look() != static_cast<unsigned char>(mark)) return;
    start_ += static_cast<char>(take());
  }
  start_.clear();
}

void CsvReader::broken(const std::string& why) {
  if (!problem_.empty()) return;
  problem_ = why;
  problem_line_ = line_;
}

bool CsvReader::counted(std::size_t bytes) {
  length_ += bytes;
  if (length_ > longest_)
    broken("a record longer than " + std::to_string(longest_) + " bytes");
  return problem_.empty();
}

void CsvReader::add(std::string& field, int c) {
  if (counted(1)) field += static_cast<char>(c);
}

// The rest of a quoted field, after its opening quote; the character after
// its closing quote.
int CsvReader::quoted_field(std::string& field, bool& closed) {
  const std::uint64_t opened = line_;
  for (int c = take(); c != kEnd; c = take()) {
    if (c == '"') {
      if (look() != '"') {
        closed = true;
        return take();
      }
      take();
    }
    if (c == '\n') ++line_;
    add(field, c);
  }
  problem_.clear();
  problem_line_ = opened;
  problem_ = "a quote is never closed";
  closed = false;
  return kEnd;
}

void CsvReader::skip_line(int c) {
  while (c != '\n' && c != kEnd) c = take();
  if (c == '\n') ++line_;
  ending_ = c == kEnd ? Ending::kNoLineBreak : Ending::kLineBreak;
}

CsvReader::Read CsvReader::next(CsvRow& row) {
  row.clear();
  problem_.clear();
  length_ = 0;
  int c = take();
  if (c == kEnd) return Read::kEnd;
  record_line_ = line_;
  std::string field = std::move(start_);
  start_.clear();
  for (;;) {
    if (c == '"' && field.empty()) {
      bool closed = false;
      c = quoted_field(field, closed);
      if (!closed) {
        ending_ = Ending::kOpenQuote;
        return Read::kMalformed;
      }
      if (c != ',' && c != '\n' && c != kEnd &&
          !(c == '\r' && look() == '\n')) {
        broken("text after a closing quote");
        skip_line(c);
        return Read::kMalformed;
      }
    }
    if (c == ',') {
      // A field counts as the memory it takes, so that a line of commas
      // makes no row of millions of fields.
      if (counted(sizeof(std::string))) row.push_back(std::move(field));
      field.clear();
      c = take();
      continue;
    }
    if (c == '\n' || (c == '\r' && look() == '\n')) {
      if (c == '\r') take();
      ++line_;
      ending_ = Ending::kLineBreak;
      break;
    }
    if (c == kEnd) {
      ending_ = Ending::kNoLineBreak;
      break;
    }
    add(field, c);
    c = take();
  }
  row.push_back(std::move(field));
  return problem_.empty() ? Read::kRecord : Read::kMalformed;
}

std::optional<std::vector<CsvRow>> parse_csv(std::string_view text,
                                             std::string& error) {
  std::istringstream in{std::string(text)};
  CsvReader reader(in, std::numeric_limits<std::size_t>::max());
  std::vector<CsvRow> rows;
  CsvRow row;
  for (;;) {
    switch (reader.next(row)) {
      case CsvReader::Read::kEnd:
        return rows;
      case CsvReader::Read::kMalformed:
        error = "line " + std::to_string(reader.problem_line()) + ": " +
                reader.problem();
        return std::nullopt;
      case CsvReader::Read::kRecord:
        rows.push_back(row);
        break;
    }
  }
}

}  // namespace trigbench::series
