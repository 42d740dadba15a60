// trigbench-series' pure parts: reading a report, the statistics, CSV and
// the run table, the command line, and the machine's facts as read from
// the copies of Linux's files in series_machines/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "csv.h"
#include "machine_facts.h"
#include "options.h"
#include "report.h"
#include "report_reading.h"
#include "run_table.h"
#include "statistics.h"
#include "table_reading.h"

namespace trigbench::series {
namespace {

// A report as trigbench writes it.
std::string report(std::uint64_t count, std::uint64_t rate) {
  // Built from the same write_ functions that series_stand_in's report uses, so read_report is
  // checked against whatever those writers print, with only the count and the rate varying.
  std::ostringstream out;
  write_banner(out);
  write_generated(out, 40000);
  write_calibration_start(out);
  write_operation_count(out, count);
  write_timed_run_start(out);
  write_empty_line(out);
  for (std::uint64_t row = 0; row < kReferenceRowCount; ++row)
    write_reference_row(out, row);
  write_empty_line(out);
  write_rate(out, rate);
  write_closing_advice(out);
  return out.str();
}

// Every LF becomes CR LF and every other byte is kept, so a report is also tried with CR LF line
// ends; a text that already held CR LF would get CR CR LF.
std::string crlf(const std::string& text) {
  std::string converted;
  for (const char c : text)
    converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return converted;
}

// Each expected seconds is twice the count over the rate, as a whole number of at least 1: 2 ×
// 895500000 / 81409090 = 22.0, 2 × 100 / 13 ≈ 15.4 gives 15, and 2 × 100000 / 1000000 = 0.2 gives
// 1.
TEST(ReadReport, CompleteReports) {
  struct Case {
    std::uint64_t count, rate, seconds;
  };
  // 895500000 passes in 22 s: the README's report; 1500000 in 60 s; a run
  // measured as 0 s and counted as 1, and one of under half a second; a rate
  // rounded down just below .5; a count of 20 digits, whose double does not
  // fit in 64 bits, and the largest count.
  for (const Case& c :
       {Case{895500000, 81409090, 22}, Case{1500000, 50000, 60},
        Case{300000, 600000, 1}, Case{100000, 1000000, 1}, Case{100, 13, 15},
        Case{10000000000000000000u, 1000000000000000000u, 20},
        Case{18446744073709551615u, 18446744073709551615u, 2}}) {
    // Both line endings must yield the same rate, count and seconds, so read_report may not depend
    // on LF alone.
    for (const std::string& text :
         {report(c.count, c.rate), crlf(report(c.count, c.rate))}) {
      const auto result = read_report(text);
      ASSERT_TRUE(result) << c.count;
      EXPECT_EQ(result->rate, c.rate);
      EXPECT_EQ(result->operations_to_perform, c.count);
      EXPECT_EQ(result->seconds, c.seconds) << c.count;
    }
  }
}

TEST(ReadReport, RefusesWhatIsNotACompleteReport) {
  const std::string whole = report(895500000, 81409090);
  const std::string rate_line =
      "81409090 trigonometric oper/sec on this computer\n";
  // Replaces the first occurrence of `from`; each `from` used here is in the report, since
  // text.find returning npos would make replace throw.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each text breaks a complete report in one way: it is empty, cut just before the line starting
  // with "__op", or missing its last 10 bytes. Others lack the rate line, or have a count that is
  // empty, zero, not a number or 2^64 (one past the largest 64-bit value). The rest have a rate of
  // zero or too large for 64 bits, or a line after the end.
  for (const std::string& text :
       {std::string(), whole.substr(0, whole.find("\n__op")),  // cut short
        whole.substr(0, whole.size() - 10),  // its last line cut
        replaced(rate_line, ""),             // no rate
        replaced("perform: 895500000", "perform: "),
        replaced("perform: 895500000", "perform: 0"),
        replaced("perform: 895500000", "perform: 8955x0000"),
        replaced("perform: 895500000", "perform: 18446744073709551616"),
        replaced(rate_line, "0 trigonometric oper/sec on this computer\n"),
        replaced(rate_line,
                 "99999999999999999999999 trigonometric oper/sec on this "
                 "computer\n"),
        whole + "more\n"}) {
    EXPECT_FALSE(read_report(text)) << text;
  }
}

// A run of `seconds` with rate × seconds / 2 operations, the relation the reports above follow:
// run(100000000, 22) performs 1100000000 operations.
RunResult run(std::uint64_t rate, std::uint64_t seconds) {
  return {rate, rate * seconds / 2, seconds};
}

TEST(Statistics, MedianAndMedianAbsoluteDeviation) {
  struct Case {
    std::vector<std::uint64_t> values;
    double median, deviation;
  };
  // An even number of values takes the mean of the two middle ones: {4, 1, 3, 2} sorts to 1, 2, 3,
  // 4, median 2.5. An odd number takes the middle one: {3, 1, 2} has median 2, and its distances
  // 1, 1, 0 have median 1.
  for (const Case& c :
       std::vector<Case>{{{7}, 7, 0},
                         {{3, 1, 2}, 2, 1},
                         {{4, 1, 3, 2}, 2.5, 1},
                         // One run far off moves neither.
                         {{100, 102, 98, 101, 1000000}, 101, 1},
                         // Distances of halves: 1.5, 0.5, 0.5, 1.5.
                         {{1, 2, 3, 4}, 2.5, 1},
                         {{10, 11}, 10.5, 0.5},
                         {{81409090, 75627272, 76269230, 77034782, 81313043},
                          77034782,
                          1407510}}) {
    // In the last case the middle rate, once sorted, is 77034782. Its distances 1407510, 765552,
    // 0, 4278261 and 4374308 have the middle value 1407510.
    EXPECT_EQ(median(c.values).value(), c.median);
    EXPECT_EQ(median_absolute_deviation(c.values).value(), c.deviation)
        << c.median;
  }
  // Exact for any rate: distances of 2^63 - 0.5 and 2^63 - 1.5, whose
  // median no double holds.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // The median of 0, 1, most − 1 and most is most / 2 = 2^63 − 0.5. The four distances are 2^63 −
  // 1.5 twice and 2^63 − 0.5 twice, so their median is exactly 2^63 − 1, which text() must print
  // whole.
  const Median huge = median_absolute_deviation({0, 1, most - 1, most});
  EXPECT_EQ(huge.text(), "9223372036854775807");
  // Two values a unit apart: median most − 0.5, both distances 0.5, and rounded() turns that 0.5
  // into 1.
  EXPECT_EQ(median_absolute_deviation({most, most - 1}).rounded(), 1u);
  // Sorted 0, most − 2, most: median most − 2, distances 0, 2 and most − 2, middle one 2.
  EXPECT_EQ(median_absolute_deviation({most - 2, most, 0}).text(), "2");
}

TEST(Statistics, SpreadAgainstWholeSeconds) {
  struct Case {
    std::vector<RunResult> runs;
    bool within;
    double spread_percent, explained_percent;
    std::size_t faster, slower;  // the pair that decides
  };
  const double kAny = std::numeric_limits<double>::infinity();
  // Each case's explained figure is (s + 1) / s for the faster run times t / (t − 1) for the
  // slower, less 1, with s and t their seconds. For the 22- and 100-second pair that is 23/22 ×
  // 100/99 − 1 = 5.601 %, against a spread of 109/101 − 1 = 7.921 %. A slower run of 1 s divides
  // by zero, giving infinity.
  const std::vector<Case> cases = {
      // 22-second runs: whole seconds explain 23/22 * 22/21 - 1 = 9.5 %.
      {{run(100000000, 22), run(109000000, 22)}, true, 9.0, 9.524, 1, 0},
      {{run(100000000, 22), run(110000000, 22), run(105000000, 22)},
       false,
       10.0,
       9.524,
       1,
       0},
      // 60-second runs explain 3.4 %.
      {{run(50000000, 60), run(51500000, 60)}, true, 3.0, 3.390, 1, 0},
      {{run(50000000, 60), run(53000000, 60)}, false, 6.0, 3.390, 1, 0},
      // A run of more seconds between them has a narrower margin: it and
      // the fastest decide, 7.9 % apart where 5.6 % is explained, though
      // the fastest and the slowest are 9 % apart within 9.5 %.
      {{run(100000000, 22), run(109000000, 22), run(101000000, 100)},
       false,
       7.921,
       5.601,
       1,
       2},
      // A fast run of 1 s may be up to twice its true rate...
      {{run(50000000, 60), run(90000000, 1)}, true, 80.0, 103.390, 1, 0},
      // ... and a slow one any fraction of it.
      {{run(50000000, 1), run(900000000, 2)}, true, 1700.0, kAny, 1, 0},
  };
  // faster and slower are indexes into c.runs of the pair the verdict compares; in the first case
  // that is run 1, at 109000000, against run 0.
  for (const Case& c : cases) {
    const SeriesVerdict summary = summarise(c.runs);
    SCOPED_TRACE(c.spread_percent);
    EXPECT_TRUE(summary.has_verdict);
    EXPECT_EQ(summary.within_precision, c.within);
    EXPECT_EQ(summary.faster, c.faster);
    EXPECT_EQ(summary.slower, c.slower);
    EXPECT_NEAR(summary.pair_spread_percent, c.spread_percent, 0.001);
    if (std::isinf(c.explained_percent)) {
      EXPECT_TRUE(std::isinf(summary.explained_percent));
    } else {
      EXPECT_NEAR(summary.explained_percent, c.explained_percent, 0.001);
    }
    // The figures shown say what the verdict says.
    EXPECT_EQ(summary.within_precision,
              summary.pair_spread_percent < summary.explained_percent);
  }
  // Four 10-second runs give the plain statistics; spread_percent here is (maximum − minimum) /
  // minimum, (4 − 1) / 1 = 300 %.
  const SeriesVerdict summary =
      summarise({run(3, 10), run(1, 10), run(2, 10), run(4, 10)});
  EXPECT_EQ(summary.minimum, 1u);
  EXPECT_EQ(summary.median.value(), 2.5);
  EXPECT_EQ(summary.maximum, 4u);
  EXPECT_EQ(summary.median_absolute_deviation.value(), 1.0);
  EXPECT_NEAR(summary.spread_percent, 300.0, 0.001);
  // One run: no verdict.
  EXPECT_FALSE(summarise({run(100000000, 22)}).has_verdict);
}

// A field is quoted only when it holds a comma, a quote, an LF or a CR, with its quotes doubled. A
// space alone needs no quotes, and every record ends in CR LF, an empty last field included.
TEST(Csv, RecordsQuoteWhatNeedsIt) {
  EXPECT_EQ(csv_record({"a", "b c", ""}), "a,b c,\r\n");
  EXPECT_EQ(csv_record({"x,y", "say \"hi\"", "two\nlines", "cr\r"}),
            "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\"\r\n");
}

TEST(Csv, ParsesWhatItWritesAndOtherLineEnds) {
  const std::vector<CsvRow> rows = {
      {"a", "x,y", "say \"hi\""}, {"", "two\r\nlines", ""}, {"z"}};
  std::string text;
  for (const CsvRow& row : rows) text += csv_record(row);
  std::string error;
  // The written text is parsed both whole and without its last CR LF, and both give the rows back.
  // The CR LF inside the quoted field survives as data.
  for (const std::string& variant : {text, text.substr(0, text.size() - 2)}) {
    const auto parsed = parse_csv(variant, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, rows);
  }
  struct Case {
    const char* text;
    std::vector<CsvRow> rows;
  };
  // An empty text gives no rows at all, and a bare LF ends a record just as CR LF does.
  for (const Case& c :
       std::vector<Case>{{"", {}},
                         {"a,b\nc,\"\"\n", {{"a", "b"}, {"c", ""}}},
                         // A quote inside a bare field is part of it.
                         {"a\"b,c\r\n", {{"a\"b", "c"}}},
                         // The last record without a line end, or ending in an
                         // empty field, with or without one.
                         {"a\r\nb,c", {{"a"}, {"b", "c"}}},
                         {"a,", {{"a", ""}}},
                         {"a,\r\n", {{"a", ""}}},
                         {"a\r\n\"\"", {{"a"}, {""}}},
                         // A CR that ends the text ends its line.
                         {"a\r\n\"x\"\r", {{"a"}, {"x"}}},
                         {"a,b\r", {{"a", "b"}}},
                         // A blank line is a record of one empty field.
                         {"a\r\n\r\nb\n\n", {{"a"}, {""}, {"b"}, {""}}}}) {
    const auto parsed = parse_csv(c.text, error);
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(*parsed, c.rows) << c.text;
  }
  // A byte-order mark passed over at any record's start (tables of a
  // spreadsheet concatenated); bytes that only begin like one kept.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string half = "\xEF\xBB";
  // A partial mark is kept as field data, and so is a whole mark that follows one, since it no
  // longer starts the record.
  for (const auto& [marked, marked_rows] :
       std::vector<std::pair<std::string, std::vector<CsvRow>>>{
           {mark + "a\r\n" + mark + "b", {{"a"}, {"b"}}},
           {half + "a,b\n\xEF", {{half + "a", "b"}, {"\xEF"}}},
           {"a\n" + half + mark, {{"a"}, {half + mark}}}}) {
    const auto parsed = parse_csv(marked, error);
    ASSERT_TRUE(parsed) << marked << ": " << error;
    EXPECT_EQ(*parsed, marked_rows) << marked;
  }
}

// Each broken text must be refused with the exact message. "line N: " names a line counted from 1,
// with LF and CR LF alike ending a line.
TEST(Csv, BrokenTextNamesTheLineWhereItBreaks) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"a,\"open\r\n", "line 1: a quote is never closed"},
           {"\"x\"y,z\r\n", "line 1: text after a closing quote"},
           // A lone CR after a closing quote is no line end.
           {"\"x\"\ry\r\n", "line 1: text after a closing quote"},
           {"a\r\n\"x\"\r,", "line 2: text after a closing quote"},
           // Line breaks inside quotes count; where a quote runs past a line,
           // named is the line skipped, the record's first.
           {"a\r\n\"x\r\ny\"z", "line 2: text after a closing quote"},
           {"a\n\"b\nc\",d\n\"open", "line 4: a quote is never closed"},
           {"\"two\nlines\",\"open\n", "line 1: a quote is never closed"}}) {
    // A fresh string per case, so a message left by an earlier case cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(parse_csv(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The columns of 1.0.0's table, the first version's.
const CsvRow kColumns_1_0_0 = {"date_utc",
                               "host",
                               "processor",
                               "architecture",
                               "os",
                               "kernel",
                               "c_library",
                               "trigbench_version",
                               "download_kind",
                               "program",
                               "core",
                               "load_before",
                               "run",
                               "rate",
                               "operations_to_perform",
                               "timed_seconds",
                               "report"};

// A record under `header`: "-" but in the columns `fields` names, and a
// run of its own (a number no other record has) unless they name its run.
CsvRow table_record(
    const CsvRow& header,
    const std::vector<std::pair<std::string, std::string>>& fields) {
  // Static, so run numbers keep rising across all calls in the test program; two records share a
  // run number only when `fields` sets it.
  static int runs = 0;
  CsvRow record(header.size(), "-");
  const auto run = std::find(header.begin(), header.end(), "run");
  // A header without a "run" column gets no number.
  if (run != header.end())
    record[static_cast<std::size_t>(run - header.begin())] =
        std::to_string(++runs);
  // Columns the header lacks are passed over, so one list of fields serves headers of several
  // versions; a later pair for the same column overwrites an earlier one.
  for (const auto& [column, value] : fields) {
    const auto at = std::find(header.begin(), header.end(), column);
    if (at != header.end())
      record[static_cast<std::size_t>(at - header.begin())] = value;
  }
  return record;
}

CsvRow without(CsvRow header, const std::string& column) {
  // `column` must be in `header`, since erase at end() is undefined.
  header.erase(std::find(header.begin(), header.end(), column));
  return header;
}

TEST(RunTable, ThisVersionWritesEveryColumnOfTheFirst) {
  // A column of 1.0.0 that run_table_columns() no longer holds fails, named in the message.
  for (const std::string& column : kColumns_1_0_0) {
    EXPECT_NE(std::find(run_table_columns().begin(), run_table_columns().end(),
                        column),
              run_table_columns().end())
        << column;
  }
  // is_header takes this version's header, and refuses both a record under it and a table of two
  // other columns.
  EXPECT_TRUE(is_header(run_table_columns()));
  EXPECT_FALSE(is_header(table_record(run_table_columns(),
                                      {{"date_utc", "2026-12-16T00:00:00Z"}})));
  EXPECT_FALSE(is_header({"name", "value"}));
}

std::string table_text(const std::vector<CsvRow>& records) {
  // One CSV record per row, each ending in CR LF, as a table file holds them.
  std::string text;
  for (const CsvRow& record : records) text += csv_record(record);
  return text;
}

// The tables `texts`, read one after another as read_tables reads files
// (named t1.csv, t2.csv, ...), with what the reading said.
struct Reading {
  std::string error;  // empty where every table was read
  // What finish() returned after the last text.
  TablesRead read;
  // Everything the reader wrote to its message stream.
  std::string messages;
  std::vector<std::string> records;  // file:line of each record counted
};

Reading read_texts(const std::vector<std::string>& texts) {
  Reading reading;
  std::ostringstream messages;
  // One reader serves all texts, so machines, skips and runs seen before carry from one file to
  // the next. The callback notes each record it counts as file:line.
  TablesReader reader(
      [&](const RecordRead& record) {
        reading.records.push_back(record.file + ":" +
                                  std::to_string(record.line));
      },
      messages);
  // Reading stops at the first text that sets an error, and finish() still runs over what was
  // read.
  for (std::size_t i = 0; i < texts.size() && reading.error.empty(); ++i) {
    std::istringstream in(texts[i]);
    reader.read(in, "t" + std::to_string(i + 1) + ".csv", reading.error);
  }
  reading.read = reader.finish();
  reading.messages = messages.str();
  return reading;
}

// Rates are grouped by machine in the order of read.machines, each machine's in the order read;
// the cases' expected lists follow that order.
std::vector<std::uint64_t> all_rates(const TablesRead& read) {
  std::vector<std::uint64_t> rates;
  for (const MachineSummary& machine : read.machines)
    rates.insert(rates.end(), machine.rates.begin(), machine.rates.end());
  return rates;
}

TEST(TableReading, ColumnsFoundByNameAcrossVersions) {
  // A later version's header: another order, a machine's name, a column
  // this version does not know.
  CsvRow later = {"machine", "rate", "extra"};
  for (const std::string& column : kColumns_1_0_0)
    if (column != "rate") later.push_back(column);
  const Reading reading = read_texts({table_text(
      {kColumns_1_0_0,
       table_record(kColumns_1_0_0, {{"host", "a"}, {"rate", "10"}}),
       {""},
       table_record(kColumns_1_0_0, {{"host", "b"}, {"rate", "7"}}),
       later,
       table_record(later, {{"machine", "a"}, {"host", "x"}, {"rate", "30"}}),
       table_record(later, {{"machine", ""}, {"host", "b"}, {"rate", "8"}}),
       {""},
       kColumns_1_0_0,
       table_record(kColumns_1_0_0, {{"host", "a"}, {"rate", "20"}}),
       {""}})});
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(reading.messages, "");
  // Here a machine's label joins its name (the machine column where non-empty, else host) with
  // processor, architecture and c_library, all "-" from table_record. The record of machine a and
  // host x joins a's rates, and the one with an empty machine joins host b's.
  const auto& machines = reading.read.machines;
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0].machine, "a, -, -, -");  // not the host's "-"
  EXPECT_EQ(machines[0].rates, (std::vector<std::uint64_t>{10, 30, 20}));
  EXPECT_EQ(machines[1].machine, "b, -, -, -");
  EXPECT_EQ(machines[1].rates, (std::vector<std::uint64_t>{7, 8}));
  EXPECT_EQ(reading.records,
            (std::vector<std::string>{"t1.csv:2", "t1.csv:4", "t1.csv:6",
                                      "t1.csv:7", "t1.csv:10"}));
}

