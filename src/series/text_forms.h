// trigbench-series: text from tables (names, facts, any bytes) made safe for
// the forms it is printed in: SVG, Markdown and JSON.
#pragma once

#include <string>
#include <string_view>

namespace trigbench::series {

// `text` with every byte that is not part of valid UTF-8 replaced by
// U+FFFD, and, with `controls_too`, every control character as well (XML
// 1.0 allows none, and a line break would break a line of the chart).
std::string valid_utf8(std::string_view text, bool controls_too);

// `text` as Markdown that renders as that very text, in a table's cell or
// a paragraph: <, > and & as character references, the ASCII punctuation
// that can start markup (emphasis, code, links and images, strikethrough,
// math, emoji, mentions, issue links, a cell's end) escaped by a
// backslash, and line breaks as spaces.
std::string markdown_text(std::string_view text);

// `text` as a JSON string, quoted: valid UTF-8 (bad bytes as U+FFFD),
// quotes, backslashes and control characters escaped.
std::string json_string(std::string_view text);

}  // namespace trigbench::series
