// Comparisons that ignore the case of ASCII letters only, as names in object
// text and in the class registry are compared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

constexpr char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  // Names mostly come in the same case: equal characters need no lowering.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

inline std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Names that object text carries (classes, components, properties, the
// names of values) hold at most this many characters.
inline constexpr std::size_t kMaxNameLength = 255;

// An ASCII letter or "_" first, then ASCII letters, digits or "_".
constexpr bool IsValidIdent(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!(letter || (i > 0 && digit))) return false;
  }
  return true;
}

}  // namespace rtl