TEST(TableReading, WhatMakesAMachineDistinct) {
  const CsvRow& header = kColumns_1_0_0;
  const std::vector<std::pair<std::string, std::string>> base = {
      {"host", "h"},         {"processor", "p"}, {"architecture", "x86_64"},
      {"c_library", "c"},    {"os", "o"},        {"kernel", "k"},
      {"core", "3"},         {"program", "t"},   {"trigbench_version", "1"},
      {"download_kind", "d"}};
  // `base` with one column's value replaced and a rate of 1; with("", "") replaces nothing and
  // gives the record each case compares against.
  const auto with = [&](const std::string& column, const std::string& value) {
    auto fields = base;
    for (auto& [name, text] : fields)
      if (name == column) text = value;
    fields.emplace_back("rate", "1");
    return table_record(header, fields);
  };
  // A different host, processor, architecture or c_library makes a second machine.
  for (const char* column :
       {"host", "processor", "architecture", "c_library"}) {
    const Reading reading =
        read_texts({table_text({header, with("", ""), with(column, "other")})});
    EXPECT_EQ(reading.read.machines.size(), 2u) << column;
  }
  // Differences in these six columns leave one machine.
  for (const char* column : {"os", "kernel", "core", "program",
                             "trigbench_version", "download_kind"}) {
    const Reading reading =
        read_texts({table_text({header, with("", ""), with(column, "other")})});
    EXPECT_EQ(reading.read.machines.size(), 1u) << column;
  }
}
// A record of a run of 1.0.0's table at `rate`, as the table holds it.
std::string run_text(
    const std::string& rate,
    std::vector<std::pair<std::string, std::string>> fields = {}) {
  // Appended last, so this rate overrides any rate in `fields`, since table_record applies the
  // pairs in order.
  fields.emplace_back("rate", rate);
  return csv_record(table_record(kColumns_1_0_0, fields));
}

