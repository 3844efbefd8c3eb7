#include "objecttext/numberread.h"

#include <algorithm>
#include <charconv>

#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/extendedmath.h"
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

// Exponents beyond this are over- or underflow whatever the digits say (a
// token holds fewer than kBlockSize digits), so larger ones are clamped.
constexpr std::int64_t kExponentCap = 1'000'000'000;

}  // namespace

// The value of a float token without its suffix: an optional sign, digits,
// optionally "." and digits (a digit or the point must be there), optionally
// an exponent letter, an optional sign and digits (none meaning 0). Parsed
// and converted here, exactly, so that no locale takes part.
TExtended FloatValue(std::string_view text) {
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

  TExtended value;
  if (!ExtendedFromDecimal(negative, whole, fraction, exponent, value)) FailFloat(text);
  return value;
}

}  // namespace objecttext::detail
