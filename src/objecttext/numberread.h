// The values of number tokens in object text: integers, and floats converted
// without any locale taking part, then narrowed to the type a suffix asks for.
// Internal to the parser; the written form is numberform's.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace objecttext::detail {

// Throws the conversion error for a float token that has no value.
[[noreturn]] void FailFloat(std::string_view text);

// The value of an integer token: decimal with an optional "-", or "$" and at
// most 16 hexadecimal digits as a two's-complement pattern.
std::int64_t IntegerValue(std::string_view text);

// The value of a float token without its suffix: an optional sign, digits,
// optionally "." and digits (a digit or the point must be there), optionally
// an exponent letter, an optional sign and digits (none meaning 0). Parsed
// here and converted by from_chars, so that no locale takes part.
long double FloatValue(std::string_view text);

// Rounds to a whole number, halves to even, without consulting the
// floating-point environment.
long double RoundHalfEven(long double v);

// v rounded to T, or nothing when that rounding gives infinity.
template <class T>
std::optional<T> Narrow(long double v) {
  using limits = std::numeric_limits<T>;
  const long double halfway = static_cast<long double>(limits::max()) +
                              std::ldexp(1.0L, limits::max_exponent - limits::digits - 1);
  if (std::fabs(v) >= halfway) return std::nullopt;
  return static_cast<T>(v);
}

}  // namespace objecttext::detail
