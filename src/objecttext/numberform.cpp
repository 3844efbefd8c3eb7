// Numbers to text: the 15-digit form, the shortest exact digits and their
// layout. One file, past the others' length, because the three forms share
// one decimal type and its digit writers, each proved against the others.
#include "objecttext/numberform.h"

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "objecttext/extendedmath.h"
#include "objecttext/wideint.h"

namespace objecttext {

namespace detail {
namespace {  // private to this file

constexpr int kDigits = 15;
constexpr std::uint64_t kPow10_15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_18 = 1'000'000'000'000'000'000ULL;

// A rounded number: Digits holds its 15 decimal digits as characters, the
// value being 0.<digits> times 10^Exponent, and Count of them are written
// (the rest are trailing zeros). The digits are followed by characters
// that are never written, so that the layout can copy whole 16-byte
// blocks instead of runs of a counted length.
struct Decimal {
  char Text[32];  // a leading '0', the 15 digits, then filler
  int Count = 0;
  int Exponent = 0;
  const char* Digits() const { return Text + 1; }
};

// "00" to "99": two digits per division instead of one.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The 8 decimal digits of v < 10^8 at out, most significant first.
[[gnu::always_inline]] inline void WriteEightDigits(char* out, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    // All 8 digits at once in one 64-bit word, its lowest byte the first
    // digit: v splits into two 4-digit lanes of 32 bits, each lane into two
    // 2-digit lanes of 16 bits, each of those into two 1-digit bytes. A
    // lane's quotient comes from a product and a shift: x * 10486 >> 20 is
    // x / 100 for x < 10^4 (10486 / 2^20 exceeds 1/100 by less than
    // 1/(100 * 10^4)), x * 103 >> 10 is x / 10 for x < 100 (103 / 2^10
    // exceeds 1/10 by less than 1/(10 * 100)). No lane's product reaches the
    // lane above it, and the masks drop what a shift brings down from there.
    const std::uint64_t fours = (v / 10000) | (std::uint64_t{v % 10000} << 32);
    const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000'007F'0000'007FULL;
    const std::uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
    const std::uint64_t tens = ((twos * 103) >> 10) & 0x000F'000F'000F'000FULL;
    const std::uint64_t ones = tens | ((twos - tens * 10) << 8);
    const std::uint64_t text = ones + 0x3030'3030'3030'3030ULL;  // '0' in every byte
    std::memcpy(out, &text, sizeof text);
  } else {
    for (int i = 6; i >= 0; i -= 2) {
      std::memcpy(out + i, &kDigitPairs[2 * (v % 100)], 2);
      v /= 100;
    }
  }
}

// Fills d from a 15-digit significand (10^14 <= s < 10^15): a 7-digit and
// an 8-digit half, each written as 8 digits, so the first is a leading zero.
void SetSignificand(Decimal& d, std::uint64_t s, int exponent) {
  WriteEightDigits(d.Text, static_cast<std::uint32_t>(s / 100'000'000));
  WriteEightDigits(d.Text + 8, static_cast<std::uint32_t>(s % 100'000'000));
  std::memset(d.Text + 16, '0', 16);
  int count = kDigits;
  while (d.Digits()[count - 1] == '0') --count;  // the first digit is not 0
  d.Count = count;
  d.Exponent = exponent;
}

// Rounds a 16-digit truncation t (10^15 <= t < 10^16 of the value
// t * 10^(exponent - 16)) to 15 digits. Only the 16th digit matters: a value
// whose 16th digit is 5 or more lies at or above the half way point, and
// halves go away from zero.
void RoundSixteen(Decimal& d, std::uint64_t t, int exponent) {
  std::uint64_t s = t / 10;
  if (t % 10 >= 5) ++s;
  if (s == kPow10_15) {
    s /= 10;
    ++exponent;
  }
  SetSignificand(d, s, exponent);
}

constexpr std::uint32_t kPow5_13 = 1220703125;  // largest power of 5 in 32 bits

// floor(m * 2^q / 10^s), exactly: every step is a multiplication or a floor
// division by a positive integer, and floors of successive divisions compose.
BigUnsigned ScaledFloor(std::uint64_t m, int q, int s) {
  BigUnsigned n(m);
  if (s < 0) {
    int fives = -s;
    for (; fives >= 13; fives -= 13) n.MultiplySmall(kPow5_13);
    std::uint32_t f = 1;
    for (; fives > 0; --fives) f *= 5;
    n.MultiplySmall(f);
  }
  const int twos = q - s;  // 10^-s = 2^-s * 5^-s
  if (twos >= 0)
    n.ShiftLeft(twos);
  else
    n.ShiftRight(-twos);
  if (s > 0) {
    int fives = s;
    for (; fives >= 13; fives -= 13) n.DivideSmall(kPow5_13);
    std::uint32_t f = 1;
    for (; fives > 0; --fives) f *= 5;
    n.DivideSmall(f);
  }
  return n;
}

// Exact rounding of any finite non-zero magnitude m * 2^q, 2^63 <= m < 2^64.
void RoundExact(Decimal& d, std::uint64_t m, int q) {
  const int binaryExponent = q + 64;
  // magnitude lies in [2^(e-1), 2^e); floor((e-1) * log10 2) + 1 is its
  // decimal exponent or one less. 661971961083 / 2^41 is log10 2 to well
  // within what this range of exponents needs.
  const std::int64_t lower = static_cast<std::int64_t>(binaryExponent - 1) * 661971961083LL;
  const int estimate = static_cast<int>(lower >> 41) + 1;  // >> floors negatives too
  // Ask for 16 to 18 digits, then cut down to exactly 16.
  int s = estimate - 17;
  for (;;) {
    BigUnsigned n = ScaledFloor(m, q, s);
    if (!n.FitsUint64() || n.ToUint64() >= kPow10_18) {
      s += 2;
      continue;
    }
    std::uint64_t t = n.ToUint64();
    if (t < kPow10_16) {
      s -= 2;
      continue;
    }
    while (t >= kPow10_16) {
      t /= 10;  // floor(floor(x / 10^s) / 10) = floor(x / 10^(s+1))
      ++s;
    }
    RoundSixteen(d, t, s + 16);
    return;
  }
}

// Reads "d.ddd...e[+-]xx" as written by std::to_chars in scientific form.
// Returns the digit count; digits go to out, the decimal exponent (0.ddd
// form) to exponent.
int ParseScientific(const char* first, const char* last, char* out, int& exponent) {
  int count = 0;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p)
    if (*p != '.') out[count++] = *p;
  int e = 0;
  ++p;  // 'e'
  bool negative = *p == '-';
  ++p;  // sign
  for (; p != last; ++p) e = e * 10 + (*p - '0');
  exponent = (negative ? -e : e) + 1;
  return count;
}

// floor(p / 2^r + 1/2) for 1 <= r <= 127 and a result below 2^64: adding
// half of 2^r before the shift rounds halves up, away from zero.
std::uint64_t ShiftRounded(TUint128 p, int r) {
  if (r <= 64) {
    const std::uint64_t half = std::uint64_t{1} << (r - 1);
    p.Low += half;
    p.High += p.Low < half ? 1 : 0;  // the carry
    return r == 64 ? p.High : (p.High << (64 - r)) | (p.Low >> r);
  }
  p.High += std::uint64_t{1} << (r - 65);  // the half lies in the high word
  return p.High >> (r - 64);
}

// Exact rounding of a double of at least 1e-5 and below 1e15 with one
// product. Such a double x is m * 2^-r with m < 2^53 and 3 <= r <= 69. For
// the decimal exponent E of x (10^(E-1) <= x < 10^E), its 15 digits are
// floor(x * 10^k + 1/2) with k = 15 - E <= 20: m * 10^k is an integer below
// 2^120, exact in 128 bits, and x * 10^k is that over 2^r. False outside
// that range.
bool RoundDoubleInRange(Decimal& d, double magnitude) {
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int r = 1075 - biased;  // magnitude = m * 2^-r
  // magnitude lies in [2^b, 2^(b+1)); its decimal exponent E is e or e + 1.
  const std::int64_t b = biased - 1023;
  int e = static_cast<int>((b * 661971961083LL) >> 41) + 1;
  // m * 10^k; 10^20 is beyond 64 bits, m * 10 is not.
  auto scale = [m](int k) {
    return k < 20 ? Multiply(m, kPow10[static_cast<std::size_t>(k)]) : Multiply(m * 10, kPow10[19]);
  };
  std::uint64_t n = ShiftRounded(scale(kDigits - e), r);
  // With e = E the rounded n lies in [10^14, 10^15], with e = E - 1 in
  // [10^15, 10^16]. Above 10^15, e was one short: round again. At exactly
  // 10^15 both cases mean the same 15-digit value: x rounds to 10^e, which
  // is 0.1 times 10^(e+1).
  if (n > kPow10_15) {
    ++e;
    n = ShiftRounded(scale(kDigits - e), r);
  }
  if (n == kPow10_15) {
    n /= 10;
    ++e;
  }
  SetSignificand(d, n, e);
  return true;
}

// The fast path for a value that is exactly a double, or false when only the
// exact path can decide. 17 correctly rounded digits decide the 15-digit
// rounding unless digits 16 and 17 read "50": then the exact value may lie
// either side of half. A double whose shortest digits number 15 or fewer
// needs no separate call: it lies within a ninth of a 15-digit step of them
// (a double step is below 0.23 of it), so digits 16 and 17 read 00 to 12 or
// 88 to 99 and the rounding below gives those digits back.
bool RoundDouble(Decimal& d, double magnitude) {
  char buf[64];
  char digits[32];
  int exponent = 0;
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 16);
  int count = ParseScientific(buf, r.ptr, digits, exponent);
  if (count != 17 || (digits[15] == '5' && digits[16] == '0')) return false;
  std::uint64_t t = 0;
  for (int i = 0; i < 16; ++i) t = t * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  RoundSixteen(d, t, exponent);
  return true;
}

