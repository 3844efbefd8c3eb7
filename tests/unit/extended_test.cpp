// The extended float's integer arithmetic against the 80-bit hardware type:
// reading decimal text, narrowing to double and single, rounding to a count,
// and the number form. The comparisons run where long double is that type
// (x86-64); elsewhere only the table cases run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <objecttext/extended.h>
#include "extended_value.h"
#include "objecttext/extendedmath.h"
#include "objecttext/numberform.h"
#include "objecttext/wideint.h"

namespace {

using objecttext::ExtendedFromDecimal;
using objecttext::ExtendedToCount;
using objecttext::FormatNumber;
using objecttext::TExtended;
using testvalues::Ext;

// A million values per comparison; a 25th of that under the sanitizers, whose
// unoptimised build is many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 25;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kScale = 25;
#else
constexpr int kScale = 1;
#endif
#else
constexpr int kScale = 1;
#endif

std::string Show(const TExtended& x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%c%04x:%016llx", x.Negative ? '-' : '+', x.Exponent,
                static_cast<unsigned long long>(x.Significand));
  return buf;
}

// Reads "digits[.digits][e[-]digits]" as the number reading splits it.
bool ReadDecimal(const std::string& text, TExtended& out) {
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return std::string_view(text).substr(start, i - start);
  };
  const std::string_view whole = digits();
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits();
  }
  std::int64_t exponent = 0;
  if (i < text.size() && text[i] == 'e') {
    ++i;
    const bool negativeExponent = text[i] == '-';
    if (negativeExponent || text[i] == '+') ++i;
    for (char c : digits()) exponent = exponent * 10 + (c - '0');
    if (negativeExponent) exponent = -exponent;
  }
  return ExtendedFromDecimal(negative, whole, fraction, exponent, out);
}

TEST(Extended, ReadingTable) {
  struct Case {
    const char* text;
    TExtended expected;
  };
  constexpr std::uint64_t kTop = TExtended::kLeadingBit;
  const Case cases[] = {
      {"1", {kTop, 16383, false}},
      {"-2.5", {0xA000000000000000, 16384, true}},
      {"0.1", {0xCCCCCCCCCCCCCCCD, 16379, false}},
      {"18446744073709551617", {kTop, 16447, false}},      // halfway: to even
      {"18446744073709551619", {kTop + 2, 16447, false}},  // halfway: to even, up
      {"-0.0e27", {0, 0, true}},
      {"1e-5000", {0, 0, false}},
      {"4e-4951", {1, 0, false}},  // the least subnormal
      {"1e-4951", {0, 0, false}},
      {"1.18973149535723176502e4932", {~std::uint64_t{0}, 32766, false}},  // the largest
      {"3.3621031431120935063e-4932", {kTop, 1, false}},                   // the least normal
  };
  for (const Case& c : cases) {
    TExtended x;
    ASSERT_TRUE(ReadDecimal(c.text, x)) << c.text;
    EXPECT_EQ(Show(x), Show(c.expected)) << c.text;
  }
  TExtended x;
  EXPECT_FALSE(ReadDecimal("1.18973149535723176509e4932", x));  // rounds up to infinity
  EXPECT_FALSE(ReadDecimal("1e5000", x));
}

