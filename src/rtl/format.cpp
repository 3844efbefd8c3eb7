/*
 * Writes integers as decimal text and fills the %s and %d places of a pattern from its arguments
 * in order; unknown conversions and places without an argument are copied as they stand.
 */
#include <objecttext/rtl/format.h>

#include <charconv>

namespace rtl {

std::string IntToStr(std::int64_t value) {
  // The longest value, the least int64, takes 20 characters, so to_chars cannot fail.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

std::string detail::FormatArgs(std::string_view pattern, const FormatArg* args, std::size_t count) {
  std::string out;
  out.reserve(pattern.size() + 32);
  const FormatArg* next = args;
  const FormatArg* const end = args + count;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    char conversion = pattern[++i];
    if (conversion == '%') {
      out += '%';
      continue;
    }
    if ((conversion == 's' || conversion == 'd') && next != end) {
      // The argument's held type decides, not the letter: %d with a string inserts the string.
      if (auto* s = std::get_if<std::string_view>(&*next))
        out += *s;
      else
        out += IntToStr(std::get<std::int64_t>(*next));
      ++next;
      continue;
    }
    out += '%';
    out += conversion;
  }
  return out;
}

}  // namespace rtl
