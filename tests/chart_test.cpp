// trigbench-series' chart: what it shows, how it writes names and numbers,
// and --chart on the command line. Tests/chart_render.py has a browser
// draw it.
#include "chart.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "options.h"
#include "report.h"

namespace trigbench::series {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++found;
  return found;
}

const ChartSource kSource{
    {"a.csv", "b.csv"}, "2026-12-15T23:56:40Z", "2026-12-16T01:08:02Z"};

TEST(ReferenceMachines, ReadFromTheReportsRows) {
  const auto machines = reference_machines();
  ASSERT_EQ(machines.size(), kReferenceRowCount - 1);
  EXPECT_EQ(machines.front().name, "Pentium 100 MHz, Win95, Win32");
  EXPECT_EQ(machines.front().rate, 202702u);
  EXPECT_EQ(machines.back().name, "AMD AthlonXP 1300 MHz, RH Linux 7.3, -O3");
  EXPECT_EQ(machines.back().rate, 6816393u);
}

TEST(Chart, RowsFastestFirstWithTheirMarks) {
  const std::vector<MachineSummary> machines = {
      {"slow box", {3000000, 1000000, 2000000}},
      {"fast box", {90000000, 110000000}},
      {"middling box", {5000000}}};
  const std::string svg = svg_chart(machines, reference_machines(), kSource);
  // Fast box, then the reference machines above 5 million, middling box,
  // the one at 4267741 ... and slow box among those below 2 million.
  const auto at = [&](const std::string& name) { return svg.find(name); };
  EXPECT_LT(at(">fast box<"), at(">AMD AthlonXP 1300 MHz, RH Linux 7.3, -O3<"));
  EXPECT_LT(at(">AMD AthlonXP 1300 MHz, RH Linux 7.3<"), at(">middling box<"));
  EXPECT_LT(at(">middling box<"), at(">Celeron 1700 MHz, Win2000, Win32<"));
  EXPECT_LT(at(">Dual PIII 750 MHz, RH Linux<"), at(">slow box<"));
  EXPECT_LT(at(">slow box<"), at(">Celeron 400 MHz, RH Linux<"));
  // The whole of each row in its tooltip; medians grouped, halves kept.
  EXPECT_NE(at("<title>fast box: 2 runs, slowest 90,000,000, median "
               "100,000,000, fastest 110,000,000 operations per second"),
            std::string::npos);
  EXPECT_NE(at(">2,000,000</text>"), std::string::npos);
  EXPECT_NE(at(">1 run</text>"), std::string::npos);
  EXPECT_NE(at(">3 runs</text>"), std::string::npos);
  // A dot per run (and one in the key).
  EXPECT_EQ(count(svg, "<circle "), 6u + 1);
  // Decades from 100 thousand (below 202702) to 1 billion (above 110
  // million), each at the top and the bottom.
  for (const char* decade : {">100 thousand<", ">1 million<", ">10 million<",
                             ">100 million<", ">1 billion<"}) {
    EXPECT_EQ(count(svg, decade), 2u) << decade;
  }
  EXPECT_EQ(count(svg, ">10 thousand<") + count(svg, ">10 billion<"), 0u);
  // Where the runs come from; the unit.
  EXPECT_NE(at("From a.csv and b.csv: 6 runs, between 2026-12-15T23:56:40Z and "
               "2026-12-16T01:08:02Z"),
            std::string::npos);
  EXPECT_NE(at("trigonometric operations per second"), std::string::npos);
  EXPECT_NE(at("<title>Trigonometric operations per second of 3 machines "
               "against 13 of 2003</title>"),
            std::string::npos);
  // Nothing from elsewhere, nothing that runs.
  for (const char* outside : {"<script", "href", "url(", "@import", "<style"})
    EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
}