TEST(Extended, NarrowingAndCountsTable) {
  const TExtended largest{~std::uint64_t{0}, 32766, false};
  EXPECT_TRUE(std::isinf(largest.ToDouble()));
  EXPECT_EQ(TExtended::FromDouble(DBL_MAX).ToDouble(), DBL_MAX);
  EXPECT_EQ(TExtended::FromDouble(DBL_TRUE_MIN).ToDouble(), DBL_TRUE_MIN);
  EXPECT_EQ((TExtended{TExtended::kLeadingBit, 16383 - 1075, false}).ToDouble(),
            0.0);  // half: even
  EXPECT_EQ((TExtended{TExtended::kLeadingBit + 1, 16383 - 1075, false}).ToDouble(), DBL_TRUE_MIN);
  EXPECT_EQ((TExtended{0xFFFFFF8000000000, 16383 + 127, false}).ToSingle(),
            std::numeric_limits<float>::infinity());  // halfway past the largest single
  EXPECT_EQ((TExtended{0xFFFFFF7FFFFFFFFF, 16383 + 127, false}).ToSingle(), FLT_MAX);
  EXPECT_EQ(TExtended::FromInteger(INT64_MIN).ToDouble(), -0x1p63);
  const struct {
    TExtended value;
    bool fits;
    std::int64_t count;
  } counts[] = {
      {TExtended::FromDouble(2.5), true, 2},
      {TExtended::FromDouble(3.5), true, 4},
      {TExtended::FromDouble(-0.5), true, 0},
      {TExtended::FromDouble(0.5000001), true, 1},
      {TExtended::FromInteger(INT64_MIN), true, INT64_MIN},
      {TExtended::FromInteger(INT64_MAX), true, INT64_MAX},
      {TExtended::FromDouble(0x1p63), false, 0},
      {TExtended::FromDouble(-0x1p64), false, 0},
      {TExtended{~std::uint64_t{0}, 16383 + 62, false}, false, 0},  // 2^63 - 1/2 rounds to 2^63
  };
  for (const auto& c : counts) {
    std::int64_t count = 0;
    EXPECT_EQ(ExtendedToCount(c.value, count), c.fits) << Show(c.value);
    if (c.fits) {
      EXPECT_EQ(count, c.count) << Show(c.value);
    }
  }
}

#if defined(__SIZEOF_INT128__)
TEST(Extended, PortableWideIntegersAgreeWithTheCompilers) {
  __extension__ typedef unsigned __int128 Wide;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 1'000'000 / kScale; ++i) {
    const std::uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    const objecttext::detail::TUint128 p = objecttext::detail::MultiplyPortable(a, b);
    const Wide expected = static_cast<Wide>(a) * b;
    ASSERT_EQ(p.High, static_cast<std::uint64_t>(expected >> 64));
    ASSERT_EQ(p.Low, static_cast<std::uint64_t>(expected));
    const std::uint64_t d = b == 0 ? 1 : b;
    const std::uint64_t high = i % 3 == 0 ? d - 1 : a % d;
    const std::uint64_t low = i % 5 == 0 ? ~std::uint64_t{0} : rng();
    std::uint64_t rest = 0;
    const std::uint64_t q = objecttext::detail::DividePortable(high, low, d, rest);
    const Wide n = (static_cast<Wide>(high) << 64) | low;
    ASSERT_EQ(q, static_cast<std::uint64_t>(n / d)) << high << " " << low << " " << d;
    ASSERT_EQ(rest, static_cast<std::uint64_t>(n % d));
    const std::uint64_t top = d | TExtended::kLeadingBit;  // divisors with the top bit set
    const std::uint64_t v = objecttext::detail::Reciprocal(top);
    const std::uint64_t h = high % top;
    const std::uint64_t qr = objecttext::detail::DivideByReciprocal(h, low, top, v, rest);
    const Wide nr = (static_cast<Wide>(h) << 64) | low;
    ASSERT_EQ(qr, static_cast<std::uint64_t>(nr / top)) << h << " " << low << " " << top;
    ASSERT_EQ(rest, static_cast<std::uint64_t>(nr % top));
  }
}
#endif

#if OBJECTTEXT_TEST_HARDWARE_EXTENDED

using testvalues::Hardware;
__extension__ typedef unsigned __int128 Uint128;

