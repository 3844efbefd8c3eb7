#include "objecttext/numberform.h"
#include "extended_value.h"
#include "support/same_writing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>

namespace {

using objecttext::AppendNumber;
using objecttext::FormatNumber;
using objecttext::TExtended;
using testvalues::Ext;

// A case's value: a long double literal taken as the extended value, or one
// given by its bits.
struct CaseValue {
  CaseValue(long double v) : value(Ext(v)) {}
  CaseValue(TExtended v) : value(v) {}
  TExtended value;
};

struct NumberCase {
  CaseValue value;
  const char* expected;
};

void ExpectCases(const NumberCase* first, const NumberCase* last) {
  for (const NumberCase* c = first; c != last; ++c)
    EXPECT_EQ(FormatNumber(c->value.value), c->expected) << "case " << (c - first);
}

TEST(NumberForm, FixedAndExponentForms) {
  const NumberCase cases[] = {
      {2.111, "2.111"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-2.5, "-2.5"},
      {-0.5, "-0.5"},
      {0.1 + 0.2, "0.3"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {1234567.5, "1234567.5"},
      {0.0001, "0.0001"},
      {0.00123, "0.00123"},
      {0.00001, "1E-5"},
      {0.00000015, "1.5E-7"},
      {-0.00000015, "-1.5E-7"},
      {1e20, "1E20"},
      {1.5e300, "1.5E300"},
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-42.0, "-42"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NumberForm, ExponentIsDecidedAfterRounding) {
  const NumberCase cases[] = {
      {999999999999999.5, "1E15"},  // rounds up into the exponent form
      {999999999999999.4, "999999999999999"},
      {0.0000999999999999999999L, "0.0001"},  // rounds up into the fixed form
      {0.00099999999999999995L, "0.001"},
      {9.999999999999999e22, "1E23"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// Exact binary values that sit on, just below and just above a half at the
// 16th digit. Halves go away from zero, where round-half-even would differ.
TEST(NumberForm, HalvesRoundAwayFromZeroOnTheExactValue) {
  const long double tieDouble = 123456789012344.5;      // exactly a double
  const long double tieExtended = 9123456789012345.0L;  // odd, above 2^53: no double
  const NumberCase cases[] = {
      {tieDouble, "123456789012345"},
      {-tieDouble, "-123456789012345"},
      {123456789012345.5, "123456789012346"},
      {std::nextafter(123456789012344.5, 0.0), "123456789012344"},
      {std::nextafter(123456789012344.5, 1e300), "123456789012345"},
      {tieDouble - 0x1p-17L, "123456789012344"},  // one extended step below
      {tieDouble + 0x1p-17L, "123456789012345"},
      {12345678901234450.0, "1.23456789012345E16"},
      {tieExtended, "9.12345678901235E15"},
      {-tieExtended, "-9.12345678901235E15"},
      {tieExtended - 0x1p-10L, "9.12345678901234E15"},
      {tieExtended + 0x1p-10L, "9.12345678901235E15"},
      // Shortest digits end in 5 at the 16th place, but the exact value lies
      // below (first) or above (second) the half.
      {5.986320267924925, "5.98632026792492"},
      {8.713100536248735, "8.71310053624874"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// One double step either side of short decimals and powers of ten: the 17
// digits of such a neighbour end in 00 to 12 or 88 to 99 and must round back
// to the short form, carrying into a new decade where needed.
TEST(NumberForm, NeighboursOfShortDecimalsRoundBack) {
  const NumberCase cases[] = {
      {std::nextafter(0.1, 0.0), "0.1"},       {std::nextafter(0.1, 1.0), "0.1"},
      {std::nextafter(41.385, 0.0), "41.385"}, {std::nextafter(41.385, 100.0), "41.385"},
      {std::nextafter(100.0, 0.0), "100"},     {std::nextafter(1e15, 0.0), "1E15"},
      {std::nextafter(1e15, 1e16), "1E15"},    {std::nextafter(1e-300, 0.0), "1E-300"},
      {std::nextafter(-2.5, 0.0), "-2.5"},     {std::nextafter(1e-5, 0.0), "1E-5"},
      {std::nextafter(1e-5, 1.0), "1E-5"},     {std::nextafter(1e-4, 0.0), "0.0001"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NumberForm, ExtendedValuesAndRangeEnds) {
  const NumberCase cases[] = {
      {1.0L / 3, "0.333333333333333"},
      {2.111L, "2.111"},
      {0.1L, "0.1"},
      {-0.00001L, "-1E-5"},
      {1e4000L, "1E4000"},
      {0x1p63L, "9.22337203685478E18"},
      {TExtended{~std::uint64_t{0}, 32766, false}, "1.18973149535723E4932"},  // the largest
      {TExtended{~std::uint64_t{0}, 32766, true}, "-1.18973149535723E4932"},
      {TExtended{TExtended::kLeadingBit, 1, false}, "3.36210314311209E-4932"},  // least normal
      {TExtended{1, 0, false}, "3.64519953188247E-4951"},                       // least subnormal
      {DBL_MAX, "1.7976931348623157E308"},  // 15 digits would not read back
      {DBL_MIN, "2.2250738585072E-308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {static_cast<long double>(0.1f), "0.100000001490116"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NumberForm, SpecialValuesKeepTheirSign) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const NumberCase cases[] = {
      {inf, "INF"},
      {-inf, "-INF"},
      {nan, "NAN"},
      {-nan, "-NAN"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NumberForm, AppendAddsToWhatIsThere) {
  std::string out = "x = ";
  AppendNumber(out, -2.5);
  AppendNumber(out, 1e20);
  EXPECT_EQ(out, "x = -2.51E20");
}

// Exact half at the 16th significant digit: the full decimal expansion (no
// long double needs more than 12000 digits) is 16 digits ending in 5.
bool IsExactHalf(long double v) {
  v = std::fabs(v);
  static char buf[12100];
  std::snprintf(buf, sizeof buf, "%.40Le", v);  // cheap look first
  if (std::strncmp(buf + 17, "0000000000", 10) != 0) return false;
  std::snprintf(buf, sizeof buf, "%.12000Le", v);
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  return digits.size() > 16 && digits[15] == '5' &&
         digits.find_first_not_of('0', 16) == std::string::npos;
}

// The C library's exact printing rounds halves to even; elsewhere it must
// agree with the number form. For an exact half, the value one step further
// from zero rounds the way a half must. Both texts are read back and
// compared as numbers.
TEST(NumberForm, AgreesWithExactPrintingOnRandomValues) {
  if (!testvalues::kHardwareExtended)
    GTEST_SKIP() << "the C library's long double is not the 80-bit type here";
  std::mt19937_64 rng(20130101);
  int halves = 0;
  auto check = [&halves](long double v) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15Le", std::fabs(v));
    long double reference = v;
    if (expected[16] == '5' && IsExactHalf(v)) {
      reference = std::nextafter(v, std::copysign(std::numeric_limits<long double>::infinity(), v));
      ++halves;
    }
    std::snprintf(expected, sizeof expected, "%.14Le", reference);
    const std::string text = FormatNumber(Ext(v));
    ASSERT_EQ(text.find_first_not_of("-0123456789.E"), std::string::npos) << text;
    EXPECT_EQ(std::strtold(text.c_str(), nullptr), std::strtold(expected, nullptr))
        << text << " vs " << expected;
  };
  for (int i = 0; i < 20000; ++i) {
    double d;
    const std::uint64_t bits = rng();
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d) || d == 0) continue;
    check(d);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-16440, 16380);
  for (int i = 0; i < 2000; ++i) {
    const long double v = std::ldexp(static_cast<long double>(mantissa(rng)) +
                                         std::ldexp(static_cast<long double>(rng() >> 11), -105),
                                     exponent(rng));
    if (std::isfinite(v) && v != 0) check(v);
  }
  EXPECT_LT(halves, 10);  // the comparison above is the test, not its exceptions
}

// The fast paths for doubles against the exact path on doubles of every
// kind they take: random bits, values in the fixed form's range with all
// 17 digits, short decimals and their neighbours, exact halves at the 16th
// digit (few significant bits over a power of two) and powers of ten with
// their neighbours.
TEST(NumberForm, DoublesAgreeWithTheExactPath) {
  std::mt19937_64 rng(19700101);
  testsupport::TSameWriting same(static_cast<char* (*)(char*, double)>(objecttext::WriteNumber),
                                 objecttext::detail::WriteNumberExactly);
  auto check = [&same](double v) { same.Check(v); };
  auto withNeighbours = [&same](double v) { same.WithNeighbours(v); };
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> decade(-6, 16);
  for (int i = 0; i < 60000; ++i) {
    double d;
    const std::uint64_t bits = rng();
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) check(d);
    check(unit(rng) * std::pow(10.0, decade(rng)));
    withNeighbours(static_cast<double>(rng() % 1000000) / std::pow(10.0, decade(rng) + 6));
    // m * 2^-t with an odd m of a few bits: its exact decimal digits end in
    // 5, and for some t there are exactly 16 of them.
    check(std::ldexp(static_cast<double>((rng() % 4096) | 1), -static_cast<int>(rng() % 60)));
  }
  for (int p = -6; p <= 16; ++p) withNeighbours(std::pow(10.0, p));
  const double halves[] = {123456789012344.5, 12345678901234.25, 1125899906842625.0,
                           0.5 * 0x1p-17,     999999999999999.5, 99999999999999.95};
  for (double v : halves) withNeighbours(v);
  EXPECT_GT(same.Checked(), 400000);  // the loops above ran
}

class CommaDecimalPoint : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

const NumberCase kLocaleCases[] = {
    {2.111, "2.111"},   {-2.5, "-2.5"}, {1234567.5, "1234567.5"},
    {1.5e-7, "1.5E-7"}, {1e20, "1E20"}, {0.1L, "0.1"},
};

TEST(NumberForm, IgnoresTheGlobalCppLocale) {
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  ExpectCases(std::begin(kLocaleCases), std::end(kLocaleCases));
  std::locale::global(previous);
}

TEST(NumberForm, IgnoresTheGlobalCLocale) {
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                    "es_ES.UTF-8", "es_ES.utf8", "it_IT.UTF-8", "nl_NL.UTF-8"};
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : candidates)
    if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
      chosen = name;
      break;
    }
  if (!chosen) {
    std::setlocale(LC_ALL, previous.c_str());
    GTEST_SKIP() << "no locale with a comma as decimal separator is installed";
  }
  ExpectCases(std::begin(kLocaleCases), std::end(kLocaleCases));
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