TEST(TableReading, SkipsWhatIsNoRunAndReadsTheRest) {
  const std::string header = csv_record(kColumns_1_0_0);
  const std::string complete = header + run_text("10") + run_text("20");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::uint64_t> rates;
    std::uint64_t skipped;
    std::vector<std::string> said;  // each in the messages
  };
  std::string long_runs;
  std::vector<std::uint64_t> long_rates;
  // Records of rate 20 until together they pass kLongestRecord bytes, so an open quote before them
  // would run past the longest record.
  while (long_runs.size() <= kLongestRecord) {
    long_runs += run_text("20");
    long_rates.push_back(20);
  }
  // In the first case the progress line holds two commas, so it is 3 fields. In "torn inside a
  // quote, then a quote", the open quote closes at the one opening "a, b" and the text after it
  // fails; 30 comes last because host "a, b" makes a second machine. Leading zeros still read as a
  // rate, while "1.5", an empty rate and 2^64 are skipped. Per file, five skipped lines are named
  // and the rest counted: 8 − 5 = 3, and 1000006 − 5 = 1000001.
  const std::vector<Case> cases = {
      {"a pod's log: the series' lines before and between the records",
       "trigbench-series: 2 runs of trigbench, pinned to core 3; reports in"
       " x\n" +
           header + run_text("10") +
           "run 1 of 2: 10 oper/sec, 5 operations to perform, timed run 22 "
           "s\n" +
           run_text("20"),
       {10, 20},
       2,
       {"trigbench-series: t1.csv:1: no header before it names its columns;"
        " skipped\n",
        "trigbench-series: t1.csv:4: 3 fields, not the 17 its header names;"
        " skipped\n"}},
      {"a torn last record",
       complete.substr(0, complete.size() - 30),
       {10},
       1,
       {"t1.csv:3: ", " fields, not the 17 its header names; skipped"}},
      {"torn inside a quote",
       header + run_text("10") + "2026-12-16T00:00:00Z,\"Intel, Xe",
       {10},
       1,
       {"t1.csv:3: a quote is never closed; skipped"}},
      // Only the torn line is skipped: the quote left open swallows neither
      // the table after it, to its end or past the longest record, nor the
      // records before a quote that closes it.
      {"torn inside a quote, then another table",
       header + run_text("10") + "2026-12-16T00:00:00Z,\"Intel, Xe" + header +
           run_text("20") + run_text("30"),
       {10, 20, 30},
       1,
       {"t1.csv:3: a quote is never closed; skipped"}},
      {"torn inside a quote, then a quote",
       header + run_text("10") + "2026-12-16T00:00:00Z,\"Intel, Xe" + header +
           run_text("20") + run_text("30", {{"host", "a, b"}}) + run_text("40"),
       {10, 20, 40, 30},
       1,
       {"t1.csv:3: text after a closing quote; skipped"}},
      {"torn inside a quote, then a table longer than a record",
       header + "2026-12-16T00:00:00Z,\"Intel, Xe\r\n" + long_runs,
       long_rates,
       1,
       {"t1.csv:2: a record longer than 65536 bytes; skipped"}},
      {"text after a closing quote",
       header + "\"x\"y,z\r\n" + run_text("10"),
       {10},
       1,
       {"t1.csv:2: text after a closing quote; skipped"}},
      {"a byte-order mark", "\xEF\xBB\xBF" + complete, {10, 20}, 0, {}},
      {"tables of a spreadsheet, concatenated",
       "\xEF\xBB\xBF" + complete + "\xEF\xBB\xBF" + header + run_text("30"),
       {10, 20, 30},
       0,
       {}},
      {"a header without a column the summary needs",
       complete + csv_record(without(kColumns_1_0_0, "host")) +
           csv_record(
               table_record(without(kColumns_1_0_0, "host"), {{"rate", "5"}})),
       {10, 20},
       1,
       {"t1.csv:5: its header lacks the columns host; skipped"}},
      {"rates that are no whole number, or too large",
       header + run_text("1.5") + run_text("") +
           run_text("18446744073709551616") + run_text("7") +
           run_text("18446744073709551615") +
           run_text("0018446744073709551615"),
       {7, 18446744073709551615u, 18446744073709551615u},
       3,
       {"t1.csv:2: the rate \"1.5\" is not a whole number; skipped",
        "t1.csv:4: the rate \"18446744073709551616\" is too large (more than"
        " 18446744073709551615); skipped"}},
      {"many skipped, a few named",
       header + "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n" + run_text("10"),
       {10},
       8,
       {"t1.csv:6: 1 field, not the 17",
        "trigbench-series: t1.csv: 3 more records"
        " skipped\n"}},
      // Counts of any size printed whole.
      {"a million lines of a log",
       header +
           [] {
             // 1000006 one-field lines after the header, each one skipped.
             std::string lines;
             for (int i = 0; i < 1000006; ++i) lines += "a\n";
             return lines;
           }() +
           run_text("10"),
       {10},
       1000006,
       {"trigbench-series: t1.csv: 1000001 more records skipped\n"}},
      {"a record too long to be one",
       header + std::string(kLongestRecord + 1, 'x') + "\r\n" + run_text("10"),
       {10},
       1,
       {"t1.csv:2: a record longer than 65536 bytes; skipped"}},
  };
  // Messages are checked by parts: each part in c.said must appear, and a case with none must
  // leave no message at all.
  for (const Case& c : cases) {
    const Reading reading = read_texts({c.text});
    EXPECT_EQ(reading.error, "") << c.what;
    EXPECT_EQ(all_rates(reading.read), c.rates) << c.what;
    EXPECT_EQ(reading.read.skipped, c.skipped) << c.what;
    for (const std::string& part : c.said)
      EXPECT_NE(reading.messages.find(part), std::string::npos)
          << c.what << ": " << reading.messages;
    if (c.said.empty()) {
      EXPECT_EQ(reading.messages, "") << c.what;
    }
  }
}

