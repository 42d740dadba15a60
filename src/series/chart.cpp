// trigbench-series: the chart of the summary by machine, drawn as SVG text.
#include "chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string_view>

#include "report.h"

namespace trigbench::series {
namespace {

// The picture's layout, in pixels. Names sit right-aligned in their column
// left of the plot; each row's median and number of runs in two columns
// right of it.
constexpr double kWidth = 1040;
constexpr double kMargin = 16;
constexpr double kNameRight = 380;  // where the names end
constexpr double kNameWidth = kNameRight - kMargin;
constexpr double kPlotLeft = 392;
constexpr double kPlotRight = 812;
constexpr double kMedianRight = 916;
constexpr double kRunsRight = kWidth - kMargin;
constexpr double kFontSize = 12;
constexpr double kTitleSize = 17;
constexpr double kLineHeight = 15;  // between the lines of a wrapped name
constexpr double kRowPadding = 9;   // above and below a row's text
constexpr int kMostNameLines = 3;
constexpr double kBarHeight = 12;
constexpr double kCapHeight = 10;
constexpr double kDotRadius = 3;
constexpr double kPlotTop = 112;

constexpr const char* kFontFamily = "DejaVu Sans, Verdana, Geneva, sans-serif";
constexpr const char* kInk = "#1a1a1a";
constexpr const char* kFaintInk = "#5f5f5f";
constexpr const char* kBar = "#6baed6";
constexpr const char* kWhisker = "#08306b";
constexpr const char* kReferenceBar = "#c6c6c6";
constexpr const char* kStripe = "#f2f4f7";
constexpr const char* kDecadeLine = "#b0b0b0";
constexpr const char* kMinorLine = "#e4e4e4";

// A rate's median: whole, or a whole and a half.
struct Median {
  std::uint64_t whole = 0;
  bool half = false;
  double value() const { return static_cast<double>(whole) + (half ? .5 : 0); }
};

bool operator<(const Median& a, const Median& b) {
  return a.whole != b.whole ? a.whole < b.whole : a.half < b.half;
}

Median median_of(std::vector<std::uint64_t> rates) {
  std::sort(rates.begin(), rates.end());
  const std::size_t middle = rates.size() / 2;
  if (rates.size() % 2 == 1) return {rates[middle], false};
  const std::uint64_t a = rates[middle - 1], b = rates[middle];
  // (a + b) / 2 without overflow.
  return {a / 2 + b / 2 + (a % 2 + b % 2) / 2, (a % 2 + b % 2) == 1};
}

// One row of the chart: a measured machine or a reference one.
struct Row {
  std::string name;  // valid UTF-8, no control characters
  std::vector<std::uint64_t> rates;
  Median median;
  bool reference = false;
  std::vector<std::string> name_lines;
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

// `text` with every byte that is not part of valid UTF-8, and every control
// character, replaced by U+FFFD; XML 1.0 allows neither.
std::string valid_text(std::string_view text) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string clean;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (byte < 0x80) {
      length = 1;
      code = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      code = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      code = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      code = byte & 0x07u;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0u) == 0x80u;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates, beyond U+10FFFF, and characters XML
    // forbids or that would break a line.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= least[length] && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF) && code >= 0x20 &&
            code != 0x7F && !(code >= 0x80 && code <= 0x9F) && code != 0xFFFE &&
            code != 0xFFFF;
    if (valid) {
      clean.append(text.substr(i, length));
      i += length;
    } else {
      clean += kReplacement;
      ++i;
    }
  }
  return clean;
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

struct Svg {
  std::ostringstream out;

