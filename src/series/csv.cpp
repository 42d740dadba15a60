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
    : buffer_(in.rdbuf()), longest_(longest_record) {}

int CsvReader::take() {
  const int c = replayed_ < replay_.size()
                    ? static_cast<unsigned char>(replay_[replayed_++])
                    : buffer_->sbumpc();
  if (keeping_ && c != kEnd) kept_ += static_cast<char>(c);
  return c;
}

int CsvReader::look() {
  return replayed_ < replay_.size()
             ? static_cast<unsigned char>(replay_[replayed_])
             : buffer_->sgetc();
}

// LF, CR LF, or a CR that ends the stream: a line end cut short by a byte
// (a copy, or a series stopped, between CR and LF).
bool CsvReader::ends_line(int c) {
  return c == '\n' || (c == '\r' && (look() == '\n' || look() == kEnd));
}

std::string CsvReader::passed_mark() {
  // A spreadsheet's UTF-8 byte-order mark, at the start of a table or of
  // one of several concatenated; bytes that only begin like one are the
  // record's.
  std::string start;
  for (const char mark : {'\xEF', '\xBB', '\xBF'}) {
    if (look() != static_cast<unsigned char>(mark)) return start;
    start += static_cast<char>(take());
  }
  return {};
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

// The rest of a quoted field, after its opening quote: the character after
// its closing quote, with `closed` true; else the quote is never closed
// (kEnd) or the record has grown too long (the character after).
int CsvReader::quoted_field(std::string& field, bool& closed) {
  const std::uint64_t opened = line_;
  closed = false;
  for (int c = take(); c != kEnd; c = take()) {
    if (c == '"') {
      if (look() != '"') {
        closed = true;
        return take();
      }
      take();
    }
    if (c == '\n') {
      // The record's first line break: what follows is kept, in case the
      // quote turns out to be a torn one.
      if (!keeping_) resume_line_ = line_ + 1;
      keeping_ = true;
      ++line_;
    }
    add(field, c);
    if (!problem_.empty()) return take();
  }
  problem_.clear();
  problem_line_ = opened;
  problem_ = "a quote is never closed";
  return kEnd;
}

void CsvReader::skip_line(int c) {
  while (c != '\n' && c != kEnd) c = take();
  if (c == '\n') ++line_;
  ending_ = c == kEnd ? Ending::kNoLineBreak : Ending::kLineBreak;
}

CsvReader::Read CsvReader::skipped(int c) {
  if (keeping_) {
    // Kept are at most some twice the longest record's bytes (a doubled
    // quote counts once), as the record ends once longer.
    replay_ = kept_ + replay_.substr(replayed_);
    replayed_ = 0;
    kept_.clear();
    keeping_ = false;
    line_ = resume_line_;
    problem_line_ = record_line_;  // the line skipped
    ending_ = Ending::kLineBreak;
  } else if (c == kEnd) {
    ending_ = Ending::kOpenQuote;
  } else {
    skip_line(c);
  }
  return Read::kMalformed;
}

CsvReader::Read CsvReader::next(CsvRow& row) {
  row.clear();
  problem_.clear();
  length_ = 0;
  keeping_ = false;
  kept_.clear();
  std::string field = passed_mark();
  int c = take();
  if (c == kEnd && field.empty()) return Read::kEnd;
  record_line_ = line_;
  for (;;) {
    if (keeping_ && !problem_.empty()) return skipped(c);
    if (c == '"' && field.empty()) {
      bool closed = false;
      c = quoted_field(field, closed);
      if (!closed) return skipped(c);
      if (c != ',' && c != kEnd && !ends_line(c)) {
        broken("text after a closing quote");
        return skipped(c);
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
    if (ends_line(c)) {
      ending_ = c == '\r' && look() == kEnd ? Ending::kCarriageReturn
                                            : Ending::kLineBreak;
      if (c == '\r') take();
      ++line_;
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