TEST(TableReading, ARunReadAgainIsCountedOnce) {
  const std::string header = csv_record(kColumns_1_0_0);
  // A run is told apart by host, date_utc, run number and report, while its rate may differ, as
  // the cases below show.
  const auto run = [](const char* rate, const char* host, const char* date,
                      const char* number, const char* report = "r") {
    return run_text(rate, {{"host", host},
                           {"date_utc", date},
                           {"run", number},
                           {"report", report}});
  };
  // Three distinct runs, numbers 1 and 2 on d1 and number 1 again on d2, so the run number alone
  // is not the key.
  const std::string table = header + run("10", "a", "d1", "1") +
                            run("20", "a", "d1", "2") +
                            run("30", "a", "d2", "1");
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::uint64_t> rates;
    std::uint64_t duplicates;
  };
  for (const Case& c : std::vector<Case>{
           {"a table and a copy of it", {table, table}, {10, 20, 30}, 3},
           {"a run twice in one table",
            {table + run("10", "a", "d1", "1")},
            {10, 20, 30},
            1},
           // The rate plays no part: the same run with another rate is the
           // same run, its first rate kept.
           {"another rate",
            {table, header + run("99", "a", "d2", "1")},
            {10, 20, 30},
            1},
           {"another series' run of the same second, machine and number",
            {table, header + run("50", "a", "d1", "1", "other/run-1.txt")},
            {10, 20, 30, 50},
            0},
           {"another machine's run of the same date and number",
            {table, header + run("40", "b", "d1", "1")},
            {10, 20, 30, 40},
            0},
           // Without a date or a run number no run is told from another.
           {"no date or run number",
            {header + run("1", "a", "", "1") + run("2", "a", "", "1") +
             run("3", "a", "d", "") + run("4", "a", "d", "")},
            {1, 2, 3, 4},
            0}}) {
    const Reading reading = read_texts(c.texts);
    EXPECT_EQ(all_rates(reading.read), c.rates) << c.what;
    EXPECT_EQ(reading.read.duplicates, c.duplicates) << c.what;
    // records counts each run once, so it matches the rates kept, with duplicates left out.
    EXPECT_EQ(reading.read.records, c.rates.size()) << c.what;
    // The note says "run" for one duplicate and "runs" for more.
    EXPECT_EQ(reading.messages,
              c.duplicates == 0
                  ? ""
                  : "trigbench-series: note: " + std::to_string(c.duplicates) +
                        (c.duplicates == 1 ? " run" : " runs") +
                        " read more than once (the same machine, date_utc,"
                        " run and report) counted once\n")
        << c.what;
  }
}