  void text(double x, double y, const std::string& anchor,
            const std::string& content, const std::string& extra = "") {
    out << "<text x=\"" << number(x) << "\" y=\"" << number(y) << '"';
    if (anchor != "start") out << " text-anchor=\"" << anchor << '"';
    out << extra << '>' << content << "</text>\n";
  }
  void line(double x1, double y1, double x2, double y2, const char* colour,
            double width) {
    out << "<line x1=\"" << number(x1) << "\" y1=\"" << number(y1) << "\" x2=\""
        << number(x2) << "\" y2=\"" << number(y2) << "\" stroke=\"" << colour
        << "\" stroke-width=\"" << number(width) << "\"/>\n";
  }
  void rect(double x, double y, double width, double height,
            const char* colour) {
    out << "<rect x=\"" << number(x) << "\" y=\"" << number(y) << "\" width=\""
        << number(width) << "\" height=\"" << number(height) << "\" fill=\""
        << colour << "\"/>\n";
  }
  void dot(double x, double y) {
    out << "<circle cx=\"" << number(x) << "\" cy=\"" << number(y) << "\" r=\""
        << number(kDotRadius) << "\" fill=\"#ffffff\" stroke=\"" << kWhisker
        << "\" stroke-width=\"1.5\"/>\n";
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
                      const ChartSource& source) {
  std::vector<Row> rows;
  std::size_t run_count = 0;
  for (const MachineSummary& machine : machines) {
    if (machine.rates.empty()) continue;
    run_count += machine.rates.size();
    rows.push_back({valid_text(machine.machine),
                    machine.rates,
                    median_of(machine.rates),
                    false,
                    {},
                    0,
                    0});
  }
  const std::size_t measured_count = rows.size();
  for (const ReferenceMachine& machine : references) {
    rows.push_back({valid_text(machine.name),
                    {machine.rate},
                    Median{machine.rate, false},
                    true,
                    {},
                    0,
                    0});
  }
  // Fastest first; among equals, measured machines first, then by name.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.median < b.median || b.median < a.median) return b.median < a.median;
    if (a.reference != b.reference) return b.reference;
    return a.name < b.name;
  });

  // The axis: whole powers of ten around every rate.
  std::uint64_t least = 0, most = 0;
  for (const Row& row : rows) {
    for (const std::uint64_t rate : row.rates) {
      if (rate > 0 && (least == 0 || rate < least)) least = rate;
      most = std::max(most, rate);
    }
  }
  const int low = least > 0 ? decade_below(least) : 0;
  const Axis axis(low, std::max(low + 1, most > 0 ? decade_above(most) : 1));

  double y = kPlotTop;
  for (Row& row : rows) {
    row.name_lines = wrapped(row.name, kNameWidth, kFontSize, kMostNameLines);
    row.top = y;
    row.height = static_cast<double>(row.name_lines.size()) * kLineHeight +
                 2 * kRowPadding;
    y += row.height;
  }
  const double plot_bottom = y;
  const double height = plot_bottom + 58;

  const std::string title = "Trigonometric operations per second of " +
                            std::to_string(measured_count) +
                            (measured_count == 1 ? " machine" : " machines") +
                            " against " + std::to_string(references.size()) +
                            " of 2003";
  std::vector<std::string> files;
  for (const std::string& file : source.files)
    files.push_back(valid_text(file));
  std::string dates;
  const std::string first = valid_text(source.first_date);
  const std::string last = valid_text(source.last_date);
  if (run_count == 0) {
    dates = "no runs";
  } else {
    dates =
        runs_text(run_count) + ", " +
        (first == last ? "at " + first : "between " + first + " and " + last);
  }
  const std::string from_text = "From ";
  const std::string dates_text = ": " + dates;
  const std::string source_line =
      from_text +
      file_list(files, kWidth - 2 * kMargin -
                           text_width(from_text + dates_text, kFontSize)) +
      dates_text;
  std::string all_files;
  for (std::size_t i = 0; i < files.size(); ++i)
    all_files += (i > 0 ? ", " : "") + files[i];

  Svg svg;
  std::ostringstream& out = svg.out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
      << number(kWidth) << "\" height=\"" << number(height)
      << "\" viewBox=\"0 0 " << number(kWidth) << ' ' << number(height)
      << "\" font-family=\"" << kFontFamily << "\" font-size=\""
      << number(kFontSize) << "\">\n"
      << "<title>" << escaped(title) << "</title>\n"
      << "<desc>"
      << escaped(
             "Each machine's runs of trigbench: its median as a "
             "bar, a whisker from its slowest to its fastest run, "
             "each run as a dot, and its number of runs; the "
             "machines of the benchmark's reference table, "
             "measured in 2003, in grey. From " +
             (all_files.empty() ? std::string("no file") : all_files) + ": " +
             dates + ".")
      << "</desc>\n";
  svg.rect(0, 0, kWidth, height, "#ffffff");
  svg.text(kMargin, 34, "start", escaped(title),
           " font-size=\"" + number(kTitleSize) + "\" font-weight=\"bold\"");
  svg.text(kMargin, 55, "start", escaped(source_line));