TEST(Chart, NamesEscapedAndMadeValid) {
  const std::vector<MachineSummary> machines = {
      {"<b>&\"quoted\" 'one'", {1000}},
      {"bell\a, bad \xC3 byte, overlong \xC0\xAF, caf\xC3\xA9", {2000}}};
  const std::string svg = svg_chart(machines, {}, {{"x<y>.csv"}, "", ""});
  EXPECT_NE(svg.find("&lt;b&gt;&amp;&quot;quoted&quot; &apos;one&apos;"),
            std::string::npos);
  EXPECT_NE(svg.find("bell\xEF\xBF\xBD, bad \xEF\xBF\xBD byte, overlong "
                     "\xEF\xBF\xBD\xEF\xBF\xBD, caf\xC3\xA9"),
            std::string::npos);
  EXPECT_NE(svg.find("x&lt;y&gt;.csv"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find('\a'), std::string::npos);
}

// The name's <text> in the chart: its lines, one per <tspan>.
std::vector<std::string> name_lines(const std::string& svg,
                                    const std::string& title_start) {
  std::vector<std::string> lines;
  auto at = svg.find("<title>" + title_start);
  const auto end = svg.find("</text>", at);
  while ((at = svg.find("<tspan", at)) < end) {
    at = svg.find('>', at) + 1;
    lines.push_back(svg.substr(at, svg.find('<', at) - at));
  }
  return lines;
}

TEST(Chart, LongNamesWrappedAndShortened) {
  const std::string hundred =
      "build-host-with-a-long-name.example.org, Intel(R) Xeon(R) Platinum "
      "8375C CPU @ 2.90GHz, x86_64, glibc 2.36";
  ASSERT_GE(hundred.size(), 100u);
  const std::string long_word(150, 'W');
  const std::string hyphens =
      "a-build-machine-with-an-especially-long-host-name-host-017, rv64";
  const std::string svg = svg_chart({{hundred, {1000}},
                                     {long_word, {2000}},
                                     {"short", {3000}},
                                     {hyphens, {4000}}},
                                    {}, {});
  // Broken at spaces, nothing lost.
  const auto lines = name_lines(svg, "build-host");
  ASSERT_GE(lines.size(), 2u);
  ASSERT_LE(lines.size(), 3u);
  std::string joined = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) joined += ' ' + lines[i];
  EXPECT_EQ(joined, hundred);
  // One word too long for three lines: cut, an ellipsis at the end, whole
  // in the tooltip.
  const auto cut = name_lines(svg, "WWW");
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0], cut[1]);
  EXPECT_EQ(cut[2].substr(cut[2].size() - 3), "\xE2\x80\xA6");
  EXPECT_LT(cut[0].size() * 3, long_word.size());
  EXPECT_NE(svg.find("<title>" + long_word + ": 1 run"), std::string::npos);
  EXPECT_EQ(name_lines(svg, "short:").size(), 1u);
  // A word with hyphens broken after one.
  const auto broken = name_lines(svg, "a-build");
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].back(), '-');
  EXPECT_EQ(broken[0] + broken[1], hyphens);
}

TEST(Chart, ExtremeRates) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::string svg =
      svg_chart({{"broken", {0}}, {"huge", {most, most - 1}}}, {}, {});
  // The median of the two largest rates, without overflow; the axis up to
  // 100 quintillion; a rate of 0 at the axis' left end.
  EXPECT_NE(svg.find(">18,446,744,073,709,551,614.5</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">100 quintillion<"), std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"run\" cx=\"392\""), std::string::npos);
}

TEST(Chart, NoRuns) {
  const std::string svg =
      svg_chart({}, reference_machines(), {{"empty.csv"}, "", ""});
  EXPECT_NE(svg.find("From empty.csv: no runs"), std::string::npos);
  EXPECT_NE(svg.find(">Pentium 100 MHz, Win95, Win32<"), std::string::npos);
}

// Digits grouped by dots and a decimal comma, as German has them.
struct GermanNumbers : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(Chart, SameBytesWhateverTheLocale) {
  const std::vector<MachineSummary> machines = {
      {"box", {123456789, 123456790}}, {"other box", {250000, 260001}}};
  const std::string expected =
      svg_chart(machines, reference_machines(), kSource);
  EXPECT_EQ(svg_chart(machines, reference_machines(), kSource), expected);
  EXPECT_NE(expected.find(">123,456,789.5</text>"), std::string::npos);
  const std::locale global;
  std::locale::global(std::locale(std::locale::classic(), new GermanNumbers));
  EXPECT_EQ(svg_chart(machines, reference_machines(), kSource), expected);
  // The C library's too, where one of these is installed.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "tr_TR.UTF-8",
                           "tr_TR.utf8", "de_DE.ISO-8859-1"}) {
    if (std::setlocale(LC_ALL, name)) {
      EXPECT_EQ(svg_chart(machines, reference_machines(), kSource), expected)
          << name;
    }
  }
  std::setlocale(LC_ALL, "C");
  std::locale::global(global);
}

TEST(ChartOption, OnlyWithSummary) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
    std::string chart;  // empty: no chart
    std::string error;  // empty: accepted
  };
  for (const Case& c : std::vector<Case>{
           {{"--summary", "a.csv", "--chart", "c.svg", "b.csv"},
            {"a.csv", "b.csv"},
            "c.svg",
            ""},
           {{"--summary=a.csv", "--chart=c.svg"}, {"a.csv"}, "c.svg", ""},
           {{"--summary", "a.csv"}, {"a.csv"}, "", ""},
           {{"--summary", "a.csv", "--chart"}, {}, "", "--chart needs a value"},
           {{"--summary", "a.csv", "--chart="},
            {},
            "",
            "--chart needs a value"},
           {{"--summary", "--chart", "c.svg"},
            {},
            "",
            "--summary needs at least one file"},
           {{"--chart", "c.svg", "--summary", "a.csv"},
            {},
            "",
            "--chart goes with --summary: give it after --summary"}}) {
    std::string error;
    const auto options = parse_options(c.arguments, error);
    EXPECT_EQ(error, c.error) << c.arguments[0];
    if (!c.error.empty()) continue;
    ASSERT_TRUE(options);
    EXPECT_EQ(options->summary_files, c.files);
    EXPECT_EQ(options->chart.value_or(""), c.chart);
  }
}

}  // namespace
}  // namespace trigbench::series
