// trigbench-series: the chart of the summary by machine, drawn as SVG text.
#include "chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string_view>

#include "comparison.h"
#include "report.h"
#include "statistics.h"
#include "text_forms.h"

namespace trigbench::series {
namespace {

// The picture's layout, in pixels. Names sit right-aligned in their column
// left of the plot; each row's median, its speed against the baseline and
// its number of runs in three columns right of it.
constexpr double kWidth = 1200;
constexpr double kMargin = 16;
constexpr double kNameRight = 380;  // where the names end
constexpr double kNameWidth = kNameRight - kMargin;
constexpr double kPlotLeft = 392;
constexpr double kPlotRight = 832;
constexpr double kMedianRight = 950;
constexpr double kRelativeLeft = 964;
constexpr double kRelativeWidth = 150;
constexpr double kRunsRight = kWidth - kMargin;
constexpr double kFontSize = 12;
constexpr double kTitleSize = 17;
constexpr double kLineHeight = 15;  // between the lines of a wrapped name
constexpr double kRowPadding = 9;   // above and below a row's text
constexpr int kMostNameLines = 3;
constexpr double kIntervalHeight = 16;
constexpr double kMedianHeight = 20;
constexpr double kDotRadius = 3;
// How far apart, up and down, a row's dots are spread, so that runs of
// equal rates still show as as many dots.
constexpr double kDotSpread = 14;
constexpr double kReferenceSide = 8;
constexpr double kPlotTop = 112;

constexpr const char* kFontFamily = "DejaVu Sans, Verdana, Geneva, sans-serif";
constexpr const char* kInk = "#1a1a1a";
constexpr const char* kFaintInk = "#5f5f5f";
constexpr const char* kInterval = "#c6dbef";
constexpr const char* kRange = "#08306b";
constexpr const char* kMedianMark = "#c0392b";
constexpr const char* kReferenceMark = "#8c8c8c";
constexpr const char* kStripe = "#f2f4f7";
constexpr const char* kDecadeLine = "#b0b0b0";
constexpr const char* kMinorLine = "#e4e4e4";

// One row of the chart: a measured machine or a reference one.
struct Row {
  std::string name;  // valid UTF-8, no control characters
  std::vector<std::uint64_t> rates;
  Median median;
  bool reference = false;
  MedianInterval interval;  // a measured machine's
  Relative relative;        // against the baseline
  std::vector<std::string> name_lines = {};
  double top = 0;
  double height = 0;
};

// Whole numbers, digits grouped in threes by commas.
std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string grouped(const Median& median) {
  return grouped(median.whole) + (median.half ? ".5" : "");
}

// A coordinate, to a tenth of a pixel: "12", "12.5", "-3.1".
std::string number(double value) {
  const long long tenths = std::llround(value * 10);
  const unsigned long long magnitude =
      static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
  std::string text = (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) text += '.' + std::to_string(magnitude % 10);
  return text;
}

// Valid UTF-8 text, escaped for an XML element or attribute.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The length in bytes of the UTF-8 character that starts at `lead`.
std::size_t character_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// How wide the character that starts at `lead` is drawn, in ems, estimated
// on the generous side from the widths of DejaVu Sans, the widest of the
// fonts asked for; any character beyond ASCII counts as a square.
double character_width(unsigned char lead) {
  const auto among = [lead](std::string_view set) {
    return lead < 0x80 &&
           set.find(static_cast<char>(lead)) != std::string_view::npos;
  };
  if (lead >= 0x80 || among("mwMW@%")) return 1.0;
  if (among(" .,:;'!|")) return 0.34;
  if (among("ijlI")) return 0.31;
  if (among("()[]{}-frt/\\\"`")) return 0.43;
  if (lead >= 'A' && lead <= 'Z') return 0.78;
  if (lead >= '0' && lead <= '9') return 0.64;
  if (lead >= 'a' && lead <= 'z') return 0.63;
  return 0.85;
}

// How wide `text` is drawn at `size` pixels, estimated so.
double text_width(std::string_view text, double size) {
  double ems = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    ems += character_width(lead);
    i += character_length(lead);
  }
  return ems * size;
}

// The longest start of `text` that fits `width`, cut between characters;
// at least its first character.
std::string fitting_start(std::string_view text, double width, double size) {
  std::size_t end = 0;
  double used = 0;
  while (end < text.size()) {
    const auto lead = static_cast<unsigned char>(text[end]);
    used += character_width(lead) * size;
    if (used > width && end > 0) break;
    end += character_length(lead);
  }
  return std::string(text.substr(0, std::min(end, text.size())));
}

// `name` in lines of at most `width`, broken at spaces where it can be and
// within a word too long for a line; at most `most_lines`, the last ending
// with an ellipsis where the name goes on.
std::vector<std::string> wrapped(std::string_view name, double width,
                                 double size, int most_lines) {
  static const std::string kEllipsis = "\xE2\x80\xA6";
  std::vector<std::string> lines;
  std::string_view rest = name;
  while (!rest.empty()) {
    if (static_cast<int>(lines.size()) == most_lines - 1 &&
        text_width(rest, size) > width) {
      std::string last =
          fitting_start(rest, width - text_width(kEllipsis, size), size);
      while (!last.empty() && last.back() == ' ') last.pop_back();
      lines.push_back(last + kEllipsis);
      break;
    }
    std::string line = fitting_start(rest, width, size);
    if (line.size() < rest.size() && rest[line.size()] != ' ') {
      // Back to the last space, or to just after the last hyphen, full stop,
      // slash or underscore, whichever keeps more of the line; within the
      // word if the line has neither past its start.
      const std::size_t space = line.rfind(' ');
      const std::size_t mark = line.find_last_of("-./_");
      std::size_t cut = space == std::string::npos ? 0 : space;
      if (mark != std::string::npos && mark + 1 < line.size())
        cut = std::max(cut, mark + 1);
      if (cut > 0) line.resize(cut);
    }
    rest.remove_prefix(line.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// "1", "10", "100", "1 thousand", ... "10 billion": the power of ten
// `exponent`, in words a reader takes in at a glance.
std::string power_of_ten(int exponent) {
  static const char* const kUnits[] = {
      "",          " thousand",    " million",    " billion",
      " trillion", " quadrillion", " quintillion"};
  std::string text =
      "1" + std::string(static_cast<std::size_t>(exponent % 3), '0');
  return text + kUnits[exponent / 3];
}

// The number of decimal digits of `value` less one: the power of ten at or
// below it (0 for 0).
int decade_below(std::uint64_t value) {
  int exponent = 0;
  for (; value >= 10; value /= 10) ++exponent;
  return exponent;
}

// The least power of ten at or above `value`.
int decade_above(std::uint64_t value) {
  const int below = decade_below(value);
  std::uint64_t power = 1;
  for (int i = 0; i < below; ++i) power *= 10;
  return power == value ? below : below + 1;
}

class Axis {
 public:
  Axis(int low, int high) : low_(low), high_(high) {}
  int low() const { return low_; }
  int high() const { return high_; }
  // Where a rate lies; 0 at the left end.
  double x(double rate) const {
    if (rate <= 0) return kPlotLeft;
    const double position = (std::log10(rate) - low_) / (high_ - low_);
    return kPlotLeft +
           std::clamp(position, 0.0, 1.0) * (kPlotRight - kPlotLeft);
  }

 private:
  int low_, high_;
};

// The SVG's elements. A mark's class says what it stands for (the tests
// read the picture's meaning by it); none is styled by its class.
struct Svg {
  std::ostringstream out;

  static std::string kind_of(const char* kind) {
    return kind ? std::string(" class=\"") + kind + '"' : std::string();
  }
  void text(double x, double y, const std::string& anchor,
            const std::string& content, const std::string& extra = "",
            const char* kind = nullptr) {
    out << "<text" << kind_of(kind) << " x=\"" << number(x) << "\" y=\""
        << number(y) << '"';
    if (anchor != "start") out << " text-anchor=\"" << anchor << '"';
    out << extra << '>' << content << "</text>\n";
  }
  void line(double x1, double y1, double x2, double y2, const char* colour,
            double width, const char* kind = nullptr) {
    out << "<line" << kind_of(kind) << " x1=\"" << number(x1) << "\" y1=\""
        << number(y1) << "\" x2=\"" << number(x2) << "\" y2=\"" << number(y2)
        << "\" stroke=\"" << colour << "\" stroke-width=\"" << number(width)
        << "\"/>\n";
  }
  void rect(double x, double y, double width, double height, const char* colour,
            const char* kind = nullptr) {
    out << "<rect" << kind_of(kind) << " x=\"" << number(x) << "\" y=\""
        << number(y) << "\" width=\"" << number(width) << "\" height=\""
        << number(height) << "\" fill=\"" << colour << "\"/>\n";
  }
  void dot(double x, double y, const char* kind = nullptr) {
    out << "<circle" << kind_of(kind) << " cx=\"" << number(x) << "\" cy=\""
        << number(y) << "\" r=\"" << number(kDotRadius)
        << "\" fill=\"#ffffff\" stroke=\"" << kRange
        << "\" stroke-width=\"1.5\"/>\n";
  }
  // A reference machine's one rate: a grey square.
  void square(double x, double y, const char* kind = nullptr) {
    rect(x - kReferenceSide / 2, y - kReferenceSide / 2, kReferenceSide,
         kReferenceSide, kReferenceMark, kind);
  }
};

// "a, b and c", or as many names as fit `width` and "and N other files".
std::string file_list(const std::vector<std::string>& files, double width) {
  const auto joined = [&](std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) text += i + 1 == files.size() ? " and " : ", ";
      text += files[i];
    }
    if (shown < files.size()) {
      const std::size_t others = files.size() - shown;
      text += (shown > 0 ? " and " : "") + std::to_string(others) +
              (others == 1 ? " other file" : " other files");
    }
    return text;
  };
  std::size_t shown = files.size();
  while (shown > 0 && text_width(joined(shown), kFontSize) > width) --shown;
  return joined(shown);
}

std::string runs_text(std::size_t runs) {
  return std::to_string(runs) + (runs == 1 ? " run" : " runs");
}

// The rows: each measured machine with its interval and its speed against
// the baseline, and the reference machines, fastest median first; among
// equals, measured machines first, then by name.
std::vector<Row> rows_of(const std::vector<MachineSummary>& machines,
                         const std::vector<ReferenceMachine>& references,
                         std::optional<std::size_t> baseline) {
  std::vector<MachineSummary> measured;
  for (const MachineSummary& machine : machines)
    if (!machine.rates.empty()) measured.push_back(machine);
  const Comparison comparison = compare_with(measured, baseline);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    rows.push_back({valid_utf8(measured[i].machine, true), measured[i].rates,
                    median(measured[i].rates), false, comparison.intervals[i],
                    comparison.relative[i]});
  }
  for (const ReferenceMachine& machine : references) {
    Relative relative;
    if (!measured.empty())
      relative.ratio =
          ratio_to(machine.rate, median(measured[comparison.baseline].rates));
    rows.push_back({valid_utf8(machine.name, true),
                    {machine.rate},
                    Median{machine.rate, false},
                    true,
                    {},
                    relative});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (!(a.median == b.median)) return b.median < a.median;
    if (a.reference != b.reference) return b.reference;
    return a.name < b.name;
  });
  double y = kPlotTop;
  for (Row& row : rows) {
    row.name_lines = wrapped(row.name, kNameWidth, kFontSize, kMostNameLines);
    row.top = y;
    row.height = static_cast<double>(row.name_lines.size()) * kLineHeight +
                 2 * kRowPadding;
    y += row.height;
  }
  return rows;
}

