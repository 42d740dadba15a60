// trigbench-series keeps every path as UTF-8 text, as its arguments come
// (utf8_arguments()); these make such text a path and back. On Windows the
// path is wide, so files open through the wide-character calls and a name
// beyond the ANSI code page (Greek letters, say) is found.
#pragma once

#include <filesystem>
#include <string>

namespace trigbench::series {

inline std::filesystem::path utf8_path(const std::string& text) {
#if defined(__cpp_lib_char8_t)
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::u8path(text);
#endif
}

inline std::string utf8_text(const std::filesystem::path& path) {
#if defined(__cpp_lib_char8_t)
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.u8string();
#endif
}

}  // namespace trigbench::series