  // The key: a sample of each mark, and what it means.
  double key_x = kMargin;
  const double key_y = 80;
  const auto key_text = [&](const std::string& text) {
    svg.text(key_x, key_y + 4, "start", escaped(text));
    key_x += text_width(text, kFontSize) + 22;
  };
  svg.rect(key_x, key_y - kBarHeight / 2, 28, kBarHeight, kBar);
  key_x += 34;
  key_text("median");
  svg.line(key_x, key_y, key_x + 28, key_y, kWhisker, 1.5);
  svg.line(key_x, key_y - kCapHeight / 2, key_x, key_y + kCapHeight / 2,
           kWhisker, 1.5);
  svg.line(key_x + 28, key_y - kCapHeight / 2, key_x + 28,
           key_y + kCapHeight / 2, kWhisker, 1.5);
  key_x += 34;
  key_text("slowest to fastest run");
  svg.dot(key_x + kDotRadius, key_y);
  key_x += 2 * kDotRadius + 6;
  key_text("one run");
  svg.rect(key_x, key_y - kBarHeight / 2, 28, kBarHeight, kReferenceBar);
  key_x += 34;
  key_text("reference machine of 2003 (one rate)");

  // Stripes on every other row, then the grid, then the rows' marks.
  for (std::size_t i = 1; i < rows.size(); i += 2)
    svg.rect(0, rows[i].top, kWidth, rows[i].height, kStripe);
  for (int exponent = axis.low(); exponent <= axis.high(); ++exponent) {
    double power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    const double x = axis.x(power);
    svg.line(x, kPlotTop, x, plot_bottom, kDecadeLine, 1);
    const std::string label = escaped(power_of_ten(exponent));
    svg.text(x, kPlotTop - 8, "middle", label);
    svg.text(x, plot_bottom + 18, "middle", label);
    if (exponent == axis.high()) break;
    for (int multiple = 2; multiple <= 9; ++multiple) {
      const double minor = axis.x(power * multiple);
      svg.line(minor, kPlotTop, minor, plot_bottom, kMinorLine, 1);
    }
  }
  svg.text(kMedianRight, kPlotTop - 8, "end", "median",
           " font-weight=\"bold\"");
  svg.text(kRunsRight, kPlotTop - 8, "end", "runs", " font-weight=\"bold\"");
  svg.text((kPlotLeft + kPlotRight) / 2, plot_bottom + 40, "middle",
           "trigonometric operations per second (logarithmic scale)");

  for (const Row& row : rows) {
    const auto [slowest, fastest] =
        std::minmax_element(row.rates.begin(), row.rates.end());
    const double middle = row.top + row.height / 2;
    const std::string numbers =
        row.reference
            ? ": " + grouped(row.median) +
                  " operations per second, reference machine of 2003"
            : ": " + runs_text(row.rates.size()) + ", slowest " +
                  grouped(*slowest) + ", median " + grouped(row.median) +
                  ", fastest " + grouped(*fastest) + " operations per second";
    out << "<g><title>" << escaped(row.name + numbers) << "</title>\n";
    const char* ink = row.reference ? kFaintInk : kInk;
    const std::string style = std::string(" fill=\"") + ink + '"' +
                              (row.reference ? " font-style=\"italic\"" : "");
    // The name's lines, centred on the row.
    const double first_baseline =
        middle -
        (static_cast<double>(row.name_lines.size()) - 1) * kLineHeight / 2 +
        kFontSize * 0.35;
    out << "<text x=\"" << number(kNameRight) << "\" y=\""
        << number(first_baseline) << "\" text-anchor=\"end\"" << style << '>';
    for (std::size_t i = 0; i < row.name_lines.size(); ++i) {
      out << "<tspan x=\"" << number(kNameRight) << "\" y=\""
          << number(first_baseline + static_cast<double>(i) * kLineHeight)
          << "\">" << escaped(row.name_lines[i]) << "</tspan>";
    }
    out << "</text>\n";
    const double bar_end = axis.x(row.median.value());
    svg.rect(kPlotLeft, middle - kBarHeight / 2, bar_end - kPlotLeft,
             kBarHeight, row.reference ? kReferenceBar : kBar);
    if (!row.reference) {
      const double left = axis.x(static_cast<double>(*slowest));
      const double right = axis.x(static_cast<double>(*fastest));
      svg.line(left, middle, right, middle, kWhisker, 1.5);
      svg.line(left, middle - kCapHeight / 2, left, middle + kCapHeight / 2,
               kWhisker, 1.5);
      svg.line(right, middle - kCapHeight / 2, right, middle + kCapHeight / 2,
               kWhisker, 1.5);
      for (const std::uint64_t rate : row.rates)
        svg.dot(axis.x(static_cast<double>(rate)), middle);
    }
    const double baseline = middle + kFontSize * 0.35;
    svg.text(kMedianRight, baseline, "end", grouped(row.median), style);
    svg.text(kRunsRight, baseline, "end",
             row.reference ? "2003" : runs_text(row.rates.size()), style);
    out << "</g>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace trigbench::series