// The axis: whole powers of ten around every rate.
Axis axis_of(const std::vector<Row>& rows) {
  std::uint64_t least = 0, most = 0;
  for (const Row& row : rows) {
    for (const std::uint64_t rate : row.rates) {
      if (rate > 0 && (least == 0 || rate < least)) least = rate;
      most = std::max(most, rate);
    }
  }
  const int low = least > 0 ? decade_below(least) : 0;
  return Axis(low, std::max(low + 1, most > 0 ? decade_above(most) : 1));
}

// Every how many decades a label fits beside the next, the widest apart.
int label_step(const Axis& axis) {
  double widest = 0;
  for (int exponent = axis.low(); exponent <= axis.high(); ++exponent)
    widest = std::max(widest, text_width(power_of_ten(exponent), kFontSize));
  const double decade =
      (kPlotRight - kPlotLeft) / static_cast<double>(axis.high() - axis.low());
  return std::max(1, static_cast<int>(std::ceil((widest + 10) / decade)));
}

// The grid: a line at each power of ten, labelled above and below where
// the labels fit, and fainter lines at its multiples.
void draw_grid(Svg& svg, const Axis& axis, double plot_bottom) {
  const int step = label_step(axis);
  for (int exponent = axis.low(); exponent <= axis.high(); ++exponent) {
    double power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    const double x = axis.x(power);
    svg.line(x, kPlotTop, x, plot_bottom, kDecadeLine, 1, "decade");
    if ((exponent - axis.low()) % step == 0) {
      const std::string label = escaped(power_of_ten(exponent));
      svg.text(x, kPlotTop - 8, "middle", label, "", "axis-label");
      svg.text(x, plot_bottom + 18, "middle", label, "", "axis-label");
    }
    if (exponent == axis.high()) break;
    for (int multiple = 2; multiple <= 9; ++multiple) {
      const double minor = axis.x(power * multiple);
      svg.line(minor, kPlotTop, minor, plot_bottom, kMinorLine, 1);
    }
  }
  const std::string bold = " font-weight=\"bold\"";
  svg.text(kMedianRight, kPlotTop - 8, "end", "median", bold);
  svg.text(kRelativeLeft, kPlotTop - 8, "start", "relative", bold);
  svg.text(kRunsRight, kPlotTop - 8, "end", "runs", bold);
  svg.text((kPlotLeft + kPlotRight) / 2, plot_bottom + 40, "middle",
           "trigonometric operations per second (logarithmic scale)");
}

