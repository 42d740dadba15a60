// trigbench-series: CSV as RFC 4180 writes it.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trigbench::series {

using CsvRow = std::vector<std::string>;

// One record: fields separated by commas, each in double quotes (inner
// quotes doubled) where it holds a comma, a quote, CR or LF, ended by CR LF.
std::string csv_record(const CsvRow& fields);

// A record longer than this (some 200 times a run's), each field counted
// as the memory it takes, is no record of a table: it is skipped unread,
// so that no text, however long its lines, fills the memory.
inline constexpr std::size_t kLongestRecord = 1 << 16;

// The records of a stream, one at a time, whose records end with CR LF or
// LF (the last one may have neither, or a CR alone); quoted fields may hold
// line breaks.
// A UTF-8 byte-order mark at the start of a record is passed over.
class CsvReader {
 public:
  enum class Read {
    kRecord,     // a record, in the row given
    kMalformed,  // a record that breaks the format, read to its end
    kEnd,        // no more
  };
  // How the stream's last record ended: kCarriageReturn where its CR LF
  // was cut after the CR.
  enum class Ending { kLineBreak, kCarriageReturn, kNoLineBreak, kOpenQuote };

  explicit CsvReader(std::istream& in,
                     std::size_t longest_record = kLongestRecord);

  // The next record, in `row`. A record that breaks the format (a quote left
  // open, a character after a closing quote other than a comma or a line
  // end, or one longer than the longest) is skipped, its row left
  // incomplete, and problem() says why. Skipped is its first line alone
  // where a quote ran past it, the rest read again, so that a quote left
  // open (a table torn inside one, then another table) swallows nothing
  // after it; else it is skipped to the end of its line.
  Read next(CsvRow& row);

  // The line, from 1, on which the record last read starts.
  std::uint64_t line() const { return record_line_; }
  // What broke the record last read, and on which line.
  const std::string& problem() const { return problem_; }
  std::uint64_t problem_line() const { return problem_line_; }
  // Once next() gave kEnd: how the last record ended; a stream that is empty
  // or ends with a line break ends kLineBreak.
  Ending ending() const { return ending_; }

 private:
  int take();
  int look();
  std::string passed_mark();
  bool ends_line(int c);
  bool counted(std::size_t bytes);
  void add(std::string& field, int c);
  void broken(const std::string& why);
  int quoted_field(std::string& field, bool& closed);
  void skip_line(int c);
  Read skipped(int c);

  std::streambuf* buffer_;
  std::size_t longest_;
  std::size_t length_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t record_line_ = 0;
  std::string problem_;
  std::uint64_t problem_line_ = 0;
  // What follows the first line break of a record inside a quote, and the
  // line after it: where the record breaks, reading resumes there.
  bool keeping_ = false;
  std::string kept_;
  std::uint64_t resume_line_ = 0;
  std::string replay_;  // kept bytes being read again
  std::size_t replayed_ = 0;
  Ending ending_ = Ending::kLineBreak;
};

// Every record of `text`. Nothing, with `error` set ("line N: why"), for
// text that breaks the format.
std::optional<std::vector<CsvRow>> parse_csv(std::string_view text,
                                             std::string& error);

}  // namespace trigbench::series