std::uint64_t Bits(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}
std::uint32_t Bits(float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

// A count rounded on the hardware type, halves to even, and its range checked.
bool HardwareCount(long double v, std::int64_t& count) {
  long double a = std::fabs(v);
  long double r = std::floor(a);
  long double rest = a - r;
  if (rest > 0.5L || (rest == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  r = std::signbit(v) ? -r : r;
  if (!(r >= -0x1p63L && r < 0x1p63L)) return false;
  count = static_cast<std::int64_t>(r);
  return true;
}

std::string Decimal128(Uint128 v) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// Random decimal texts of several shapes, the exact halves between extended
// values among them, and their neighbours.
class TextSource {
 public:
  std::string Next() {
    const unsigned shape = static_cast<unsigned>(rng_() % 100);
    std::string s = rng_() % 2 ? "-" : "";
    if (shape < 70) {  // the fast path's range
      AppendDigits(s, 1 + static_cast<int>(rng_() % 19), -30, 30);
    } else if (shape < 72) {  // anywhere in the range
      AppendDigits(s, 1 + static_cast<int>(rng_() % 25), -4965, 4940);
    } else if (shape < 74) {  // below the normal range
      AppendDigits(s, 1 + static_cast<int>(rng_() % 25), -4955, -4925);
    } else if (shape < 80) {  // long digit strings
      AppendDigits(s, 20 + static_cast<int>(rng_() % 300), -400, 400);
    } else if (shape < 82) {  // near the largest value
      s += "1.18973149535723176";
      for (unsigned n = static_cast<unsigned>(rng_() % 6); n > 0; --n)
        s += static_cast<char>('0' + rng_() % 10);
      s += "e4932";
    } else if (shape < 97) {
      AppendHalf(s);
    } else {  // halves between doubles and between singles, exactly
      AppendNarrowHalf(s);
    }
    return s;
  }

 private:
  // count random digits with a point among them (or not) and an exponent
  // for the whole to lie between 10^low and 10^high roughly.
  void AppendDigits(std::string& s, int count, int low, int high) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + rng_() % 10);
    if (!digits.empty() && rng_() % 4 != 0) digits[0] = static_cast<char>('1' + rng_() % 9);
    const int point = static_cast<int>(rng_() % static_cast<unsigned>(count + 1));
    s += digits.substr(0, static_cast<std::size_t>(point));
    if (point < count || rng_() % 2) s += '.' + digits.substr(static_cast<std::size_t>(point));
    if (s.empty() || s == "-") s += '0';
    const int magnitude = low + static_cast<int>(rng_() % static_cast<unsigned>(high - low + 1));
    s += 'e' + std::to_string(magnitude - point);
  }

  // An odd 65-bit integer times 2^e: exactly half way between two extended
  // values; or one unit in a far digit either side of that.
  void AppendHalf(std::string& s) {
    const Uint128 odd = ((Uint128{1} << 64) | rng_()) | 1;  // 65 bits
    const int e = static_cast<int>(rng_() % 90) - 27;       // 2^65 * 2^62 and 2^65 * 5^27 fit
    std::string digits;
    int exponent = 0;
    if (e >= 0) {
      digits = Decimal128(odd << e);
    } else {
      Uint128 v = odd;
      for (int i = 0; i < -e; ++i) v *= 5;  // 5^27 * 2^65 < 2^128
      digits = Decimal128(v);
      exponent = e;
    }
    switch (rng_() % 3) {
      case 0:
        break;
      case 1:
        digits += "0000000001";
        exponent -= 10;
        break;
      default: {
        std::size_t i = digits.size();
        while (digits[--i] == '0') digits[i] = '9';
        --digits[i];
        digits += "999999999";
        exponent -= 9;
        break;
      }
    }
    s += digits + 'e' + std::to_string(exponent);
  }

  // The exact midpoint of a double or single and its neighbour, printed in
  // full: it is an extended value, and narrowing it is a tie.
  void AppendNarrowHalf(std::string& s) {
    long double v = 0;
    int precision = 800;  // every half between doubles has fewer significant digits
    if (rng_() % 2) {
      double d = 0;
      const std::uint64_t bits = rng_() & 0x7FFFFFFFFFFFFFFF;
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) d = 1.5;
      v = (static_cast<long double>(d) + std::nextafter(d, HUGE_VAL)) / 2;
    } else {
      float f = 0;
      const auto bits = static_cast<std::uint32_t>(rng_() & 0x7FFFFFFF);
      std::memcpy(&f, &bits, sizeof f);
      if (!std::isfinite(f)) f = 1.5f;
      v = (static_cast<long double>(f) + std::nextafter(f, HUGE_VALF)) / 2;
      precision = 120;  // and between singles
    }
    char buf[900];
    std::snprintf(buf, sizeof buf, "%.*Le", precision, v);
    s += buf;
  }

  std::mt19937_64 rng_{20261222};
};