// The picture's start, `height` high: its title and description, its
// background, and the lines that say what it shows and where the runs come
// from.
void draw_heading(Svg& svg, const std::vector<Row>& rows,
                  std::size_t reference_count, const ChartSource& source,
                  double height) {
  std::size_t measured_count = 0, run_count = 0;
  for (const Row& row : rows) {
    if (row.reference) continue;
    ++measured_count;
    run_count += row.rates.size();
  }
  const std::string title = "Trigonometric operations per second of " +
                            std::to_string(measured_count) +
                            (measured_count == 1 ? " machine" : " machines") +
                            " against " + std::to_string(reference_count) +
                            " of 2003";
  std::vector<std::string> files;
  for (const std::string& file : source.files)
    files.push_back(valid_utf8(file, true));
  const std::string first = valid_utf8(source.first_date, true);
  const std::string last = valid_utf8(source.last_date, true);
  const std::string dates =
      run_count == 0
          ? "no runs"
          : runs_text(run_count) + ", " +
                (first == last ? "at " + first
                               : "between " + first + " and " + last);
  const std::string dates_text = ": " + dates;
  const std::string source_line =
      "From " +
      file_list(files, kWidth - 2 * kMargin -
                           text_width("From " + dates_text, kFontSize)) +
      dates_text;
  std::string all_files;
  for (std::size_t i = 0; i < files.size(); ++i)
    all_files += (i > 0 ? ", " : "") + files[i];
  svg.out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
             "width=\""
          << number(kWidth) << "\" height=\"" << number(height)
          << "\" viewBox=\"0 0 " << number(kWidth) << ' ' << number(height)
          << "\" font-family=\"" << kFontFamily << "\" font-size=\""
          << number(kFontSize) << "\">\n"
          << "<title>" << escaped(title) << "</title>\n"
          << "<desc>"
          << escaped(
                 "Each machine's runs of trigbench on a logarithmic axis: "
                 "each run as a dot, a line from its slowest to its fastest "
                 "run, its median as a red mark in the band where its runs "
                 "put the median, and its median over the baseline's; the "
                 "machines of the benchmark's reference table, measured in "
                 "2003, as grey squares. From " +
                 (all_files.empty() ? std::string("no file") : all_files) +
                 ": " + dates + ".")
          << "</desc>\n";
  svg.rect(0, 0, kWidth, height, "#ffffff");
  svg.text(kMargin, 34, "start", escaped(title),
           " font-size=\"" + number(kTitleSize) + "\" font-weight=\"bold\"");
  svg.text(kMargin, 55, "start", escaped(source_line));
}

