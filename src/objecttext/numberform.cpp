#include "objecttext/numberform.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "objecttext/extendedmath.h"
#include "objecttext/wideint.h"

namespace objecttext {

namespace detail {
namespace {  // private to this file

constexpr int kDigits = 15;
constexpr std::uint64_t kPow10_15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_18 = 1'000'000'000'000'000'000ULL;

// A rounded number: Count holds up to 15 decimal digits without trailing
// zeros, the value being 0.<digits> times 10^Exponent.
struct Decimal {
  char Digits[kDigits];
  int Count = 0;
  int Exponent = 0;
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

// The n decimal digits of v < 10^n (n even), two at a time from the end.
void WritePairs(char* out, std::uint32_t v, int n) {
  for (int i = n - 2; i >= 0; i -= 2) {
    std::memcpy(out + i, &kDigitPairs[2 * (v % 100)], 2);
    v /= 100;
  }
}

// Fills d from a 15-digit significand (10^14 <= s < 10^15). The significand
// is split into a 7-digit and an 8-digit half, each small enough for 32-bit
// steps, and the two halves do not wait for each other.
void SetSignificand(Decimal& d, std::uint64_t s, int exponent) {
  char buf[kDigits + 1];
  const auto high = static_cast<std::uint32_t>(s / 100'000'000);  // 10^6 <= high < 10^7
  const auto low = static_cast<std::uint32_t>(s % 100'000'000);
  WritePairs(buf, high, 8);  // with a leading zero, dropped below
  WritePairs(buf + 8, low, 8);
  int count = kDigits;
  while (count > 1 && buf[count] == '0') --count;
  std::memcpy(d.Digits, buf + 1, static_cast<std::size_t>(count));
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

constexpr auto kPow10 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// Exact rounding of a double of at least 1e-5 and below 1e15 in 128-bit
// integers. Such a double is m * 2^-r with m < 2^53 and 3 <= r <= 69, so
// m * 10^k for the k <= 20 that gives 15 digits fits, and one shift yields
// the floor of x * 10^k and the exact remainder that decides the half.
// False outside that range.
bool RoundDoubleInRange(Decimal& d, double magnitude) {
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int r = 1075 - biased;  // magnitude = m * 2^-r
  // magnitude lies in [2^b, 2^(b+1)); its decimal exponent is e or e + 1.
  const std::int64_t b = biased - 1023;
  int e = static_cast<int>((b * 661971961083LL) >> 41) + 1;
  // m * 10^k; 10^20 is beyond 64 bits, m * 10 is not.
  auto scale = [m](int k) {
    return k < 20 ? Multiply(m, kPow10[static_cast<std::size_t>(k)]) : Multiply(m * 10, kPow10[19]);
  };
  TUint128 scaled = scale(kDigits - e);
  std::uint64_t n = ShiftRight(scaled, r).Low;
  if (n >= kPow10_15) {
    ++e;
    scaled = scale(kDigits - e);
    n = ShiftRight(scaled, r).Low;
  }
  // The bits below 2^r decide: at least half of 2^r goes away from zero.
  const TUint128 half = ShiftLeft({0, 1}, r - 1);
  const TUint128 rest = ShiftRight(ShiftLeft(scaled, 128 - r), 128 - r);
  if (rest.High > half.High || (rest.High == half.High && rest.Low >= half.Low)) ++n;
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

char* WriteRun(char* out, const char* from, int count) {
  std::memcpy(out, from, static_cast<std::size_t>(count));
  return out + count;
}

char* WriteZeros(char* out, int count) {
  std::memset(out, '0', static_cast<std::size_t>(count));
  return out + count;
}

}  // namespace
}  // namespace detail

namespace detail {
namespace {

// Writes a finite non-zero magnitude at out and returns the end; exactDouble
// is its value when that is exactly a double, which the fast paths take.
char* WriteMagnitude(char* out, bool negative, const TExtended& magnitude,
                     const double* exactDouble) {
  Decimal d;
  if (!exactDouble || (!RoundDoubleInRange(d, *exactDouble) && !RoundDouble(d, *exactDouble))) {
    std::uint64_t m = 0;
    int q = 0;
    Normalize(magnitude, m, q);
    RoundExact(d, m, q);
  }
  if (negative) *out++ = '-';
  const int e = d.Exponent;
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      if (d.Count <= e) return WriteZeros(WriteRun(out, d.Digits, d.Count), e - d.Count);
      out = WriteRun(out, d.Digits, e);
      *out++ = '.';
      return WriteRun(out, d.Digits + e, d.Count - e);
    }
    *out++ = '0';
    *out++ = '.';
    return WriteRun(WriteZeros(out, -e), d.Digits, d.Count);
  }
  *out++ = d.Digits[0];
  if (d.Count > 1) {
    *out++ = '.';
    out = WriteRun(out, d.Digits + 1, d.Count - 1);
  }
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
  const bool exactDouble = std::isfinite(asDouble) && TExtended::FromDouble(asDouble) == magnitude;
  return detail::WriteMagnitude(out, value.Negative, magnitude, exactDouble ? &asDouble : nullptr);
}

char* WriteNumber(char* out, double value) {
  const bool negative = std::signbit(value);
  if (char* end =
          detail::WriteSpecial(out, negative, std::isnan(value), std::isinf(value), value == 0))
    return end;
  const double magnitude = std::fabs(value);
  return detail::WriteMagnitude(out, negative, TExtended::FromDouble(magnitude), &magnitude);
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