TEST(ExtendedAgainstHardware, ReadingNarrowingAndCounts) {
  TextSource source;
  const int total = 1'000'000 / kScale;
  int overflows = 0;
  for (int i = 0; i < total; ++i) {
    const std::string text = source.Next();
    errno = 0;
    const long double reference = std::strtold(text.c_str(), nullptr);
    const bool referenceOverflows = errno == ERANGE && std::isinf(reference);
    TExtended x;
    const bool ok = ReadDecimal(text, x);
    ASSERT_EQ(ok, !referenceOverflows) << text;
    if (!ok) {
      ++overflows;
      continue;
    }
    ASSERT_TRUE(x == Ext(reference)) << text << ": " << Show(x) << " vs " << Show(Ext(reference));
    ASSERT_EQ(Bits(x.ToDouble()), Bits(static_cast<double>(reference))) << text;
    ASSERT_EQ(Bits(x.ToSingle()), Bits(static_cast<float>(reference))) << text;
    std::int64_t count = 0, referenceCount = 0;
    const bool fits = ExtendedToCount(x, count);
    ASSERT_EQ(fits, HardwareCount(reference, referenceCount)) << text;
    if (fits) {
      ASSERT_EQ(count, referenceCount) << text;
    }
  }
  EXPECT_GT(overflows, 0);
  EXPECT_LT(overflows, total / 10);
}

// Extended values of every kind: random bits, widened doubles, integers,
// values near the ends of the double, single and extended ranges.
TExtended RandomExtended(std::mt19937_64& rng) {
  TExtended x;
  x.Negative = rng() % 2 != 0;
  switch (rng() % 6) {
    case 0: {  // anywhere, subnormals included
      x.Exponent = static_cast<std::uint16_t>(rng() % 0x7FFF);
      x.Significand = x.Exponent == 0 ? rng() >> (1 + rng() % 63) : rng() | TExtended::kLeadingBit;
      break;
    }
    case 1:  // near the double and single ranges' ends
    case 2: {
      static const int centres[] = {16383 - 1074, 16383 - 1022, 16383 + 1023,
                                    16383 - 149,  16383 - 126,  16383 + 127};
      x.Exponent = static_cast<std::uint16_t>(centres[rng() % 6] + static_cast<int>(rng() % 9) - 4);
      x.Significand = rng() | TExtended::kLeadingBit;
      if (rng() % 2) x.Significand &= ~std::uint64_t{0} << (rng() % 40);  // short ones: ties
      break;
    }
    case 3:  // widened doubles
    case 4: {
      double d = 0;
      const std::uint64_t bits = rng();
      std::memcpy(&d, &bits, sizeof d);
      x = TExtended::FromDouble(d);
      break;
    }
    default: {
      x = TExtended::FromInteger(static_cast<std::int64_t>(rng() >> (rng() % 64)));
      if (rng() % 2) {  // also the NaNs and infinities
        x.Exponent = 0x7FFF;
        x.Significand = rng() % 2 ? TExtended::kLeadingBit : rng() | TExtended::kLeadingBit;
      }
      break;
    }
  }
  return x;
}