TEST(TableReading, RunKeysHoldEachKeyOnce) {
  RunKeys keys;
  // Multiplying by an odd constant maps distinct keys to distinct 64-bit values. So all 100000
  // inserts of the first pass are new and return true, and the second pass, with the same values,
  // returns false for each.
  for (std::uint64_t key = 0; key < 100000; ++key)
    ASSERT_TRUE(keys.insert(key * 0x9E3779B97F4A7C15ULL)) << key;
  for (std::uint64_t key = 0; key < 100000; ++key)
    ASSERT_FALSE(keys.insert(key * 0x9E3779B97F4A7C15ULL)) << key;
}

TEST(TableReading, NoTableIsRefused) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Blank lines alone count as empty; a table of another program and a run record without its
  // header both lack a header row.
  for (const Case& c : std::vector<Case>{
           {"", "t1.csv: not a table of trigbench-series (it is empty)"},
           {"\r\n\r\n",
            "t1.csv: not a table of trigbench-series (it is empty)"},
           {"name,value\r\nx,1\r\n",
            "t1.csv: not a table of trigbench-series (no record of it is a"
            " header naming the columns)"},
           {run_text("1"),
            "t1.csv: not a table of trigbench-series (no record"
            " of it is a header naming the columns)"}}) {
    EXPECT_EQ(read_texts({c.text}).error, c.error) << c.text;
  }
}

TEST(TableForAppending, EveryVersionsTableTakesThisVersionsRecords) {
  const CsvRow& ours = run_table_columns();
  const std::string our_table =
      table_text({ours, table_record(ours, {{"rate", "5"}})});
  // The later header is this version's with "extra" at index 2, and the older one is this
  // version's without kernel.
  CsvRow later = ours;
  later.insert(later.begin() + 2, "extra");
  const CsvRow older = without(ours, "kernel");
  const std::string our_header = csv_record(ours);
  using Ending = CsvReader::Ending;
  struct Case {
    std::string text;
    CsvRow header;
    Ending ending;
    std::string start;
  };
  // appending_start is what goes before this version's record. That is the header where the table
  // is empty or names other columns, CR LF after a last line without one, LF after a lone CR, and
  // a quote then CR LF where a quote was left open. A well-ended table under this header needs
  // nothing, and the last case needs both the line end and the header.
  for (const Case& c : std::vector<Case>{
           {"", {}, Ending::kLineBreak, our_header},
           {"\r\n\r\n", {}, Ending::kLineBreak, our_header},
           {our_table, ours, Ending::kLineBreak, ""},
           {our_table + "\r\n", ours, Ending::kLineBreak, ""},
           {our_table.substr(0, our_table.size() - 2), ours,
            Ending::kNoLineBreak, "\r\n"},
           {our_table.substr(0, our_table.size() - 1), ours,
            Ending::kCarriageReturn, "\n"},
           {our_table + "2026,\"Intel, Xe", ours, Ending::kOpenQuote, "\"\r\n"},
           {table_text({later, table_record(later, {{"rate", "5"}})}), later,
            Ending::kLineBreak, our_header},
           {table_text({older, table_record(older, {{"rate", "5"}})}) + "x,",
            older, Ending::kNoLineBreak, "\r\n" + our_header}}) {
    std::istringstream in(c.text);
    std::string error;
    const auto table = table_for_appending(in, error);
    ASSERT_TRUE(table) << c.text << error;
    EXPECT_EQ(table->header, c.header) << c.text;
    EXPECT_EQ(table->ending, c.ending) << c.text;
    EXPECT_EQ(appending_start(*table), c.start) << c.text;
  }
  std::istringstream foreign("name,value\r\nx,1\r\n");
  std::string error;
  EXPECT_FALSE(table_for_appending(foreign, error));
  // rfind from position 0 is a prefix check: the message must start with "not a table of
  // trigbench-series".
  EXPECT_EQ(error.rfind("not a table of trigbench-series", 0), 0u) << error;
}

TEST(TableForAppending, AsksEveryFewThousandRecordsWhetherToStop) {
  const CsvRow& ours = run_table_columns();
  std::string text = csv_record(ours);
  const std::string record = csv_record(table_record(ours, {{"rate", "5"}}));
  // The header plus 3·kRecordsBetweenStops − 1 records makes 3·kRecordsBetweenStops records in
  // all; a reading to the end asks three times, as the last check shows.
  for (std::uint64_t i = 1; i < 3 * kRecordsBetweenStops; ++i) text += record;
  for (const int stop_at : {0, 1, 2}) {
    std::istringstream in(text);
    std::string error;
    int asked = 0;
    // The callback says stop on its (stop_at + 1)-th call, so 0 stops at the first ask, and
    // reading must then fail with no table.
    const auto table =
        table_for_appending(in, error, [&] { return asked++ == stop_at; });
    EXPECT_FALSE(table) << stop_at;
    EXPECT_EQ(asked, stop_at + 1);
    EXPECT_EQ(error, "stopped while it was read");
  }
  std::istringstream in(text);
  std::string error;
  int asked = 0;
  // ++asked == 0 is never true, so nothing stops the reading and asked ends at the count of asks.
  EXPECT_TRUE(table_for_appending(in, error, [&] { return ++asked == 0; }));
  EXPECT_EQ(asked, 3);
}