char* WriteExponent(char* out, int e) {
  return std::to_chars(out, out + 8, e).ptr;  // at most "-4951" or so
}

}  // namespace
}  // namespace detail

namespace detail {
namespace {

// The exact path: any finite non-zero magnitude through big integers.
void RoundExtended(Decimal& d, const TExtended& magnitude) {
  std::uint64_t m = 0;
  int q = 0;
  Normalize(magnitude, m, q);
  RoundExact(d, m, q);
}

// Fills d with the shortest digits that read back as the finite non-zero
// magnitude: std::to_chars gives them, in its scientific form.
template <class Float>
void SetShortest(Decimal& d, Float magnitude) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::memset(d.Text, '0', sizeof d.Text);
  d.Count = ParseScientific(buf, r.ptr, d.Text + 1, d.Exponent);
}

// The shortest digits' scale for each binary exponent of their range, the
// doubles of 2^-17 to 2^50 (from below 1e-5 to above 1e15). A double x of
// the biased exponent b is m * 2^-r with r = 1075 - b, or with its
// significand at the top of a word (2^63 <= m' < 2^64) m' * 2^-(r+11). For a
// decimal exponent e one short of x's at most (10^(e-1) <= x < 10^(e+1)) and
// k = 17 - e, x * 10^k in 64.64 fixed point is m' * Scale with
// Scale = 10^k * 2^(53-r) = 5^k * 2^(k+53-r), an integer (k + 53 > r here)
// below 2^61 (x * 10^k < 10^18), exact. Exponent is e for x = 2^(b-1023):
// x's own exponent is e or e + 1, the scale of e + 1 being Scale / 10.
struct TBinade {
  std::uint64_t Scale;
  int Exponent;
};
constexpr int kFirstBinade = 1006;  // 2^-17
constexpr auto kBinades = [] {
  std::array<TBinade, 1073 - kFirstBinade> binades{};
  for (int biased = kFirstBinade; biased < 1073; ++biased) {
    // 661971961083 / 2^41 is log10 2 to well within what these exponents need.
    const int e = static_cast<int>(((biased - 1023) * 661971961083LL) >> 41) + 1;
    const int k = 17 - e;
    const int shift = k + 53 - (1075 - biased);
    std::uint64_t five = 1;
    for (int i = 0; i < k; ++i) five *= 5;
    binades[static_cast<std::size_t>(biased - kFirstBinade)] = {five << shift, e};
  }
  return binades;
}();
// Each scale whole in its word, below 2^61, and divisible by 10 for the
// exponent one up.
static_assert([] {
  for (std::size_t i = 0; i < kBinades.size(); ++i) {
    const int r = 1075 - kFirstBinade - static_cast<int>(i);
    const int k = 17 - kBinades[i].Exponent;
    std::uint64_t five = 1;
    for (int j = 0; j < k; ++j) five *= 5;
    const int shift = k + 53 - r;
    if (shift < 1 || shift > 60 || five >> (61 - shift) != 0 || kBinades[i].Scale >> shift != five)
      return false;
  }
  return true;
}());

// The shortest digits of a double of 2^-17 to 2^50 that is no power of two,
// without std::to_chars (which with the parse of its text took about half of
// a plain write's time): false outside that range. With k = 17 - E for its
// decimal exponent E, x * 10^k has 17 digits before its point; its one
// product with the binade's scale gives them (the high word) and the
// fraction (the low word) exactly. A decimal c (in units of its 17th digit)
// reads back as x when it lies within half an ulp of it, 10^k / 2^(r+1),
// which in the same fixed point is Scale * 2^10: for the integers from zlo
// to zhi. No c lies on a bound, so whether m is even, which decides a tie,
// never matters: in this range k <= r, and c * 2^(r+1-k) = (2m -+ 1) * 5^k
// would make an even number odd. The half-ulp is below 11.2 units, so the
// bounds hold at most one multiple of 100 and at most three of 10; off the
// powers of two they lie the same distance either side of x, so the nearest
// decimal of a length reads back when any of its length does. The digits
// are the nearest decimal, ties to even, of the smallest length that has one
// within the bounds: what std::to_chars gives (shortest, then nearest, then
// even), as a test checks on a million doubles.
bool ShortestInRange(Decimal& d, double magnitude) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  // One comparison for the range: it also sends zeros, subnormals,
  // infinities and NaNs away.
  const auto binade = static_cast<std::size_t>((bits >> 52) - kFirstBinade);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (binade >= kBinades.size() || fraction == 0) return false;  // a power of two: its
  // lower half-ulp is half the upper
  const std::uint64_t m = (bits << 11) | (std::uint64_t{1} << 63);
  std::uint64_t scale = kBinades[binade].Scale;
  int e = kBinades[binade].Exponent;
  TUint128 scaled = Multiply(m, scale);
  if (scaled.High >= kPow10[17]) {
    ++e;
    scale /= 10;
    scaled = Multiply(m, scale);
  }
  const std::uint64_t t = scaled.High;  // the integer part, below 10^17
  const std::uint64_t part = scaled.Low;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const bool exact = part == 0;  // x * 10^k is t
  // The bounds: x * 10^k -+ the half-ulp, whose integer part is below 12.
  const std::uint64_t halfHigh = scale >> 54;
  const std::uint64_t halfLow = scale << 10;
  const std::uint64_t zhi = t + halfHigh + static_cast<std::uint64_t>(part + halfLow < part);
  const std::uint64_t zlo = t - halfHigh - static_cast<std::uint64_t>(part < halfLow) + 1;
  // Bitwise rather than short-circuit operators here: the branches they
  // would take go either way by turns.
  // 17 digits: t, or t + 1 past the half or at it for an odd t.
  const std::uint64_t best17 = t + ((part > kHalf) | ((part == kHalf) & ((t & 1) != 0)));
  if ((best17 < zlo) | (best17 > zhi)) return false;  // never so; to_chars decides
  // 16 digits: the nearest multiple of 10, halves to an even tenth.
  const std::uint64_t tenth = t / 10;
  const std::uint64_t last = t - tenth * 10;
  const std::uint64_t best16 =
      (tenth + ((last > 5) | ((last == 5) & (!exact | ((tenth & 1) != 0))))) * 10;
  const bool has16 = (best16 >= zlo) & (best16 <= zhi);
  // 15 digits and fewer: the one multiple of the power of ten, if any.
  std::uint64_t best15 = zhi / 100 * 100;
  const bool has15 = best15 >= zlo;
  auto pick = [](bool which, std::uint64_t a, std::uint64_t c) {  // which ? a : c, by masks
    const std::uint64_t mask = std::uint64_t{0} - static_cast<std::uint64_t>(which);
    return (a & mask) | (c & ~mask);
  };
  std::uint64_t best = pick(has15, best15, pick(has16, best16, best17));
  int count = 17 - static_cast<int>(has16) - static_cast<int>(has15);
  if (has15) {
    for (std::size_t j = 3; count > 1; ++j) {
      const std::uint64_t shorter = zhi / kPow10[j] * kPow10[j];
      if (shorter < zlo) break;
      best = shorter;
      --count;
    }
  }
  if (best >= kPow10[17]) {
    best /= 10;
    ++e;
    count = 1;
  }
  d.Text[0] = '0';
  d.Text[1] = static_cast<char>('0' + best / kPow10[16]);
  const std::uint64_t low16 = best % kPow10[16];
  WriteEightDigits(d.Text + 2, static_cast<std::uint32_t>(low16 / 100'000'000));
  WriteEightDigits(d.Text + 10, static_cast<std::uint32_t>(low16 % 100'000'000));
  std::memset(d.Text + 18, '0', sizeof d.Text - 18);
  d.Count = count;
  d.Exponent = e;
  return true;
}