// The key: a sample of each mark, and what it means.
void draw_key(Svg& svg) {
  double x = kMargin;
  const double y = 80;
  const auto say = [&](const std::string& text) {
    svg.text(x, y + 4, "start", escaped(text));
    x += text_width(text, kFontSize) + 20;
  };
  svg.dot(x + kDotRadius, y);
  x += 2 * kDotRadius + 6;
  say("one run");
  svg.line(x, y, x + 28, y, kRange, 1.5);
  x += 34;
  say("slowest to fastest run");
  svg.line(x + 2, y - kMedianHeight / 2, x + 2, y + kMedianHeight / 2,
           kMedianMark, 2.5);
  x += 10;
  say("median");
  svg.rect(x, y - kIntervalHeight / 2, 28, kIntervalHeight, kInterval);
  x += 34;
  say("where the runs put the median");
  svg.square(x + kReferenceSide / 2, y);
  x += kReferenceSide + 6;
  say("machine of 2003 (one rate)");
}

// "0.926 (0.724-1.24)": the speed against the baseline as the relative
// column shows it, without its interval where that would not fit.
std::string relative_text(const Row& row) {
  if (row.relative.standing == Standing::kBaseline) return "baseline";
  const std::string ratio = row.relative.ratio.text();
  if (!row.relative.has_interval) return ratio;
  const std::string with_interval =
      ratio + " (" + row.relative.low.text() + "\xE2\x80\x93" +
      (row.relative.high ? row.relative.high->text() : "\xE2\x88\x9E") + ")";
  return text_width(with_interval, kFontSize) <= kRelativeWidth ? with_interval
                                                                : ratio;
}

