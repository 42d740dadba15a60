// trigbench-series --summary: the runs of tables from many machines and
// versions, by machine, each against a baseline, as a table, as Markdown,
// as JSON, and as a chart.
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chart.h"
#include "comparison.h"
#include "files.h"
#include "run_table.h"
#include "statistics.h"
#include "table_reading.h"
#include "text_forms.h"
#include "utf8_path.h"
#include "version.h"

namespace trigbench::series {
namespace {

// The version of the JSON's form; doc/summary.schema.json describes it.
constexpr int kJsonFormatVersion = 1;

// A machine's figures as every form prints them.
struct Figures {
  std::size_t runs = 0;
  std::uint64_t minimum = 0;
  Median median;
  std::uint64_t maximum = 0;
  std::string deviation;  // the median absolute deviation, whole
};

// machine.rates must hold at least one rate, because the minimum and maximum are read through the
// iterators that minmax_element returns. The MAD is rounded to a whole number, a half going up,
// and kept as text.
Figures figures_of(const MachineSummary& machine) {
  const auto [low, high] =
      std::minmax_element(machine.rates.begin(), machine.rates.end());
  return {machine.rates.size(), *low, median(machine.rates), *high,
          std::to_string(median_absolute_deviation(machine.rates).rounded())};
}

// "0.724 to 1.24, 56.2 % confidence", or "0.724 and up, ..." unbounded.
std::string interval_text(const Relative& relative) {
  // A missing high bound means the interval is open above, which is printed as "and up".
  return relative.low.text() +
         (relative.high ? " to " + relative.high->text() : " and up") + ", " +
         relative.confidence.text() + " confidence";
}

// What the runs say of a machine against the baseline, in words: its
// ratio, the ratio's interval, and the verdict.
std::string standing_text(const Relative& relative) {
  const std::string ratio =
      relative.ratio.text() + " times the baseline's speed";
  // kNoInterval breaks out of the switch to the return below it, so every standing gets a text.
  // The baseline gets no ratio.
  switch (relative.standing) {
    case Standing::kBaseline:
      return "the baseline";
    case Standing::kFaster:
      return ratio + " (" + interval_text(relative) + "): faster";
    case Standing::kSlower:
      return ratio + " (" + interval_text(relative) + "): slower";
    case Standing::kCannotTell:
      return ratio + " (" + interval_text(relative) +
             "): these runs cannot tell the two apart";
    case Standing::kNoInterval:
      break;
  }
  return ratio +
         ": one run gives no interval, so these runs cannot tell"
         " the two apart";
}

std::string baseline_line(const Comparison& comparison) {
  // baseline_given tells a baseline named with --baseline apart from the default, which is the
  // fastest machine.
  return std::string("Each median against the baseline's, ") +
         (comparison.baseline_given ? "that of --baseline"
                                    : "the fastest (--baseline NAME picks "
                                      "another)") +
         ", with the interval in which these runs put the true ratio:";
}

// A name as the text prints it: control characters (a line break, a
// terminal's escape) and bytes that are not UTF-8 as U+FFFD, so that a row
// stays one line and a terminal shows it as it is.
std::string shown(const std::string& name) { return valid_utf8(name, true); }

void print_text(const std::vector<MachineSummary>& machines,
                const Comparison& comparison) {
  // std::setw applies only to the next value written, so every field goes through column again to
  // be right-aligned.
  const auto column = [](int width) -> std::ostream& {
    return std::cout << std::setw(width);
  };
  column(4) << "runs" << ' ';
  column(12) << "minimum" << ' ';
  column(12) << "median" << ' ';
  column(12) << "maximum" << ' ';
  column(10) << "MAD" << ' ';
  column(9) << "relative"
            << "  machine\n";
  for (std::size_t i = 0; i < machines.size(); ++i) {
    const Figures f = figures_of(machines[i]);
    column(4) << f.runs << ' ';
    column(12) << f.minimum << ' ';
    column(12) << f.median.text() << ' ';
    column(12) << f.maximum << ' ';
    column(10) << f.deviation << ' ';
    // machines and comparison.relative are indexed alike. The baseline's own row shows the word
    // "baseline" in place of its ratio.
    column(9) << (i == comparison.baseline
                      ? "baseline"
                      : comparison.relative[i].ratio.text())
              << "  " << shown(machines[i].machine) << '\n';
  }
  // With a single machine there is nothing to compare, so the lines about each machine against the
  // baseline are left out.
  if (machines.size() < 2) return;
  std::cout << '\n'
            << baseline_line(comparison)
            << "\n  baseline: " << machines[comparison.baseline].machine
            << '\n';
  for (std::size_t i = 0; i < machines.size(); ++i) {
    if (i == comparison.baseline) continue;
    std::cout << "  " << shown(machines[i].machine) << ": "
              << standing_text(comparison.relative[i]) << ".\n";
  }
}

void print_markdown(const std::vector<MachineSummary>& machines,
                    const Comparison& comparison) {
  std::cout
      << "| machine | runs | minimum | median | maximum | MAD | relative "
         "| interval | verdict |\n"
      << "| --- | ---: | ---: | ---: | ---: | ---: | ---: | --- | --- |\n";
  for (std::size_t i = 0; i < machines.size(); ++i) {
    const Figures f = figures_of(machines[i]);
    const Relative& relative = comparison.relative[i];
    const bool baseline = i == comparison.baseline;
    // Names pass through markdown_text here instead of shown. The interval cell is empty for the
    // baseline and says "none (one run)" for any other machine without an interval. Every standing
    // other than faster or slower, kNoInterval included, shows as "cannot tell".
    std::cout << "| " << markdown_text(machines[i].machine) << " | " << f.runs
              << " | " << f.minimum << " | " << f.median.text() << " | "
              << f.maximum << " | " << f.deviation << " | "
              << relative.ratio.text() << " | "
              << (relative.has_interval ? interval_text(relative)
                  : baseline            ? ""
                                        : "none (one run)")
              << " | "
              << (baseline                                 ? "baseline"
                  : relative.standing == Standing::kFaster ? "faster"
                  : relative.standing == Standing::kSlower ? "slower"
                                                           : "cannot tell")
              << " |\n";
  }
}

// A number as JSON, from the text that the other forms print.
std::string json_number_or_null(const std::optional<std::string>& text) {
  // The text is written unquoted, so it must already be a valid JSON number.
  return text ? *text : "null";
}

std::string json_facts(const MachineSummary& machine) {
  std::string out = "{";
  const auto& columns = machine_fact_columns();
  // Every fact column becomes a key, and a machine with fewer facts gets empty strings for the
  // rest, so each machine's object has the same keys.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    out += (i > 0 ? ", " : "") + json_string(columns[i]) + ": " +
           json_string(i < machine.facts.size() ? machine.facts[i] : "");
  }
  return out + "}";
}

std::string json_runs(const MachineSummary& machine) {
  std::string out = "[";
  for (std::size_t i = 0; i < machine.rates.size(); ++i) {
    // A run with no recorded timed duration, or with one of 0 seconds, writes null for
    // timed_seconds.
    const std::uint32_t seconds =
        i < machine.timed_seconds.size() ? machine.timed_seconds[i] : 0;
    out += std::string(i > 0 ? ", " : "") +
           "{\"rate\": " + std::to_string(machine.rates[i]) +
           ", \"timed_seconds\": " +
           (seconds > 0 ? std::to_string(seconds) : "null") + "}";
  }
  return out + "]";
}

std::string json_interval(const MedianInterval& interval) {
  // An unknown interval is written as null. A missing high bound is written as null inside the
  // object.
  if (!interval.known) return "null";
  return "{\"low\": " + std::to_string(interval.low) + ", \"high\": " +
         json_number_or_null(interval.high ? std::optional<std::string>(
                                                 std::to_string(*interval.high))
                                           : std::nullopt) +
         ", \"confidence_percent\": " + interval.confidence.number() +
         ", \"runs_from_each_end\": " + std::to_string(interval.from_each_end) +
         "}";
}

std::string json_relative(const Relative& relative) {
  std::ostringstream out;
  // The fields that need an interval are null when there is none. high is also null when the
  // interval has no upper bound.
  out << "{\"ratio\": " << relative.ratio.text()
      << ", \"low\": " << (relative.has_interval ? relative.low.text() : "null")
      << ", \"high\": "
      << (relative.has_interval && relative.high ? relative.high->text()
                                                 : "null")
      << ", \"confidence_percent\": "
      << (relative.has_interval ? relative.confidence.number() : "null")
      << ", \"standing\": " << json_string(standing_name(relative.standing))
      << ", \"text\": " << json_string(standing_text(relative)) << "}";
  return out.str();
}

void print_json_machines(const std::vector<MachineSummary>& machines,
                         const Comparison& comparison) {
  // The leading "]," closes the records array that print_summary opened and print_json_record
  // filled, so this must run after read_tables.
  std::cout << "],\n\"machines\": [";
  for (std::size_t i = 0; i < machines.size(); ++i) {
    const Figures f = figures_of(machines[i]);
    std::cout << (i > 0 ? "," : "")
              << "\n  {\"machine\": " << json_string(machines[i].machine)
              << ",\n   \"facts\": " << json_facts(machines[i])
              << ",\n   \"runs\": " << json_runs(machines[i])
              << ",\n   \"statistics\": {\"runs\": " << f.runs
              << ", \"minimum\": " << f.minimum
              << ", \"median\": " << f.median.text()
              << ", \"maximum\": " << f.maximum
              << ", \"median_absolute_deviation\": " << f.deviation
              << ", \"median_interval\": "
              << json_interval(comparison.intervals[i])
              << "},\n   \"relative_speed\": "
              << json_relative(comparison.relative[i]) << "}";
  }
  std::cout << "\n],\n\"baseline\": ";
  // With no machines there is no baseline to index, so the baseline is written as null.
  if (machines.empty()) {
    std::cout << "null,\n";
    return;
  }
  // The trailing comma expects the gate key, which print_gate writes next and which closes the
  // whole object.
  std::cout << "{\"machine\": "
            << json_string(machines[comparison.baseline].machine)
            << ", \"chosen\": "
            << (comparison.baseline_given ? "\"given\"" : "\"fastest\"")
            << "},\n";
}

void print_json_record(const RecordRead& read, bool& first) {
  // first decides whether a separating comma is needed. It is cleared after the first record, so
  // every later record is preceded by one.
  std::cout << (first ? "\n" : ",\n")
            << "  {\"file\": " << json_string(read.file) << ", \"line\": "
            << (read.line > 0 ? std::to_string(read.line) : "null")
            << ", \"fields\": {";
  first = false;
  // Only as many fields as both the header and the record hold are written; extra entries in
  // either are dropped.
  for (std::size_t i = 0; i < read.header.size() && i < read.record.size();
       ++i) {
    std::cout << (i > 0 ? ", " : "") << json_string(read.header[i]) << ": "
              << json_string(read.record[i]);
  }
  std::cout << "}}";
}

// The chart of the tables `read`, written to `path`. It names the files
// without their folders, so the same tables give the same picture wherever
// they lie.
int write_chart(const std::string& path, const TablesRead& read,
                const std::vector<std::string>& files,
                const Comparison& comparison) {
  ChartSource source;
  // Only the file name is kept, not its folder, so the chart does not depend on where the tables
  // lie.
  for (const std::string& file : files)
    source.files.push_back(utf8_text(utf8_path(file).filename()));
  source.first_date = read.first_date;
  source.last_date = read.last_date;
  std::string error;
  if (!write_file(path,
                  svg_chart(read.machines, reference_machines(), source,
                            comparison.baseline),
                  false, error)) {
    return fail("cannot write the chart " + path + ": " + error);
  }
  return 0;
}

// The gate's line, on standard output (within the JSON in that form) and,
// where it fails, on standard error; its exit status.
int print_gate(const Options& options, const TablesRead& read,
               const Comparison& comparison) {
  // In JSON form the gate key is written even without a gate, because it closes the object that
  // print_json_machines left open.
  if (!options.gate_machine) {
    if (options.json) std::cout << "\"gate\": null\n}\n";
    return 0;
  }
  std::string error;
  const auto found =
      find_machine(read.machines, *options.gate_machine, "--machine", error);
  // An unknown machine still closes the JSON, and standard output is flushed before the error goes
  // to standard error, so the two streams keep their order.
  if (!found) {
    if (options.json) std::cout << "\"gate\": null\n}\n";
    flushed_stdout();
    return fail(error);
  }
  char fraction[32];
  // %g gives the fraction in a short form, such as 0.95. The same text appears in the JSON and is
  // passed to gate for its message.
  std::snprintf(fraction, sizeof fraction, "%g", *options.fail_below);
  const GateOutcome outcome =
      gate(read.machines[*found].machine, comparison.relative[*found],
           *options.fail_below, fraction);
  if (options.json) {
    std::cout << "\"gate\": {\"machine\": "
              << json_string(read.machines[*found].machine)
              << ", \"fail_below\": " << fraction
              << ", \"failed\": " << (outcome.failed ? "true" : "false")
              << ", \"text\": " << json_string(outcome.text) << "}\n}\n";
  } else if (!options.markdown) {
    std::cout << '\n' << shown(outcome.text) << '\n';
  } else {
    std::cout << '\n' << markdown_text(outcome.text) << '\n';
  }
  if (outcome.failed)
    std::cerr << "trigbench-series: the regression gate failed\n";
  // A failed gate has its own exit status, kExitBelowGate, apart from kExitFailure.
  return outcome.failed ? kExitBelowGate : 0;
}

}  // namespace