// The 15 digits of the few doubles within 4E292 of the largest one round up
// to 1.79769313486232E308, which lies beyond every double and so would not
// read back: those take their shortest digits (17) instead.
void KeepWithinDoubles(Decimal& d, double magnitude) {
  if (d.Exponent == 309 && std::memcmp(d.Digits(), "179769313486232", kDigits) == 0)
    SetShortest(d, magnitude);
}

// A finite non-zero magnitude that is exactly a double: the paths that know
// doubles first.
void RoundDoubleMagnitude(Decimal& d, double magnitude) {
  if (RoundDoubleInRange(d, magnitude)) return;
  if (!RoundDouble(d, magnitude)) RoundExtended(d, TExtended::FromDouble(magnitude));
  KeepWithinDoubles(d, magnitude);
}

// Lays out a rounded number at out and returns the end. The digits are
// copied as whole 16-byte blocks (what lies past the last written digit is
// overwritten by the next part or left past the end): each copy stays
// within the kMaxNumberLength characters at the start of out, as the
// widest, a sign, 15 digits, a point and 16 more (17 digits at the exponent
// 15 of the shortest form), ends at 33.
char* WriteDecimal(char* out, bool negative, const Decimal& d) {
  static_assert(1 + 15 + 1 + 16 <= kMaxNumberLength && 1 + 15 + 16 <= sizeof d.Text);
  if (negative) *out++ = '-';
  const int e = d.Exponent;
  const int count = d.Count;
  const char* digits = d.Digits();
  if (e > 0 && e <= 15) {
    std::memcpy(out, digits, 16);
    if (count <= e) return out + e;  // the digits past Count are the zeros that fill up to E
    out[e] = '.';
    std::memcpy(out + e + 1, digits + e, 16);
    return out + count + 1;
  }
  if (e <= 0 && e >= -3) {
    std::memcpy(out, "0.000", 5);
    out += 2 - e;
    std::memcpy(out, digits, 16);
    out[16] = digits[16];  // the shortest form's 17th digit
    return out + count;
  }
  out[0] = digits[0];
  out[1] = '.';
  std::memcpy(out + 2, digits + 1, 16);
  out += count > 1 ? count + 1 : 1;
  *out++ = 'E';
  return WriteExponent(out, e - 1);
}

