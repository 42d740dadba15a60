// trigbench-series --summary's comparison: the median's interval, each
// machine against the baseline, the regression gate, and names made safe
// for Markdown and JSON.
#include "comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "statistics.h"
#include "text_forms.h"

namespace trigbench::series {
namespace {

// Each case gives the rates and, where known, each run's whole seconds. It expects the interval's
// bounds, its confidence as printed and how far in from each end the bounds are taken. With an
// empty seconds list the bounds are the rates themselves.
TEST(MedianInterval, OrderStatisticsWidenedByWholeSeconds) {
  struct Case {
    std::vector<std::uint64_t> rates;
    std::vector<std::uint32_t> seconds;
    std::uint64_t low;
    std::uint64_t high;  // 0: no upper bound
    std::string confidence;
    // 1 means the slowest and the fastest run bound the interval; 2 means the second slowest and
    // the second fastest.
    std::size_t from_each_end;
  };
  for (const Case& c : std::vector<Case>{
           // The range, each run r of s seconds widened to r s/(s+1) and
           // r s/(s-1): 81 and 123.75, outward.
           {{100, 110, 90}, {9, 9, 9}, 81, 124, "75.0 %", 1},
           // Unknown seconds: the rates as they are.
           {{100, 110, 90}, {0, 0, 0}, 90, 110, "75.0 %", 1},
           {{100, 200}, {0, 0}, 100, 200, "50.0 %", 1},
           // A run of 1 s may be any faster.
           {{100, 200}, {1, 10}, 50, 0, "50.0 %", 1},
           // Five runs: 1 - 2/32 = 93.75 %, shown rounded down.
           {{5, 1, 4, 2, 3}, {}, 1, 5, "93.7 %", 1},
           // Six runs reach 95 % with the range; nine with the second
           // slowest and the second fastest (1 - 2 * 10/512).
           {{6, 1, 5, 2, 4, 3}, {}, 1, 6, "96.8 %", 1},
           {{900, 100, 800, 200, 700, 300, 600, 400, 500},
            {},
            200,
            800,
            "96.0 %",
            2}}) {
    SCOPED_TRACE(c.rates.size());
    const MedianInterval interval = median_interval(c.rates, c.seconds);
    ASSERT_TRUE(interval.known);
    EXPECT_EQ(interval.low, c.low);
    EXPECT_EQ(interval.high.value_or(0), c.high);
    // The confidence is printed rounded down to one decimal, so 93.75 % reads 93.7 % rather than
    // 93.8 %.
    EXPECT_EQ(interval.confidence.text(), c.confidence);
    EXPECT_EQ(interval.from_each_end, c.from_each_end);
  }
  // A single run bounds nothing, so the interval is marked unknown.
  EXPECT_FALSE(median_interval({100}, {10}).known);
  // Three runs, the first from each end: 1 − 2 × (1/2)^3 = 0.75, the same rule that gives 1 − 2/32
  // for five runs.
  EXPECT_DOUBLE_EQ(order_statistic_confidence(3, 1), 0.75);
  // Thousands of runs neither overflow nor vanish.
  EXPECT_GT(order_statistic_confidence(5000, 2400), 0.95);
  // Taking 2490 from each end of 5000 runs leaves only 20 in the middle, which is under 95 %;
  // taking 2400 leaves 200, which is over it.
  EXPECT_LT(order_statistic_confidence(5000, 2490), 0.95);
}

// The row name adds fixed cpu, x86_64 and libc parts to `name`. Every run's seconds are 0, so
// intervals take the rates unwidened. facts[0] holds the short name and facts[1] the host, and
// find_machine below matches on both.
MachineSummary machine(const std::string& name,
                       std::vector<std::uint64_t> rates) {
  return {name + ", cpu, x86_64, libc",
          rates,
          std::vector<std::uint32_t>(rates.size(), 0),
          {name, "host-of-" + name, "cpu", "x86_64"}};
}

// Each case compares two machines and checks the one that is not the baseline. 56.2 % is 75 % × 75
// %, two three-run intervals together, rounded down. Ratios print with three significant figures.
TEST(Comparison, WhatTheIntervalsSay) {
  struct Case {
    std::vector<MachineSummary> machines;
    std::optional<std::string> baseline;
    std::size_t expected_baseline;
    // Of machines[1 - expected_baseline]:
    std::string ratio, low, high, confidence;
    Standing standing;
  };
  // These have medians 100 and 50, with every run alike, so each interval is a single point.
  const auto a = machine("a", {100, 100, 100});
  const auto b = machine("b", {50, 50, 50});
  for (const Case& c : std::vector<Case>{
           // The fastest median is the baseline where none is given.
           {{b, a},
            {},
            1,
            "0.500",
            "0.500",
            "0.500",
            "56.2 %",
            Standing::kSlower},
           {{a, b},
            std::string("b"),
            1,
            "2.00",
            "2.00",
            "2.00",
            "56.2 %",
            Standing::kFaster},
           // Intervals that overlap: 100/105, from 90/115 down to 110/95 up.
           {{machine("c", {90, 100, 110}), machine("d", {95, 105, 115})},
            {},
            1,
            "0.952",
            "0.782",
            "1.16",
            "56.2 %",
            Standing::kCannotTell},
           // One run: a ratio, no interval.
           {{machine("e", {100}), b},
            {},
            0,
            "0.500",
            "",
            "",
            "",
            Standing::kNoInterval},
           // Equal medians: the first is the baseline.
           {{a, machine("f", {100, 99, 101})},
            {},
            0,
            "1.00",
            "0.990",
            "1.01",
            "56.2 %",
            Standing::kCannotTell}}) {
    std::string error;
    const auto comparison = compare(c.machines, c.baseline, error);
    ASSERT_TRUE(comparison) << error;
    SCOPED_TRACE(c.machines[0].machine);
    EXPECT_EQ(comparison->baseline, c.expected_baseline);
    EXPECT_EQ(comparison->relative[c.expected_baseline].standing,
              Standing::kBaseline);
    // With two machines, the one that is not the baseline sits at index 1 − baseline.
    const Relative& other = comparison->relative[1 - c.expected_baseline];
    EXPECT_EQ(other.ratio.text(), c.ratio);
    EXPECT_EQ(other.standing, c.standing);
    EXPECT_EQ(other.has_interval, !c.low.empty());
    // Without an interval, low, high and confidence are left unchecked.
    if (!other.has_interval) continue;
    EXPECT_EQ(other.low.text(), c.low);
    EXPECT_EQ(other.high->text(), c.high);
    EXPECT_EQ(other.confidence.text(), c.confidence);
  }
}

// Two machines share the short name b, so b must be refused as ambiguous. a is found both by its
// short name and by its whole row name.
TEST(Comparison, MachinesByNameOrRow) {
  const std::vector<MachineSummary> machines = {
      machine("a", {1}), machine("b", {2}), machine("b", {3})};
  std::string error;
  EXPECT_EQ(find_machine(machines, "a", "--baseline", error), 0u);
  EXPECT_EQ(find_machine(machines, "a, cpu, x86_64, libc", "--baseline", error),
            0u);
  // The host's name where the table names no machine.
  MachineSummary unnamed = machine("", {4});
  // Only the host fact is set and the short name is empty, so the lookup has to match facts[1].
  unnamed.facts[1] = "lonely";
  EXPECT_EQ(find_machine({unnamed}, "lonely", "--machine", error), 0u);
  for (const auto& [name, message] :
       std::vector<std::pair<std::string, std::string>>{
           {"b", "--machine \"b\" names 2 machines"},
           {"z", "--machine \"z\": no machine of the tables"}}) {
    // Cleared so that each failing call's message is checked from its first character.
    error.clear();
    EXPECT_FALSE(find_machine(machines, name, "--machine", error));
    // rfind(message, 0) == 0 tests that error begins with message; whatever follows it goes
    // unchecked.
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
}

// slower has ratio 0.5 with a one-point interval. unclear is c against d, 0.782 to 1.16. one_run
// compares two single-run machines and has no interval.
TEST(Comparison, RegressionGateOnlyWhereTheIntervalsSaySo) {
  std::string error;
  const auto slower =
      compare({machine("a", {100, 100, 100}), machine("b", {50, 50, 50})}, {},
              error)
          ->relative[1];
  const auto unclear =
      compare({machine("c", {90, 100, 110}), machine("d", {95, 105, 115})}, {},
              error)
          ->relative[0];
  const auto one_run =
      compare({machine("e", {100}), machine("f", {50})}, {}, error)
          ->relative[1];
  struct Case {
    Relative relative;
    double fraction;
    bool failed;
    std::string says;
  };
  // At 0.5, the one-point interval at 0.5 is not below the fraction, so equality does not fail the
  // gate.
  for (const Case& c : std::vector<Case>{
           {slower, 0.95, true, "the whole interval lies below 0.95; FAILED."},
           {slower, 0.5, false, "reaches 0.5 or above"},
           {unclear, 0.95, false, "reaches 0.95 or above"},
           {one_run, 0.95, false, "no interval (one run)"}}) {
    // The fraction's text here is just "x", so failing must follow from the number alone. The
    // proper text goes only into the message checked below.
    const GateOutcome outcome = gate("m", c.relative, c.fraction, "x");
    const GateOutcome said =
        gate("m", c.relative, c.fraction, c.fraction == 0.5 ? "0.5" : "0.95");
    EXPECT_EQ(outcome.failed, c.failed) << said.text;
    EXPECT_NE(said.text.find(c.says), std::string::npos) << said.text;
  }
}

// Builds a RunResult from a rate and whole seconds. Its middle value, rate × seconds / 2, stays
// well within 64 bits for the rates and lengths used here.
RunResult run(std::uint64_t rate, std::uint64_t seconds) {
  return {rate, rate * seconds / 2, seconds};
}

TEST(Verdict, NamesTheEarliestOfPairsThatTie) {
  // Runs 3 and 4 are alike, so the pairs (2, 3) and (2, 4) are equally far
  // past their whole seconds: run 3 is named, the earlier.
  const SeriesVerdict verdict =
      summarise({run(100000000, 22), run(109000000, 22), run(101000000, 100),
                 run(101000000, 100)});
  EXPECT_EQ(verdict.faster, 1u);
  EXPECT_EQ(verdict.slower, 2u);
  // 109/101 = 1.079 gives the 7.9 %. The 5.6 % comes from the 22 s and 100 s lengths of runs 2 and
  // 3 through their whole-second rounding.
  EXPECT_NE(verdict.text().find("; run 2 is 7.9 % above run 3, where whole "
                                "seconds explain up to 5.6 %"),
            std::string::npos)
      << verdict.text();
  // A tie among the faster runs: the earlier faster one.
  const SeriesVerdict faster_tie =
      summarise({run(100000000, 22), run(110000000, 22), run(110000000, 22)});
  // The two 110-million runs tie, yet only one of them is counted as faster.
  EXPECT_EQ(faster_tie.faster, 1u);
  EXPECT_EQ(faster_tie.slower, 0u);
  // The median is the one exact median the chart and the JSON show.
  EXPECT_EQ(summarise({run(3, 10), run(4, 10)}).median.text(), "3.5");
  // Summing the two largest 64-bit values would overflow, yet the median must come out exactly, .5
  // included.
  EXPECT_EQ(median({18446744073709551615u, 18446744073709551614u}).text(),
            "18446744073709551614.5");
}

// Whether Markdown renders `escaped` as plain text: every character that
// could start markup escaped by a backslash, and <, >, & only as character
// references; and it says `original`, line breaks as spaces.
void expect_plain_markdown(const std::string& original,
                           const std::string& escaped) {
  // said rebuilds what a reader would see: an escaped character stands for itself, and a reference
  // stands for its character.
  std::string said;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    // A raw line break would split a table row, so none may survive the escaping.
    ASSERT_NE(c, '\n') << escaped;
    ASSERT_NE(c, '\r') << escaped;
    if (c == '\\') {
      ASSERT_LT(i + 1, escaped.size()) << escaped;
      said += escaped[++i];
      continue;
    }
    if (c == '&') {
      // A reference runs to the next semicolon and must be one of the three that the escaping
      // produces.
      const std::size_t end = escaped.find(';', i);
      const std::string reference = escaped.substr(i, end + 1 - i);
      ASSERT_TRUE(reference == "&lt;" || reference == "&gt;" ||
                  reference == "&amp;")
          << escaped;
      said += reference == "&lt;" ? '<' : reference == "&gt;" ? '>' : '&';
      // Points at the semicolon; the loop's increment then steps past it.
      i = end;
      continue;
    }
    // These characters may appear only right after a backslash.
    ASSERT_EQ(std::string("<>`*_[]!~|$:@#").find(c), std::string::npos)
        << "unescaped " << c << " in " << escaped;
    said += c;
  }
  // Each CR and each LF becomes its own space, so \r\n in the original reads as two spaces.
  std::string expected = original;
  for (char& c : expected)
    if (c == '\n' || c == '\r') c = ' ';
  EXPECT_EQ(said, expected);
}

// The names cover HTML, table pipes, emphasis, code spans, both line-break forms, links and
// images, ready-made references and backslashes, all of which must come out literally. They also
// cover multi-byte UTF-8, which passes through unchanged.
TEST(TextForms, MarkdownStaysText) {
  for (const std::string& name :
       {std::string("<img src=x onerror=alert(1)>"), std::string("a|b|c"),
        std::string("*bold* _em_ **x**"), std::string("`code` ``x``"),
        std::string("two\nlines\r\nthree"), std::string("[x](y) ![i](j)"),
        std::string("&amp; &lt;b&gt; &#60;"), std::string("\\*not\\*"),
        std::string("~~gone~~ $x^2$ :smile: @user #12"),
        std::string("caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC")}) {
    SCOPED_TRACE(name);
    expect_plain_markdown(name, markdown_text(name));
  }
  // Only the angle brackets change here; =, ( and ) are left as they are.
  EXPECT_EQ(markdown_text("<img src=x onerror=alert(1)>"),
            "&lt;img src=x onerror=alert(1)&gt;");
}

TEST(TextForms, JsonStrings) {
  EXPECT_EQ(json_string("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
  EXPECT_EQ(json_string("tab\tnew\nbell\a\x7F"),
            "\"tab\\u0009new\\u000abell\\u0007\\u007f\"");
  // A lone lead byte becomes U+FFFD, while the valid two-byte é beside it passes through.
  EXPECT_EQ(json_string("caf\xC3\xA9 bad \xC3 byte"),
            "\"caf\xC3\xA9 bad \xEF\xBF\xBD byte\"");
}

TEST(SummaryOptions, BaselineJsonAndTheGate) {
  // The defaults let each refused case give only its arguments and its message.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: accepted
    bool json = false;
    std::string baseline = {}, machine = {};
    double fail_below = 0;
  };
  // A bare -- ends the options, so a --json after it does not turn on JSON.
  for (const Case& c : std::vector<Case>{
           {{"--summary", "a.csv", "--json", "--baseline", "box 1"},
            "",
            true,
            "box 1",
            "",
            0},
           {{"--summary", "a.csv", "--fail-below=0.95", "--machine", "m"},
            "",
            false,
            "",
            "m",
            0.95},
           {{"--summary", "a.csv", "--machine=m", "--fail-below", "1000"},
            "",
            false,
            "",
            "m",
            1000},
           {{"--summary", "a.csv", "--", "--json"}, "", false, "", "", 0},
           {{"--summary", "a.csv", "--machine", "m"},
            "--fail-below FRACTION and --machine NAME make the regression "
            "gate together: give both"},
           {{"--summary", "a.csv", "--fail-below", "0.9"},
            "--fail-below FRACTION and --machine NAME make the regression "
            "gate together: give both"},
           {{"--summary", "a.csv", "--markdown", "--json"},
            "--markdown and --json are two forms of the summary: give one"},
           {{"--json", "--summary", "a.csv"},
            "--json goes with --summary: give it after --summary"},
           {{"--summary", "a.csv", "--baseline"}, "--baseline needs a value"},
           {{"--summary", "a.csv", "--baseline="},
            "--baseline needs a value"}}) {
    std::string error;
    const auto options = parse_options(c.arguments, error);
    EXPECT_EQ(error, c.error) << c.arguments.back();
    if (!c.error.empty()) continue;
    ASSERT_TRUE(options);
    EXPECT_EQ(options->json, c.json);
    EXPECT_EQ(options->baseline.value_or(""), c.baseline);
    EXPECT_EQ(options->gate_machine.value_or(""), c.machine);
    // 0 can mean that no gate is set, because --fail-below refuses 0 as a value.
    EXPECT_EQ(options->fail_below.value_or(0), c.fail_below);
  }
  // The fraction must be a plain decimal above 0. 1000 is accepted above and 1001 is refused here,
  // as are negatives, malformed numbers, exponents and decimal commas.
  for (const char* fraction :
       {"0", "0.0", "-1", "1001", "0.9.5", ".", "x", "1e3", "0,9"}) {
    std::string error;
    EXPECT_FALSE(parse_options(
        {"--summary", "a.csv", "--fail-below", fraction, "--machine", "m"},
        error))
        << fraction;
    EXPECT_EQ(error.rfind("--fail-below takes a fraction", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace trigbench::series