// The row's tooltip: its name, its figures and what they say.
std::string tooltip(const Row& row) {
  const auto [slowest, fastest] =
      std::minmax_element(row.rates.begin(), row.rates.end());
  if (row.reference)
    return row.name + ": " + grouped(row.median) +
           " operations per second, reference machine of 2003, " +
           row.relative.ratio.text() + " times the baseline's median";
  std::string text = row.name + ": " + runs_text(row.rates.size()) +
                     ", slowest " + grouped(*slowest) + ", median " +
                     grouped(row.median) + ", fastest " + grouped(*fastest) +
                     " operations per second";
  if (row.interval.known) {
    text += "; the median between " + grouped(row.interval.low) + " and " +
            (row.interval.high ? grouped(*row.interval.high) : "no bound") +
            " (" + row.interval.confidence.text() + " confidence)";
  }
  return text + "; " +
         (row.relative.standing == Standing::kBaseline
              ? std::string("the baseline")
              : row.relative.ratio.text() + " times the baseline's median" +
                    (row.relative.standing == Standing::kSlower ? ", slower"
                     : row.relative.standing == Standing::kFaster
                         ? ", faster"
                         : ": these runs cannot tell it from the baseline"));
}

// A measured machine's marks: where the runs put its median, the line from
// its slowest run to its fastest, each run as a dot (spread up and down in
// run order, so that equal rates show as as many dots), and its median.
void draw_runs(Svg& svg, const Axis& axis, const Row& row, double middle) {
  const auto [slowest, fastest] =
      std::minmax_element(row.rates.begin(), row.rates.end());
  if (row.interval.known) {
    const double left = axis.x(static_cast<double>(row.interval.low));
    const double right = row.interval.high
                             ? axis.x(static_cast<double>(*row.interval.high))
                             : kPlotRight;
    svg.rect(left, middle - kIntervalHeight / 2, right - left, kIntervalHeight,
             kInterval, "interval");
  }
  svg.line(axis.x(static_cast<double>(*slowest)), middle,
           axis.x(static_cast<double>(*fastest)), middle, kRange, 1.5, "range");
  const std::size_t n = row.rates.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double offset =
        n == 1
            ? 0
            : kDotSpread *
                  (static_cast<double>(i) / static_cast<double>(n - 1) - 0.5);
    svg.dot(axis.x(static_cast<double>(row.rates[i])), middle + offset, "run");
  }
  const double x = axis.x(row.median.value());
  svg.line(x, middle - kMedianHeight / 2, x, middle + kMedianHeight / 2,
           kMedianMark, 2.5, "median");
}