int print_summary(const Options& options) {
  std::string error;
  // A chart that is one of the tables would destroy it: refused before
  // anything is written.
  if (options.chart &&
      !is_apart_from_inputs(*options.chart, options.summary_files, error))
    return fail(error);
  // Captured by reference in the record callback below, so it carries across every file that
  // read_tables reads.
  bool first_record = true;
  if (options.json) {
    std::cout << "{\"format\": \"trigbench-series summary\", "
                 "\"format_version\": "
              << kJsonFormatVersion
              << ", \"trigbench_series_version\": \"" TRIGBENCH_VERSION
                 "\",\n\"records\": [";
  }
  // In JSON form each record is printed as soon as it is read, into the records array already
  // opened above. The other forms pass an empty function.
  const auto read = read_tables(
      options.summary_files,
      options.json
          ? [&](const RecordRead&
                    record) { print_json_record(record, first_record); }
          : std::function<void(const RecordRead&)>(),
      error);
  // On a read error, what has been printed so far is flushed before the error is reported, so JSON
  // output stops part way.
  if (!read) {
    flushed_stdout();
    return fail(error);
  }
  const auto comparison = compare(read->machines, options.baseline, error);
  if (!comparison) {
    flushed_stdout();
    return fail(error);
  }
  if (options.json)
    print_json_machines(read->machines, *comparison);
  else if (options.markdown)
    print_markdown(read->machines, *comparison);
  else
    print_text(read->machines, *comparison);
  // The gate's line is printed after the table and before the chart is written, so it ends the
  // printed output.
  const int gate_status = print_gate(options, *read, *comparison);
  // If flushing standard output fails, the result is kExitFailure and no chart is written.
  if (!flushed_stdout()) return kExitFailure;
  // kExitFailure from the gate (an unknown --machine) stops before the chart. A gate that failed
  // with kExitBelowGate still gets its chart, and its status is returned at the end.
  if (gate_status == kExitFailure) return gate_status;
  if (options.chart) {
    // A failure to write the chart returns its own status in place of the gate's.
    if (const int status = write_chart(*options.chart, *read,
                                       options.summary_files, *comparison))
      return status;
  }
  return gate_status;
}

}  // namespace trigbench::series