TEST(TableForAppending, ATableTornAnywhereReadsOnAfterAppending) {
  const CsvRow& ours = run_table_columns();
  // A quoted processor holding a comma, quotes (written doubled) and CR LF, so the cuts below fall
  // inside quotes, on a doubled quote and between CR and LF.
  const CsvRow torn_run = table_record(
      ours, {{"processor", "Intel, \"Xeon\"\r\nsecond line"}, {"rate", "6"}});
  const std::string before =
      table_text({ours, table_record(ours, {{"rate", "5"}})});
  const std::string whole = before + csv_record(torn_run);
  const std::string appended = csv_record(table_record(ours, {{"rate", "99"}}));
  // Every cut from one byte into the torn record to one byte short of its end. Each text gets
  // appending_start and a new record of rate 99, then is read as a whole.
  for (std::size_t cut = before.size() + 1; cut < whole.size(); ++cut) {
    const std::string text = whole.substr(0, cut);
    std::istringstream in(text);
    std::string error;
    const auto table = table_for_appending(in, error);
    // Every cut table must still be accepted for appending.
    ASSERT_TRUE(table) << error;
    const Reading reading =
        read_texts({text + appending_start(*table) + appended});
    std::vector<std::uint64_t> rates = all_rates(reading.read);
    // Sorted, since rates come grouped by machine and the torn record's processor puts it under a
    // machine of its own.
    std::sort(rates.begin(), rates.end());
    // The torn record is skipped (both its lines where it is torn inside a
    // quote past the first), or read whole where only its line break or an
    // empty last field was lost.
    EXPECT_TRUE(rates == (std::vector<std::uint64_t>{5, 99}) ||
                rates == (std::vector<std::uint64_t>{5, 6, 99}))
        << "cut at " << cut << ": " << text.substr(before.size());
    EXPECT_LE(reading.read.skipped, 2u) << "cut at " << cut;
  }
}

TEST(Statistics, RunsShortOfProcessorTime) {
  const std::vector<RunTimes> runs = {
      {9.0, 0.1, 10.0},    // 91 %: had its core
      {8.9, 0.0, 10.0},    // 89 %: shared it
      {0.2, 0.3, 30.0},    // asleep or stopped most of the time
      {0.1, 0.0, 0.9},     // too short to say
      {600.0, 2.0, 601.0}  // a real run's
  };
  // Run numbers count from 1. Run 2 had (8.9 + 0.0) / 10 = 89 % and run 3 had 0.5 / 30 ≈ 1.7 %,
  // both under 90 %. Run 4, of 0.9 s, is too short to judge, and run 5 had over 100 %.
  EXPECT_EQ(runs_short_of_processor(runs), (std::vector<int>{2, 3}));

  // The verdict names them, and a CPU limit below one core.
  const auto lines = core_sharing_lines(runs, "50000 100000");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Runs 2 and 3 had the processor for less than 90 %"
                           " of their time",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("A CPU limit of 50000 100000 ", 0), 0u) << lines[1];
  // With runs 1 and 5 only, neither short, a limit of one core or more, none or unknown gives no
  // line.
  for (const char* cpu_max :
       {"100000 100000", "250000 100000", "none", "unknown"}) {
    EXPECT_TRUE(core_sharing_lines({runs[0], runs[4]}, cpu_max).empty())
        << cpu_max;
  }
}

TEST(RunTable, EachFactUnderItsOwnName) {
  // Each field holds its own column's name, set through its name here: a
  // fact written under another column's name shows as "a: b".
  RunRecord record;
  record.date_utc = "date_utc";
  record.machine = "machine";
  record.host = "host";
  record.processor = "processor";
  record.architecture = "architecture";
  record.os = "os";
  record.kernel = "kernel";
  record.c_library = "c_library";
  record.trigbench_version = "trigbench_version";
  record.download_kind = "download_kind";
  record.program = "program";
  record.core = "core";
  record.load_before = "load_before";
  record.cpu_max = "cpu_max";
  record.run = "run";
  record.rate = "rate";
  record.operations_to_perform = "operations_to_perform";
  record.timed_seconds = "timed_seconds";
  record.user_seconds = "user_seconds";
  record.system_seconds = "system_seconds";
  record.wall_seconds = "wall_seconds";
  record.report = "report";
  // table_row must give the fields in run_table_columns()'s order, and facts_text one "column:
  // value" line each, so a field under the wrong name shows as a mismatch.
  EXPECT_EQ(table_row(record), run_table_columns());
  std::string expected;
  for (const std::string& column : run_table_columns())
    expected += column + ": " + column + '\n';
  EXPECT_EQ(facts_text(record), expected);
  // The 17 columns of 1.0.0 plus machine, cpu_max, user_seconds, system_seconds and wall_seconds.
  EXPECT_EQ(run_table_columns().size(), 22u);
}

// A copy of a machine's /proc, /sys and /etc in series_machines/.
std::string machine(const char* name) {
  // Joins the directory named by the TRIGBENCH_SERIES_MACHINES macro with the machine's folder.
  return std::string(TRIGBENCH_SERIES_MACHINES) + "/" + name;
}

TEST(MachineFacts, ProcessorOfThePinnedCore) {
  const std::string alder_lake = "12th Gen Intel(R) Core(TM) i5-1235U";
  struct Case {
    const char* machine;
    int core;
    std::string processor;
  };
  // Where the copied files give each core an entry, the pinned core's is named, with its kind
  // added on the hybrid machine. Where they give one for all, that one is named, and favoured's
  // copy yields "unknown".
  for (const Case& c : std::vector<Case>{
           // big.LITTLE: the little cores' part, then the big ones'.
           {"big-little", 0, "CPU implementer 0x41, part 0xd05"},
           {"big-little", 7, "CPU implementer 0x41, part 0xd0b"},
           {"alternating", 1, "CPU implementer 0x41, part 0xd0b"},
           {"alternating", 6, "CPU implementer 0x41, part 0xd05"},
           {"hybrid", 2, alder_lake + ", performance core"},
           {"hybrid", 11, alder_lake + ", efficiency core"},
           {"hybrid", 4, alder_lake + ", efficiency core"},
           // No entry per core: the file's own lines.
           {"s390x", 1, "IBM/S390"},
           {"favoured", 0, "unknown"},
       }) {
    EXPECT_EQ(processor_of_core(machine(c.machine), c.core), c.processor)
        << c.machine << ", core " << c.core;
  }
}