// The special values at out, returning the end; null for the others.
char* WriteSpecial(char* out, bool negative, bool nan, bool infinity, bool zero) {
  const char* text = nullptr;
  if (nan)
    text = negative ? "-NAN" : "NAN";
  else if (infinity)
    text = negative ? "-INF" : "INF";
  else if (zero)
    text = "0";
  else
    return nullptr;
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

}  // namespace
}  // namespace detail

char* WriteNumber(char* out, const TExtended& value) {
  if (char* end = detail::WriteSpecial(out, value.Negative, value.IsNaN(), value.IsInfinity(),
                                       value.IsZero()))
    return end;
  TExtended magnitude = value;
  magnitude.Negative = false;
  const double asDouble = magnitude.ToDouble();
  detail::Decimal d;
  if (std::isfinite(asDouble) && TExtended::FromDouble(asDouble) == magnitude)
    detail::RoundDoubleMagnitude(d, asDouble);
  else
    detail::RoundExtended(d, magnitude);
  return detail::WriteDecimal(out, value.Negative, d);
}

char* WriteNumber(char* out, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  detail::Decimal d;
  // The common range first: it holds no zero, infinity or NaN.
  if (detail::RoundDoubleInRange(d, magnitude)) return detail::WriteDecimal(out, negative, d);
  if (char* end =
          detail::WriteSpecial(out, negative, std::isnan(value), std::isinf(value), value == 0))
    return end;
  detail::RoundDoubleMagnitude(d, magnitude);
  return detail::WriteDecimal(out, negative, d);
}

