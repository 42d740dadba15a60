// trigbench-series' pure parts: reading a report, the statistics, CSV and
// the run table, and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "csv.h"
#include "options.h"
#include "report.h"
#include "report_reading.h"
#include "run_table.h"
#include "statistics.h"

namespace trigbench::series {
namespace {

// A report as trigbench writes it.
std::string report(std::uint64_t count, std::uint64_t rate) {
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

std::string crlf(const std::string& text) {
  std::string converted;
  for (const char c : text)
    converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return converted;
}

TEST(ReadReport, CompleteReports) {
  struct Case {
    std::uint64_t count, rate, seconds;
  };
  // 895500000 passes in 22 s: the README's report; 1500000 in 60 s; a run
  // measured as 0 s and counted as 1; a rate rounded down just below .5.
  for (const Case& c : {Case{895500000, 81409090, 22}, Case{1500000, 50000, 60},
                        Case{300000, 600000, 1}, Case{100, 13, 15}}) {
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
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  for (const std::string& text :
       {std::string(), whole.substr(0, whole.find("\n__op")),  // cut short
        whole.substr(0, whole.size() - 10),  // its last line cut
        replaced(rate_line, ""),             // no rate
        replaced("perform: 895500000", "perform: "),
        replaced("perform: 895500000", "perform: 8955x0000"),
        replaced(rate_line, "0 trigonometric oper/sec on this computer\n"),
        replaced(rate_line,
                 "99999999999999999999999 trigonometric oper/sec on this "
                 "computer\n"),
        whole + "more\n"}) {
    EXPECT_FALSE(read_report(text)) << text;
  }
}

RunResult run(std::uint64_t rate, std::uint64_t seconds) {
  return {rate, rate * seconds / 2, seconds};
}

TEST(Statistics, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(median({7}), 7.0);
  EXPECT_EQ(median({3, 1, 2}), 2.0);
  EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(median({81409090, 75627272, 76269230, 77034782, 81313043}),
            77034782.0);
}

TEST(Statistics, SpreadAgainstWholeSeconds) {
  struct Case {
    std::vector<RunResult> runs;
    bool within;
    double spread_percent, explained_percent;
  };
  const double kAny = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      // 22-second runs: whole seconds explain 23/22 * 22/21 - 1 = 9.5 %.
      {{run(100000000, 22)}, true, 0.0, 9.524},
      {{run(100000000, 22), run(109000000, 22)}, true, 9.0, 9.524},
      {{run(100000000, 22), run(110000000, 22), run(105000000, 22)},
       false,
       10.0,
       9.524},
      // 60-second runs explain 3.4 %; the middle run can spoil agreement.
      {{run(50000000, 60), run(51500000, 60)}, true, 3.0, 3.390},
      {{run(50000000, 60), run(53000000, 60)}, false, 6.0, 3.390},
      // A fast run of 1 s may be up to twice its true rate...
      {{run(50000000, 60), run(90000000, 1)}, true, 80.0, 103.390},
      // ... and a slow one any fraction of it.
      {{run(50000000, 1), run(900000000, 2)}, true, 1700.0, kAny},
  };
  for (const Case& c : cases) {
    const SeriesSummary summary = summarise(c.runs);
    EXPECT_EQ(summary.within_precision, c.within) << c.spread_percent;
    EXPECT_NEAR(summary.spread_percent, c.spread_percent, 0.001);
    if (std::isinf(c.explained_percent)) {
      EXPECT_TRUE(std::isinf(summary.explained_percent));
    } else {
      EXPECT_NEAR(summary.explained_percent, c.explained_percent, 0.001)
          << c.spread_percent;
    }
  }
  const SeriesSummary summary =
      summarise({run(3, 10), run(1, 10), run(2, 10), run(4, 10)});
  EXPECT_EQ(summary.minimum, 1u);
  EXPECT_EQ(summary.median, 2.5);
  EXPECT_EQ(summary.maximum, 4u);
}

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
  for (const std::string& variant : {text, text.substr(0, text.size() - 2)}) {
    const auto parsed = parse_csv(variant, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, rows);
  }
  const auto lf = parse_csv("a,b\nc,\"\"\n", error);
  ASSERT_TRUE(lf);
  EXPECT_EQ(*lf, (std::vector<CsvRow>{{"a", "b"}, {"c", ""}}));
  EXPECT_EQ(parse_csv("", error)->size(), 0u);
  for (const char* broken : {"a,\"open\r\n", "\"x\"y,z\r\n"}) {
    EXPECT_FALSE(parse_csv(broken, error)) << broken;
    EXPECT_FALSE(error.empty());
  }
}

CsvRow table_record(const std::string& host, const std::string& rate) {
  CsvRow record(run_table_columns().size(), "-");
  const auto set = [&](const std::string& column, const std::string& value) {
    const auto& columns = run_table_columns();
    record[static_cast<std::size_t>(
        std::find(columns.begin(), columns.end(), column) - columns.begin())] =
        value;
  };
  set("host", host);
  set("rate", rate);
  return record;
}

TEST(RunTable, GroupsByMachineAndPassesOverHeaders) {
  const std::vector<CsvRow> records = {
      run_table_columns(), table_record("a", "10"), table_record("b", "7"),
      run_table_columns(), table_record("a", "30"), table_record("a", "20")};
  std::string error;
  const auto machines = summarise_by_machine(records, error);
  ASSERT_TRUE(machines) << error;
  ASSERT_EQ(machines->size(), 2u);
  EXPECT_EQ((*machines)[0].machine, "a, -, -, -");
  EXPECT_EQ((*machines)[0].rates, (std::vector<std::uint64_t>{10, 30, 20}));
  EXPECT_EQ((*machines)[1].rates, (std::vector<std::uint64_t>{7}));

  CsvRow short_record = table_record("a", "1");
  short_record.pop_back();
  for (const CsvRow& bad :
       {short_record, table_record("a", "1.5"), table_record("a", "")}) {
    EXPECT_FALSE(summarise_by_machine({bad}, error));
    EXPECT_EQ(error.rfind("record 1: ", 0), 0u) << error;
  }
}

TEST(Options, CommandLines) {
  using Action = Options::Action;
  std::string error;
  const auto parsed = [&](std::vector<std::string> arguments) {
    return parse_options(arguments, error);
  };
  const auto defaults = parsed({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->runs, 5);
  EXPECT_FALSE(defaults->core || defaults->program || defaults->csv ||
               defaults->out);

  const auto full = parsed({"--runs", "3", "--core=2", "--program", "./x",
                            "--csv", "t.csv", "--out=d"});
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->runs, 3);
  EXPECT_EQ(*full->core, 2);
  EXPECT_EQ(*full->program, "./x");
  EXPECT_EQ(*full->csv, "t.csv");
  EXPECT_EQ(*full->out, "d");

  const auto summary = parsed({"--summary", "a.csv", "b.csv"});
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->action, Action::kSummary);
  EXPECT_EQ(summary->summary_files,
            (std::vector<std::string>{"a.csv", "b.csv"}));
  EXPECT_EQ(parsed({"--runs", "2", "--help"})->action, Action::kHelp);
  EXPECT_EQ(parsed({"--version"})->action, Action::kVersion);

  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{
           {"--runs", "0"},
           {"--runs", "1001"},
           {"--runs", "-1"},
           {"--runs", "3x"},
           {"--runs"},
           {"--core", "one"},
           {"--core="},
           {"--program", ""},
           {"--frobnicate"},
           {"run"},
           {"--summary"},
           {"--runs", "3", "--summary", "a.csv"}}) {
    error.clear();
    EXPECT_FALSE(parsed(wrong)) << wrong.front();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace trigbench::series