void draw_row(Svg& svg, const Axis& axis, const Row& row) {
  svg.out << "<g class=\"" << (row.reference ? "reference" : "machine")
          << "\"><title>" << escaped(tooltip(row)) << "</title>\n";
  svg.rect(0, row.top, kWidth, row.height, "none", "row");
  const double middle = row.top + row.height / 2;
  const std::string style = std::string(" fill=\"") +
                            (row.reference ? kFaintInk : kInk) + '"' +
                            (row.reference ? " font-style=\"italic\"" : "");
  // The name's lines, centred on the row.
  const double first_baseline =
      middle -
      (static_cast<double>(row.name_lines.size()) - 1) * kLineHeight / 2 +
      kFontSize * 0.35;
  svg.out << "<text class=\"name\" x=\"" << number(kNameRight) << "\" y=\""
          << number(first_baseline) << "\" text-anchor=\"end\"" << style << '>';
  for (std::size_t i = 0; i < row.name_lines.size(); ++i) {
    svg.out << "<tspan x=\"" << number(kNameRight) << "\" y=\""
            << number(first_baseline + static_cast<double>(i) * kLineHeight)
            << "\">" << escaped(row.name_lines[i]) << "</tspan>";
  }
  svg.out << "</text>\n";
  if (row.reference)
    svg.square(axis.x(row.median.value()), middle, "reference-rate");
  else
    draw_runs(svg, axis, row, middle);
  const double baseline = middle + kFontSize * 0.35;
  svg.text(kMedianRight, baseline, "end", grouped(row.median), style,
           "median-text");
  svg.text(kRelativeLeft, baseline, "start", escaped(relative_text(row)), style,
           "relative");
  svg.text(kRunsRight, baseline, "end",
           row.reference ? "reference" : runs_text(row.rates.size()), style,
           "runs");
  svg.out << "</g>\n";
}

}  // namespace

std::vector<ReferenceMachine> reference_machines() {
  std::vector<ReferenceMachine> machines;
  // Row 0 is the header; each other row reads "rate, processor, system[,
  // options]", padded with spaces.
  for (std::uint64_t row = 1; row < kReferenceRowCount; ++row) {
    std::ostringstream out;
    write_reference_row(out, row);
    std::string text = out.str();
    std::vector<std::string> fields;
    std::istringstream in(text.substr(0, text.find('\n')));
    for (std::string field; std::getline(in, field, ',');) {
      const auto first = field.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      fields.push_back(
          field.substr(first, field.find_last_not_of(' ') + 1 - first));
    }
    ReferenceMachine machine;
    for (const char c : fields.at(0))
      machine.rate = machine.rate * 10 + static_cast<std::uint64_t>(c - '0');
    for (std::size_t i = 1; i < fields.size(); ++i)
      machine.name += (i > 1 ? ", " : "") + fields[i];
    machines.push_back(machine);
  }
  return machines;
}

std::string svg_chart(const std::vector<MachineSummary>& machines,
                      const std::vector<ReferenceMachine>& references,
                      const ChartSource& source,
                      std::optional<std::size_t> baseline) {
  const std::vector<Row> rows = rows_of(machines, references, baseline);
  const double plot_bottom =
      rows.empty() ? kPlotTop : rows.back().top + rows.back().height;
  Svg svg;
  draw_heading(svg, rows, references.size(), source, plot_bottom + 58);
  draw_key(svg);
  // Stripes on every other row, then the grid, then the rows' marks.
  for (std::size_t i = 1; i < rows.size(); i += 2)
    svg.rect(0, rows[i].top, kWidth, rows[i].height, kStripe);
  const Axis axis = axis_of(rows);
  draw_grid(svg, axis, plot_bottom);
  for (const Row& row : rows) draw_row(svg, axis, row);
  svg.out << "</svg>\n";
  return svg.out.str();
}

}  // namespace trigbench::series
