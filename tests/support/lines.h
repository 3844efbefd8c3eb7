// Object text written in tests line by line: each line gets the CR LF that
// the writer ends its lines with.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace testsupport