char* WriteFiniteNumber(char* out, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  detail::Decimal d;
  if (detail::RoundDoubleInRange(d, magnitude)) return detail::WriteDecimal(out, negative, d);
  if (!std::isfinite(value)) return nullptr;
  return WriteNumber(out, value);
}

namespace detail {

char* WriteNumberExactly(char* out, double value) {
  const bool negative = std::signbit(value);
  if (char* end = WriteSpecial(out, negative, std::isnan(value), std::isinf(value), value == 0))
    return end;
  Decimal d;
  RoundExtended(d, TExtended::FromDouble(std::fabs(value)));
  KeepWithinDoubles(d, std::fabs(value));
  return WriteDecimal(out, negative, d);
}

}  // namespace detail

namespace {

template <class Float>
char* WriteShortest(char* out, Float value, bool byLibrary = false) {
  const bool negative = std::signbit(value);
  detail::Decimal d;
  // The common range first: it holds no zero, infinity or NaN.
  if constexpr (std::is_same_v<Float, double>) {
    if (!byLibrary && detail::ShortestInRange(d, std::fabs(value)))
      return detail::WriteDecimal(out, negative, d);
  }
  if (value == 0) {
    // "-0" would be the integer 0: the point keeps it a float, and its sign.
    const std::string_view text = negative ? "-0.0" : "0";
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  if (char* end = detail::WriteSpecial(out, negative, std::isnan(value), std::isinf(value), false))
    return end;
  detail::SetShortest(d, std::fabs(value));
  return detail::WriteDecimal(out, negative, d);
}

}  // namespace

char* WriteShortestNumber(char* out, double value) {
  return WriteShortest(out, value);
}

char* WriteShortestNumber(char* out, float value) {
  return WriteShortest(out, value);
}

char* detail::WriteShortestNumberByLibrary(char* out, double value) {
  return WriteShortest(out, value, true);
}

void AppendNumber(std::string& out, const TExtended& value) {
  char buf[kMaxNumberLength];
  out.append(buf, WriteNumber(buf, value));
}

void AppendNumber(std::string& out, double value) {
  char buf[kMaxNumberLength];
  out.append(buf, WriteNumber(buf, value));
}

std::string FormatNumber(const TExtended& value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace objecttext