TEST(ExtendedAgainstHardware, WideningAndNarrowingBits) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 1'000'000 / kScale; ++i) {
    const TExtended x = RandomExtended(rng);
    const long double h = Hardware(x);
    ASSERT_EQ(Bits(x.ToDouble()), Bits(static_cast<double>(h))) << Show(x);
    ASSERT_EQ(Bits(x.ToSingle()), Bits(static_cast<float>(h))) << Show(x);
    double d = 0;
    const std::uint64_t bits = rng();
    std::memcpy(&d, &bits, sizeof d);
    ASSERT_TRUE(TExtended::FromDouble(d) == Ext(static_cast<long double>(d))) << bits;
    const auto n = static_cast<std::int64_t>(rng() >> (rng() % 64)) * (rng() % 2 ? 1 : -1);
    ASSERT_TRUE(TExtended::FromInteger(n) == Ext(static_cast<long double>(n))) << n;
  }
}

// An exact half at the 16th significant digit: the full expansion is 16
// digits ending in 5 (no extended value needs more than 12000 digits).
bool IsExactHalf(long double v) {
  static char buf[12100];
  std::snprintf(buf, sizeof buf, "%.40Le", std::fabs(v));
  if (buf[16] != '5' || std::strncmp(buf + 17, "0000000000", 10) != 0) return false;
  std::snprintf(buf, sizeof buf, "%.12000Le", std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  for (const char* p = buf + 17; p != e; ++p)
    if (*p != '0') return false;
  return true;
}

// The number form from the C library's exact printing: 15 digits, halves to
// even there, so an exact half is printed from its neighbour away from zero.
std::string ReferenceForm(long double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-NAN" : "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";
  long double magnitude = std::fabs(v);
  if (IsExactHalf(magnitude)) magnitude = std::nextafter(magnitude, HUGE_VALL);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", magnitude);  // d.dddddddddddddde+x
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  const int e = std::atoi(buf + 17) + 1;  // as 0.ddd * 10^e
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = v < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (e >= -3 && e <= 15) {
    if (e <= 0)
      out += "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
    else if (count <= e)
      out += digits + std::string(static_cast<std::size_t>(e - count), '0');
    else
      out += digits.substr(0, static_cast<std::size_t>(e)) + '.' +
             digits.substr(static_cast<std::size_t>(e));
    return out;
  }
  out += digits.substr(0, 1);
  if (count > 1) out += '.' + digits.substr(1);
  return out + 'E' + std::to_string(e - 1);
}

TEST(ExtendedAgainstHardware, NumberForm) {
  std::mt19937_64 rng(13);
  const int total = 1'000'000 / kScale;
  for (int i = 0; i < total; ++i) {
    TExtended x = RandomExtended(rng);
    // Most values within 2^-200 to 2^200, where the exact path is quick; the
    // others keep to a few thousand.
    if (x.Exponent != 0x7FFF && !x.IsZero() && (x.Exponent < 16183 || x.Exponent > 16583) &&
        rng() % 64 != 0) {
      x.Exponent = static_cast<std::uint16_t>(16183 + rng() % 400);
      x.Significand |= TExtended::kLeadingBit;
    }
    if (x.Exponent == 0x7FFF && x.Significand != TExtended::kLeadingBit)
      x.Significand |= TExtended::kLeadingBit >> 1;  // quiet: the hardware prints no others
    const std::string text = FormatNumber(x);
    ASSERT_EQ(text, ReferenceForm(Hardware(x))) << Show(x);
    const double d = x.ToDouble();
    if (TExtended::FromDouble(d) == x) {
      ASSERT_EQ(FormatNumber(d), text) << Show(x);
    }
  }
}

#else

TEST(ExtendedAgainstHardware, NeedsTheHardwareType) {
  GTEST_SKIP() << "long double is not the 80-bit type here: no hardware reference";
}

#endif  // OBJECTTEXT_TEST_HARDWARE_EXTENDED

}  // namespace
