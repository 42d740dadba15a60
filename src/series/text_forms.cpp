// trigbench-series: text made safe for SVG, Markdown and JSON.
#include "text_forms.h"

#include <cstdint>
#include <cstdio>

namespace trigbench::series {
namespace {

// The length of the valid UTF-8 character at `text`'s start, and its code
// point; 0 where it starts with a byte that is not one.
std::size_t character_at(std::string_view text, std::uint32_t& code) {
  const auto byte = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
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
  // A lead byte outside these ranges (a continuation byte, 0xC0, 0xC1 or above 0xF4), or a
  // sequence cut off by the text's end, gives 0.
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    // Each following byte must be a continuation, 10xxxxxx, adding six bits: C3 A9 gives 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and beyond U+10FFFF.
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80, for one, decodes to 0, below the 0x800 that three bytes need, so it is refused.
  if (code < least[length] || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// The C0 and C1 controls, DEL, and the noncharacters U+FFFE and U+FFFF.
bool is_control(std::uint32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) ||
         code == 0xFFFE || code == 0xFFFF;
}

}  // namespace

std::string valid_utf8(std::string_view text, bool controls_too) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string clean;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = character_at(text.substr(i), code);
    // A byte that starts no valid character is replaced on its own, and the scan moves one byte
    // on, so E2 82 then 'a' gives two replacement characters and then 'a'.
    if (length > 0 && !(controls_too && is_control(code))) {
      clean.append(text.substr(i, length));
      i += length;
    } else {
      clean += kReplacement;
      ++i;
    }
  }
  return clean;
}

std::string markdown_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      // Line breaks become spaces, so the text stays on one line.
      case '\r':
      case '\n':
        out += ' ';
        break;
      case '\\':
      case '`':
      case '*':
      case '_':
      case '[':
      case ']':
      case '!':
      case '~':
      case '|':
      case '$':
      case ':':
      case '@':
      case '#':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string json_string(std::string_view text) {
  const std::string valid = valid_utf8(text, false);
  std::string out = "\"";
  for (const char c : valid) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace trigbench::series
