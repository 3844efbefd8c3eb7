#include "objecttext/numberread.h"

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <string>

#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/lexer.h"

namespace objecttext::detail {

[[noreturn]] void FailFloat(std::string_view text) {
  throw rtl::EConvertError(rtl::Format(rtl::msg::InvalidFloat, {text}));
}

// The value of an integer token: decimal with an optional "-", or "$" and at
// most 16 hexadecimal digits as a two's-complement pattern.
std::int64_t IntegerValue(std::string_view text) {
  bool ok = false;
  std::int64_t value = 0;
  if (!text.empty() && text[0] == '$') {
    std::string_view digits = text.substr(1);
    std::uint64_t bits = 0;
    if (!digits.empty() && digits.size() <= 16) {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
      ok = ec == std::errc() && end == digits.data() + digits.size();
      value = static_cast<std::int64_t>(bits);
    }
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    ok = ec == std::errc() && end == text.data() + text.size();
  }
  if (!ok) throw rtl::EConvertError(rtl::Format(rtl::msg::InvalidInteger, {text}));
  return value;
}

namespace {

std::errc ToLongDouble(const std::string& number, long double& out) {
  return std::from_chars(number.data(), number.data() + number.size(), out).ec;
}

// The correctly rounded value of a number too small for the normal range.
long double UnderflowedValue(const std::string& number) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (!cLocale) throw std::bad_alloc();
  return strtold_l(number.c_str(), nullptr, cLocale);
}

// Powers of ten up to the largest one a long double holds exactly: 5^27 needs
// 63 bits, so 10^27 fits the 64-bit significand.
constexpr int kMaxExactPower = 27;
constexpr auto kExactPowers = [] {
  std::array<long double, kMaxExactPower + 1> powers{};
  long double p = 1;
  for (long double& v : powers) {
    v = p;
    p *= 10;
  }
  return powers;
}();

// The value of digits times 10 to exponent when the significant digits fit 64
// bits and the power of ten is exact: then one multiplication or division,
// rounded once to nearest, is the correctly rounded value, the same as the
// general conversion gives, at a fraction of its cost. Nothing otherwise.
std::optional<long double> ExactValue(std::string_view whole, std::string_view fraction,
                                      std::int64_t exponent) {
  std::uint64_t digits = 0;
  int significant = 0;
  auto take = [&](std::string_view part) {
    for (char c : part) {
      if (significant == 0 && c == '0') continue;
      if (++significant > 19) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  if (!take(whole) || !take(fraction)) return std::nullopt;
  std::int64_t k = exponent - static_cast<std::int64_t>(fraction.size());
  if (k < -kMaxExactPower || k > kMaxExactPower) return std::nullopt;
  auto value = static_cast<long double>(digits);
  return k >= 0 ? value * kExactPowers[static_cast<std::size_t>(k)]
                : value / kExactPowers[static_cast<std::size_t>(-k)];
}

// Exponents beyond this are over- or underflow whatever the digits say (a
// token holds fewer than kBlockSize digits), so larger ones are clamped.
constexpr std::int64_t kExponentCap = 1'000'000'000;

}  // namespace

// The value of a float token without its suffix: an optional sign, digits,
// optionally "." and digits (a digit or the point must be there), optionally
// an exponent letter, an optional sign and digits (none meaning 0). Parsed
// here and converted by from_chars, so that no locale takes part.
long double FloatValue(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && IsDigit(text[i])) ++i;
    return text.substr(start, i - start);
  };
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view whole = digits();
  std::string_view fraction;
  bool point = false;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    fraction = digits();
  }
  if (whole.empty() && fraction.empty() && !point) FailFloat(text);
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    for (char c : digits()) exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) FailFloat(text);

  if (std::optional<long double> exact = ExactValue(whole, fraction, exponent))
    return negative ? -*exact : *exact;

  // from_chars takes neither a leading "+" nor an empty part, so the number is
  // rebuilt in the one form it surely takes.
  std::string mantissa;
  mantissa.reserve(whole.size() + fraction.size() + 4);
  if (negative) mantissa += '-';
  mantissa += whole.empty() ? std::string_view("0") : whole;
  mantissa += '.';
  mantissa += fraction.empty() ? std::string_view("0") : fraction;
  auto convert = [&mantissa](std::int64_t e, long double& out) {
    return ToLongDouble(mantissa + 'e' + std::to_string(e), out);
  };

  long double value = 0;
  std::errc ec = convert(exponent, value);
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) FailFloat(text);

  // from_chars reports overflow and underflow alike and leaves the value
  // alone. The position of the first significant digit tells them apart.
  std::int64_t magnitude = exponent;  // value = 0.d1d2... times 10 to this
  if (std::size_t k = whole.find_first_not_of('0'); k != std::string_view::npos)
    magnitude += static_cast<std::int64_t>(whole.size() - k);
  else if (std::size_t j = fraction.find_first_not_of('0'); j != std::string_view::npos)
    magnitude -= static_cast<std::int64_t>(j);
  if (magnitude > 0) FailFloat(text);

  // Underflow: the nearest representable value, zero or subnormal. from_chars
  // discards it, so the C library converts it, under the "C" locale passed
  // explicitly; the user's locale still takes no part.
  return UnderflowedValue(mantissa + 'e' + std::to_string(exponent));
}

// Rounds to a whole number, halves to even, without consulting the
// floating-point environment.
long double RoundHalfEven(long double v) {
  long double a = std::fabs(v);
  long double r = std::floor(a);
  long double rest = a - r;  // exact for a >= 0
  if (rest > 0.5L || (rest == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  return std::signbit(v) ? -r : r;
}

}  // namespace objecttext::detail