TEST(MachineFacts, DefaultCoreIsOfTheFastestKind) {
  struct Case {
    const char* machine;
    std::vector<int> cores;
    int fastest;
  };
  // Ties go to the highest-numbered core of the fastest kind. {0, 1} on s390x gives 1, and
  // hybrid's {4, 5, 6}, all efficiency cores, gives 6. Hybrid's {0, 5, 6} gives 0, its one
  // performance core.
  for (const Case& c : std::vector<Case>{
           {"big-little", {0, 1, 2, 3, 4, 5, 6, 7}, 7},  // cpu_capacity
           {"big-little", {0, 1, 2, 3}, 3},              // little ones only
           // Intel hybrid: the efficiency cores come last.
           {"hybrid", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 3},
           {"hybrid", {0, 5, 6}, 0},
           {"hybrid", {4, 5, 6}, 6},
           {"favoured", {0, 1, 2, 3}, 2},  // cpuinfo_max_freq
           {"favoured", {0, 3}, 3},
           {"s390x", {0, 1}, 1},  // nothing to tell them apart
       }) {
    EXPECT_EQ(fastest_core(machine(c.machine), c.cores), c.fastest)
        << c.machine << ", cores " << c.cores.front() << "...";
  }
}

TEST(MachineFacts, OperatingSystem) {
  EXPECT_EQ(operating_system(machine("big-little")),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(operating_system(machine("hybrid")), "Ubuntu 24.04.1 LTS");
  EXPECT_EQ(operating_system(machine("s390x")), "unknown");
  // /etc's, which the administrator may change, before the system's own.
  EXPECT_EQ(operating_system(machine("favoured")),
            "Fedora Linux 41 (Workstation Edition)");
}

TEST(MachineFacts, CpuLimitOfTheRunsCgroupAndItsAncestors) {
  struct Case {
    const char* machine;
    std::string text;
    std::optional<double> cores;
  };
  // text is the tightest limit as "quota period", "none" where no level limits, or "unknown"
  // without a cgroup. cores is the quota over the period: 150000 / 100000 = 1.5 and 50000 / 50000
  // = 1.0.
  for (const Case& c : std::vector<Case>{
           {"big-little", "150000 100000", 1.5},  // a container's own
           {"hybrid", "50000 100000", 0.5},       // the parent's, the tightest
           {"favoured", "none", std::nullopt},    // "max" all the way up
           {"s390x", "unknown", std::nullopt},    // no cgroup mounted
           // v1, on a host in hybrid mode: the pod's, the tightest, and not
           // cpuset's or v2's hierarchy.
           {"cgroup-v1-pod", "50000 100000", 0.5},
           // A container shown its own cgroup only, at the hierarchy's
           // mount, and a service of its own systemd, the tightest.
           {"cgroup-v1-container", "50000 50000", 1.0},
           {"cgroup-v1-host", "none", std::nullopt},  // a quota of -1
           // v2 likewise: a container's systemd's service.
           {"cgroup-v2-container", "50000 100000", 0.5},
       }) {
    const CpuLimit limit = cpu_limit(machine(c.machine));
    EXPECT_EQ(limit.text, c.text) << c.machine;
    EXPECT_EQ(limit.cores, c.cores) << c.machine;
    // Reading the text alone must give the same cores as the files gave.
    EXPECT_EQ(cpu_limit_cores(limit.text), c.cores) << c.machine;
  }
  EXPECT_EQ(cpu_limit_cores("25000 100000"), 0.25);
  // Only two numbers with a non-zero numeric quota give cores; "max", a zero quota, one number,
  // three numbers and empty text give none.
  for (const char* text : {"max 100000", "0 100000", "5000", "1 2 3", ""})
    EXPECT_FALSE(cpu_limit_cores(text)) << text;
}

TEST(MachineFacts, Container) {
  // The second argument, when non-empty, marks a container even where the files show none; null
  // and "" do not.
  EXPECT_TRUE(in_container(machine("big-little"), nullptr));  // Podman's file
  EXPECT_TRUE(in_container(machine("s390x"), nullptr));       // Docker's file
  EXPECT_FALSE(in_container(machine("hybrid"), nullptr));
  EXPECT_FALSE(in_container(machine("hybrid"), ""));
  EXPECT_TRUE(in_container(machine("hybrid"), "10.96.0.1"));  // Kubernetes
}

TEST(Options, CommandLines) {
  using Action = Options::Action;
  std::string error;
  const auto parsed = [&](std::vector<std::string> arguments) {
    return parse_options(arguments, error);
  };
  // With no arguments, 5 runs and no optional setting.
  const auto defaults = parsed({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->runs, 5);
  EXPECT_FALSE(defaults->core || defaults->program || defaults->csv ||
               defaults->out || defaults->markdown || defaults->name);

  const auto full = parsed({"--runs", "3", "--core=2", "--program", "./x",
                            "--csv", "t.csv", "--out=d", "--name", "box 1"});
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->runs, 3);
  EXPECT_EQ(*full->core, 2);
  EXPECT_EQ(*full->program, "./x");
  EXPECT_EQ(*full->csv, "t.csv");
  EXPECT_EQ(*full->out, "d");
  EXPECT_EQ(*full->name, "box 1");

  struct Bounds {
    std::vector<std::string> arguments;
    int runs, core;
  };
  // The bounds taken are 1 and 1000 runs, cores 0 and 99999999, and leading zeros; -1 stands for
  // no core.
  for (const Bounds& c :
       std::vector<Bounds>{{{"--runs", "1", "--core", "0"}, 1, 0},
                           {{"--runs=1000", "--core=99999999"}, 1000, 99999999},
                           {{"--runs", "0000000007"}, 7, -1}}) {
    const auto options = parsed(c.arguments);
    ASSERT_TRUE(options) << c.arguments[1] << error;
    EXPECT_EQ(options->runs, c.runs);
    EXPECT_EQ(options->core.value_or(-1), c.core);
  }

  struct Summary {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
    bool markdown;
  };
  // After --summary every word is a file except --markdown, which may stand anywhere; after "--"
  // everything is a file, even an option's name.
  for (const Summary& c : std::vector<Summary>{
           {{"--summary", "a.csv", "b.csv"}, {"a.csv", "b.csv"}, false},
           {{"--summary=a.csv", "b.csv"}, {"a.csv", "b.csv"}, false},
           {{"--summary", "--markdown", "a.csv"}, {"a.csv"}, true},
           {{"--markdown", "--summary", "a.csv"}, {"a.csv"}, true},
           {{"--summary", "a.csv", "--", "--markdown"},
            {"a.csv", "--markdown"},
            false}}) {
    const auto summary = parsed(c.arguments);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->action, Action::kSummary);
    EXPECT_EQ(summary->summary_files, c.files);
    EXPECT_EQ(summary->markdown, c.markdown);
  }

  // Each must fail with a message. The set covers runs outside 1 to 1000 or not a number, missing
  // or empty values, and cores of 100000000 and over or not a number. It also covers unknown
  // words, --summary without files, --markdown alone and --summary with a series option.
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{
           {"--runs", "0"},
           {"--runs", "1001"},
           {"--runs", "1000000000"},
           {"--runs", "4294967297"},
           {"--runs", "-1"},
           {"--runs", "3x"},
           {"--runs", ""},
           {"--runs"},
           {"--core", "one"},
           {"--core="},
           {"--core", "100000000"},
           {"--core", "9999999999"},
           {"--program", ""},
           {"--name", ""},
           {"--frobnicate"},
           {"-x"},
           {"run"},
           {"--summary"},
           {"--summary", "--markdown"},
           {"--markdown"},
           {"--runs", "3", "--summary", "a.csv"}}) {
    // Cleared so each case must write its own message.
    error.clear();
    EXPECT_FALSE(parsed(wrong)) << wrong.front() << ' ' << wrong.back();
    EXPECT_FALSE(error.empty());
  }
}

