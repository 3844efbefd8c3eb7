// Minimal "%s" / "%d" formatting for the message texts; no locale, no printf.
// The number of placeholders of a pattern is checked against the arguments
// at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <objecttext/export.h>

namespace rtl {

using FormatArg = std::variant<std::string_view, std::int64_t>;

namespace detail {

// The "%s" and "%d" of pattern; "%%" is a "%" and any other "%" stands for itself.
constexpr std::size_t CountPlaceholders(std::string_view pattern) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    char conversion = pattern[++i];
    if (conversion == 's' || conversion == 'd') ++count;
  }
  return count;
}

// Not constexpr: reaching it at compile time is the error, and its name the message.
void PlaceholderCountDiffersFromArgumentCount();

OBJECTTEXT_API std::string FormatArgs(std::string_view pattern, const FormatArg* args,
                                      std::size_t count);

}  // namespace detail

// A pattern known at compile time with exactly N placeholders. Made from a
// message of the table (rtl/messages.h) or a literal where Format is called.
template <std::size_t N>
class TFormatString {
 public:
  template <class S>
  requires std::is_convertible_v<const S&, std::string_view>
  consteval TFormatString(const S& pattern) : pattern_(pattern) {
    if (detail::CountPlaceholders(pattern_) != N)
      detail::PlaceholderCountDiffersFromArgumentCount();
  }

  constexpr std::string_view Pattern() const noexcept { return pattern_; }

 private:
  std::string_view pattern_;
};

// Replaces each "%s" or "%d" of pattern, left to right, by the next argument
// (strings unchanged, integers in decimal). "%%" gives "%". For patterns
// known only at run time: nothing checks them against the arguments, and
// placeholders beyond the arguments stay as they are.
inline std::string FormatRuntime(std::string_view pattern, std::initializer_list<FormatArg> args) {
  return detail::FormatArgs(pattern, args.begin(), args.size());
}

// The same for a pattern checked at compile time: Format(msg::ParseError,
// {text, std::int64_t{line}}) compiles only with two arguments.
template <std::size_t N>
std::string Format(std::type_identity_t<TFormatString<N>> pattern, const FormatArg (&args)[N]) {
  return detail::FormatArgs(pattern.Pattern(), args, N);
}

// Decimal digits of value, "-" in front when negative.
OBJECTTEXT_API std::string IntToStr(std::int64_t value);

}  // namespace rtl
