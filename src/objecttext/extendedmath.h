// Exact conversions of the extended float that the number reading and the
// number form build on.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <objecttext/export.h>
#include <objecttext/extended.h>

#include "objecttext/wideint.h"

namespace objecttext {

// The nearest extended value (halves to even, subnormals and zero below the
// normal range) of the decimal number whole.fraction * 10^exponent, whole and
// fraction being digits only, either or both empty. False when the nearest
// value would be beyond the largest finite one.
OBJECTTEXT_API bool ExtendedFromDecimal(bool negative, std::string_view whole,
                                        std::string_view fraction, std::int64_t exponent,
                                        TExtended& out);

// v rounded to a whole number, halves to even, as a count; false when that is
// outside the signed 64-bit range (or v is not finite).
OBJECTTEXT_API bool ExtendedToCount(const TExtended& v, std::int64_t& count);

namespace detail {

// A finite non-zero magnitude as m * 2^q with the top bit of m set.
void Normalize(const TExtended& v, std::uint64_t& m, int& q);

// The short paths, inline for the reading of numbers: with the lexer's
// digits, a float becomes its extended value and that its double in a few
// integer steps.

// 10^k for 0 <= k <= 19, all that 64 bits hold.
constexpr auto kPow10 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

constexpr auto kPow5 = [] {
  std::array<std::uint64_t, 28> p{};  // 5^27 is the largest below 2^63
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();
constexpr int kMaxFastPower = 27;

// The same powers shifted to have their top bit set, and their reciprocals,
// so that the fast path divides by a product.
struct TScaledPower {
  std::uint64_t Divisor;
  std::uint64_t Reciprocal;
  int Shift;
};
constexpr auto kScaledPow5 = [] {
  std::array<TScaledPower, kMaxFastPower + 1> p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i].Shift = std::countl_zero(kPow5[i]);
    p[i].Divisor = kPow5[i] << p[i].Shift;
    p[i].Reciprocal = Reciprocal(p[i].Divisor);
  }
  return p;
}();

// digits * 10^k for any 64-bit digits and |k| <= 27: 5^|k| fits 63 bits, so
// one product or one quotient in 128 bits decides the rounding exactly.
// Always inline: left to the compiler, ObjectText_Parse takes 0.5 % more
// instructions (ObjectText_Read 0.1 % fewer).
[[gnu::always_inline]] inline TExtended FastValue(bool negative, std::uint64_t digits, int k) {
  if (digits == 0) return {0, 0, negative};
  int lsb = 0;
  std::uint64_t q = 0;
  if (k >= 0) {
    // The product's top 64 bits, rounded on the rest.
    const TUint128 p = Multiply(digits, kPow5[static_cast<std::size_t>(k)]);
    if (p.High == 0) {
      const int shift = std::countl_zero(p.Low);
      return {p.Low << shift, static_cast<std::uint16_t>(k - shift + 16446), negative};
    }
    const int shift = std::countl_zero(p.High);
    const TUint128 top = ShiftLeft(p, shift);
    q = top.High;
    lsb = k + 64 - shift;
    // Up from above the half, and from the half itself to even; a carry out
    // of the top makes 2^64. Computed, not branched on: either is as likely.
    const auto up = static_cast<std::uint64_t>(top.Low > TExtended::kLeadingBit ||
                                               (top.Low == TExtended::kLeadingBit && (q & 1) != 0));
    q += up;
    // 1 up, -1 down, 0 exact.
    const auto rounding = static_cast<std::int8_t>((top.Low != 0) * (2 * static_cast<int>(up) - 1));
    if (q == 0) {
      q = TExtended::kLeadingBit;
      ++lsb;
    }
    return {q, static_cast<std::uint16_t>(lsb + 16446), negative, rounding};
  }
  // digits / 5^-k * 2^k. With both digits and divisor shifted to have their
  // top bit set, digits * 2^63 or 2^64 over the divisor is a quotient of
  // exactly 64 bits; the remainder against half the divisor rounds it (5^-k
  // is odd: no ties).
  const TScaledPower& divisor = kScaledPow5[static_cast<std::size_t>(-k)];
  const int shift = std::countl_zero(digits);
  const std::uint64_t top = digits << shift;
  // 1 when the digits are at least the divisor; computed, not branched on,
  // since either is as likely.
  const auto larger = static_cast<std::uint64_t>(top >= divisor.Divisor);
  std::uint64_t rest = 0;
  q = DivideByReciprocal(top >> larger, (top << 63) & (0 - larger), divisor.Divisor,
                         divisor.Reciprocal, rest);
  lsb = k - shift + divisor.Shift - 64 + static_cast<int>(larger);
  const auto up = static_cast<std::uint64_t>(rest > divisor.Divisor - rest);
  q += up;
  const auto rounding = static_cast<std::int8_t>((rest != 0) * (2 * static_cast<int>(up) - 1));
  if (q == 0) {
    q = TExtended::kLeadingBit;
    ++lsb;
  }
  return {q, static_cast<std::uint16_t>(lsb + 16446), negative, rounding};
}

// The double of a rounded 53-bit significand m (up to 2^53, a carry out of
// the top bit) and a biased exponent of the normal range; an exponent past
// it, after the carry, is an infinity.
inline double NormalDouble(bool negative, std::uint64_t m, std::uint64_t biased) {
  if (m == std::uint64_t{1} << 53) {
    m >>= 1;
    ++biased;
  }
  std::uint64_t bits = std::uint64_t{negative} << 63;
  if (biased >= 0x7FF)
    bits |= std::uint64_t{0x7FF} << 52;
  else
    bits |= (biased << 52) | (m & ((std::uint64_t{1} << 52) - 1));
  double out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

// The nearest double of v when v lies within the normal doubles: then 11
// bits go, rounded here without the general path's steps. False otherwise.
inline bool NearestNormalDouble(const TExtended& v, double& out) {
  if (v.Exponent >= 16383 - 1022 && v.Exponent <= 16383 + 1023) {
    std::uint64_t m = v.Significand >> 11;
    // The half bit, and anything below it or an odd m: computed, not branched on.
    m += (v.Significand >> 10) & 1 &
         static_cast<std::uint64_t>((v.Significand & 0x3FF) != 0 || (m & 1) != 0);
    out = NormalDouble(v.Negative, m, v.Exponent - (16383 - 1023));
    return true;
  }
  return false;
}

}  // namespace detail

// The nearest extended value of digits * 10^k, for |k| <= 27 (any digits):
// the short path of ExtendedFromDecimal, for callers that have the digits.
inline TExtended ExtendedFromDigits(bool negative, std::uint64_t digits, int k) {
  return detail::FastValue(negative, digits, k);
}

}  // namespace objecttext