// What a command line makes the program do, as its user sees it: the action
// with every option it takes, or the message it stops with.
std::string outcome(const std::vector<std::string>& arguments) {
  std::string error;
  const auto options = parse_options(arguments, error);
  if (!options) return "error: " + error;
  std::ostringstream out;
  // Help and version return at once, showing nothing else. A summary lists its files in order with
  // its Markdown and chart settings, and only a series falls through.
  switch (options->action) {
    case Options::Action::kHelp:
      return "help";
    case Options::Action::kVersion:
      return "version";
    case Options::Action::kSummary:
      out << "summary of";
      for (const std::string& file : options->summary_files) out << ' ' << file;
      if (options->markdown) out << ", as Markdown";
      if (options->chart) out << ", chart " << *options->chart;
      return out.str();
    case Options::Action::kSeries:
      break;
  }
  out << "series of " << options->runs << " runs";
  // Prints an option only where it is set, so absent ones leave no trace in the outcome.
  const auto shown = [&](const char* name, const auto& value) {
    if (value) out << ", " << name << ' ' << *value;
  };
  shown("core", options->core);
  shown("program", options->program);
  shown("csv", options->csv);
  shown("out", options->out);
  shown("name", options->name);
  return out.str();
}

TEST(Options, WhatEachCommandLineDoes) {
  struct Case {
    std::vector<std::string> arguments;
    std::string outcome;
  };
  // Options are read left to right, and --help or --version ends the reading: a later unknown
  // option is ignored, but an earlier bad value is reported. An option given twice keeps its last
  // value. After --summary the words are files, --help included, unless they are the summary's own
  // options.
  for (const Case& c : std::vector<Case>{
           {{}, "series of 5 runs"},
           {{"--help"}, "help"},
           {{"-h"}, "help"},
           {{"--runs", "2", "--help"}, "help"},
           {{"--runs", "x", "-h"},
            "error: --runs takes a number from 1 to "
            "1000, not \"x\""},
           {{"--version"}, "version"},
           {{"--core", "3", "--version", "--frobnicate"}, "version"},
           {{"--runs=7", "--core", "0", "--program=p", "--csv", "c.csv",
             "--out", "d", "--name=a b"},
            "series of 7 runs, core 0, program p, csv c.csv, out d, name a b"},
           // The last of an option given twice.
           {{"--runs", "2", "--runs", "3"}, "series of 3 runs"},
           // A value that looks like an option is the option's value.
           {{"--name", "--runs"}, "series of 5 runs, name --runs"},
           {{"--summary", "a.csv", "--markdown", "--chart", "c.svg", "b.csv"},
            "summary of a.csv b.csv, as Markdown, chart c.svg"},
           {{"--summary=a.csv", "--chart=c.svg"},
            "summary of a.csv, chart c.svg"},
           {{"--summary", "--", "--chart", "-h"}, "summary of --chart -h"},
           {{"--summary", "a.csv", "--help"}, "summary of a.csv --help"},
           {{"--runs", "0"},
            "error: --runs takes a number from 1 to 1000, not \"0\""},
           {{"--runs=1001"},
            "error: --runs takes a number from 1 to 1000, not \"1001\""},
           {{"--core", "-1"},
            "error: --core takes a core's number (0, 1, ...), not \"-1\""},
           {{"--out"}, "error: --out needs a value"},
           {{"--csv="}, "error: --csv needs a value"},
           {{"--frobnicate"}, "error: unknown option --frobnicate"},
           {{"--markdown=yes"}, "error: unknown option --markdown=yes"},
           {{"--markdown"}, "error: --markdown goes with --summary"},
           {{"--chart", "c.svg"},
            "error: --chart goes with --summary: give it after --summary"},
           {{"--summary", "a.csv", "--chart"}, "error: --chart needs a value"},
           {{"--summary", "a.csv", "--chart="}, "error: --chart needs a value"},
           {{"--summary", "a.csv", "--chart", "-"},
            "error: --chart writes its chart to a file, not to standard output:"
            " give it a file's name (./- for a file named -)"},
           {{"--summary", "a.csv", "--chart=./-"},
            "summary of a.csv, chart ./-"},
           {{"--summary"}, "error: --summary needs at least one file"},
           {{"--core", "1", "--summary", "a.csv"},
            "error: --summary reads files; it runs nothing, so it takes no "
            "other option"}}) {
    std::string line;
    // Rebuilds the command line for the failure message.
    for (const std::string& argument : c.arguments) line += ' ' + argument;
    EXPECT_EQ(outcome(c.arguments), c.outcome) << "trigbench-series" << line;
  }
}

TEST(Options, HelpSaysWhatTheCommandLineTakes) {
  const std::string help = usage_text();
  // Every option --help names is one the command line knows...
  std::regex option_pattern("--[a-z]+(-[a-z]+)*");
  for (auto at = std::sregex_iterator(help.begin(), help.end(), option_pattern);
       at != std::sregex_iterator(); ++at) {
    std::string error;
    // Each is given the value "x", so options that need a value are not refused for lack of one;
    // only an "unknown option" error counts against it.
    parse_options({at->str(), "x"}, error);
    EXPECT_NE(error, "unknown option " + at->str());
  }
  // ... and every option it knows is in --help.
  for (const char* option :
       {"--runs", "--core", "--program", "--out", "--csv", "--name",
        "--summary", "--markdown", "--json", "--baseline", "--chart",
        "--fail-below", "--machine", "--help", "--version"}) {
    EXPECT_TRUE(
        std::regex_search(help, std::regex(std::string(option) + "\\b")))
        << option;
  }
  // The runs --help gives are those taken: the most, and one more refused;
  // the default.
  std::smatch runs;
  // Captures the most and the default runs from help's --runs line. The most must be taken, one
  // more and 0 refused, and the default must equal what no arguments give.
  ASSERT_TRUE(std::regex_search(
      help, runs,
      std::regex(
          R"(--runs N +how many runs \(1 to ([0-9]+); ([0-9]+) if not)")));
  std::string error;
  const auto most = parse_options({"--runs", runs[1]}, error);
  ASSERT_TRUE(most) << error;
  EXPECT_EQ(std::to_string(most->runs), runs[1].str());
  EXPECT_FALSE(
      parse_options({"--runs", std::to_string(std::stoi(runs[1]) + 1)}, error));
  EXPECT_FALSE(parse_options({"--runs", "0"}, error));
  EXPECT_EQ(std::to_string(parse_options({}, error)->runs), runs[2].str());
}

}  // namespace
}  // namespace trigbench::series
