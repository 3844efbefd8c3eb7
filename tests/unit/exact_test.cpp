// Exact numbers: the shortest digits that give a double or single back bit
// for bit, and reading that rounds the decimal itself once, from the text
// and from the parsed tree alike.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "edge_values.h"
#include "objecttext/numberform.h"
#include "objecttext/numberread.h"
#include "objecttext/plainvalues.h"
#include "support/same_writing.h"

using namespace edgevalues;
using namespace objecttext;

namespace {

std::string Shortest(double v) {
  char buf[kMaxNumberLength];
  return {buf, WriteShortestNumber(buf, v)};
}
std::string Shortest(float v) {
  char buf[kMaxNumberLength];
  return {buf, WriteShortestNumber(buf, v)};
}

TEST(ExactNumbers, ShortestFormsKeepTheLayoutOfTheNumberForm) {
  const struct {
    double value;
    const char* text;
  } doubles[] = {
      {0.1 + 0.2, "0.30000000000000004"},
      {3.141592653589793, "3.141592653589793"},
      {9007199254740994.0, "9.007199254740994E15"},
      {DBL_MAX, "1.7976931348623157E308"},
      {-DBL_MAX, "-1.7976931348623157E308"},
      {std::numeric_limits<double>::denorm_min(), "5E-324"},
      {DBL_MIN, "2.2250738585072014E-308"},
      {0.1, "0.1"},
      {0.012345678901234568, "0.012345678901234568"},  // 17 digits in the fixed form
      {0.0001, "0.0001"},
      {1e-5, "1E-5"},
      {123456789012345.67, "123456789012345.67"},
      {1e15, "1E15"},
      {100.0, "100"},
      {1e23, "1E23"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "-0.0"},  // a float token, so that the sign comes back
  };
  for (const auto& c : doubles) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
  const struct {
    float value;
    const char* text;
  } singles[] = {
      {0.1f, "0.1"},
      {FLT_MAX, "3.4028235E38"},
      {std::numeric_limits<float>::denorm_min(), "1E-45"},
      {16777216.0f, "16777216"},
      {-0.0f, "-0.0"},
  };
  for (const auto& c : singles) EXPECT_EQ(Shortest(c.value), c.text) << c.text;
}

// The shortest digits of doubles as std::to_chars gives them: a million
// doubles of the kinds the own digits take differently, every length of
// digits, ties between two decimals of a length (integers past 2^53 and few
// significant bits over a power of two), both signs, powers of ten and of
// two with their neighbours, and random bits beyond the range.
TEST(ExactNumbers, ShortestDigitsAgreeWithTheLibrary) {
  std::mt19937_64 rng(20270103);
  testsupport::TSameWriting same(static_cast<char* (*)(char*, double)>(WriteShortestNumber),
                                 detail::WriteShortestNumberByLibrary);
  auto check = [&same](double v) { same.Check(v); };
  auto withNeighbours = [&same](double v) { same.WithNeighbours(v); };
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-6, 16);
  std::uniform_int_distribution<int> digits(1, 17);
  for (int i = 0; i < 130000; ++i) {
    check(unit(rng) * std::pow(10.0, decade(rng)));
    // A decimal of 1 to 17 digits, and the doubles beside it.
    const int n = digits(rng);
    const auto whole = static_cast<double>(rng() % static_cast<std::uint64_t>(std::pow(10.0, n)));
    withNeighbours(whole / std::pow(10.0, decade(rng) + 4));
    check(static_cast<double>(rng() >> (11 + rng() % 30)));
    check(std::ldexp(static_cast<double>((rng() % 4096) | 1), static_cast<int>(rng() % 100) - 60));
    check(std::bit_cast<double>(rng() & 0x7FEF'FFFF'FFFF'FFFFULL));  // finite, any exponent
  }
  for (int p = -6; p <= 16; ++p) withNeighbours(std::pow(10.0, p));
  for (int p = -20; p <= 52; ++p) withNeighbours(std::ldexp(1.0, p));
  // Every binary exponent of the own digits' range, 2^-17 to 2^50, and the
  // one either side: each binade's scale, and the one of the decimal
  // exponent above it, with random significands and the largest (whose
  // bounds carry into the integer part most often).
  for (int p = -18; p <= 50; ++p) {
    for (int i = 0; i < 1000; ++i)
      check(std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52, p));
    withNeighbours(std::nextafter(std::ldexp(1.0, p + 1), 0.0));
  }
  EXPECT_GT(same.Checked(), 1'000'000);  // the loops above ran
}

// Decimals just either side of a half between two doubles (or singles): the
// nearest extended value is the half itself, and rounding that again would
// go to the even neighbour whichever side the decimal lies on.
TEST(ExactNumbers, ReadingRoundsTheDecimalOnce) {
  const double one = 1.0, next = std::nextafter(1.0, 2.0), next2 = std::nextafter(next, 2.0);
  const struct {
    const char* text;
    double exact;
    double plain;  // the 15-digit path's second rounding, kept as it is
  } doubles[] = {
      // 1 + 2^-53, the half between 1 and the next double, and just above it.
      {"1.00000000000000011102230246251565404236316680908203125", one, one},
      {"1.000000000000000111022302462515654042363166809082031250001", next, one},
      // 1 + 3 * 2^-53, just below: the even neighbour is the upper one.
      {"1.000000000000000333066907387546962127089500427246093749999", next, next2},
      // The half above the largest double overflows; just below it does not.
      {"1.797693134862315807937289714053034150799e308", DBL_MAX, 0},
  };
  for (const auto& c : doubles) {
    const TExtended v = detail::FloatValue(c.text);
    EXPECT_EQ(v.NearestDouble(), c.exact) << c.text;
    if (c.plain != 0) {
      EXPECT_EQ(v.ToDouble(), c.plain) << c.text;
    }
  }
  const float single = 1.0f, singleNext = std::nextafter(1.0f, 2.0f);
  const TExtended half = detail::FloatValue("1.000000059604644775390625");  // 1 + 2^-24
  EXPECT_EQ(half.NearestSingle(), single);
  EXPECT_EQ(detail::FloatValue("1.0000000596046447753906250001").NearestSingle(), singleNext);
  EXPECT_EQ(detail::FloatValue("1.0000000596046447753906249999").NearestSingle(), single);
  EXPECT_EQ(half.Rounding, 0);
}

class ExactObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtl::RegisterClass<TEdges>(); }
  static void TearDownTestSuite() { rtl::UnRegisterClass<TEdges>(); }
};

// The same decimals through whole objects: an exact property takes the
// correctly rounded value, from the text and from its tree; a plain one
// keeps the 15-digit path's reading. A single token is read as its nearest
// single in either.
TEST_F(ExactObjects, ReadersAgreeOnTheCorrectRounding) {
  const std::string above = "1.000000000000000111022302462515654042363166809082031250001";
  const std::string text = "object TEdges\n  Plain = " + above + "\n  Exact = " + above +
                           "\n  PlainSingle = 1.0000000596046447753906250001s" +
                           "\n  ExactSingle = 1.0000000596046447753906250001" +
                           "\n  Items = < item D = " + above + " end >\nend\n";
  std::unique_ptr<rtl::TComponent> made[] = {StringToClasses(text),
                                             ReadObjectTextNode(ParseObjectText(text))};
  for (const auto& m : made) {
    const auto& read = dynamic_cast<const TEdges&>(*m);
    EXPECT_EQ(read.Plain, 1.0);
    EXPECT_EQ(read.Exact, std::nextafter(1.0, 2.0));
    EXPECT_EQ(read.PlainSingle, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(read.ExactSingle, std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(static_cast<const TExactItem&>(*read.Items.Items(0)).D, std::nextafter(1.0, 2.0));
  }
  const std::string overflow = "object TEdges Exact = 1.7976931348623158079e308 end";
  EXPECT_EQ(dynamic_cast<const TEdges&>(*StringToClasses(overflow)).Exact, DBL_MAX);
  EXPECT_THROW(StringToClasses("object TEdges Plain = 1.7976931348623158079e308 end"),
               rtl::EReadError);
}

TEST_F(ExactObjects, NegativeZeroIsWrittenAndTheDefaultLeftOut) {
  TEdges object(nullptr);
  EXPECT_EQ(ClassesToString(object).find("Exact"), std::string::npos);
  object.Exact = -0.0;
  object.ExactSingle = -0.0f;
  object.Plain = -0.0;
  static_cast<TExactItem&>(*object.Items.Add()).D = 0.1 + 0.2;
  const std::string text = ClassesToString(object);
  EXPECT_NE(text.find("  Exact = -0.0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ExactSingle = -0.0s\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      D = 0.30000000000000004\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Plain"), std::string::npos) << text;
  const auto made = StringToClasses(text);
  const auto& read = dynamic_cast<const TEdges&>(*made);
  EXPECT_TRUE(std::signbit(read.Exact));
  EXPECT_TRUE(std::signbit(read.ExactSingle));
}

// Random bit patterns, every finite one alike (subnormals included), through
// the exact form and the reading of a float token: each comes back bit for
// bit. The token's text is read as the reader reads it, then rounded as an
// exact property rounds it. In four parts at once, each with its own fixed
// seed: the reading of far exponents is slow in unoptimised builds.
template <class Float, class Bits>
std::string FirstMiss(std::uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  for (int done = 0; done < count;) {
    const auto v = std::bit_cast<Float>(static_cast<Bits>(rng()));
    if (!std::isfinite(v)) continue;
    ++done;
    const std::string text = Shortest(v);
    const TExtended read = detail::FloatValue(text);
    Float back;
    if constexpr (sizeof(Float) == 8)
      back = read.NearestDouble();
    else
      back = read.NearestSingle();
    if (std::bit_cast<Bits>(back) != std::bit_cast<Bits>(v))
      return text + " came back as " + Shortest(back);
  }
  return "";
}

TEST(ExactNumbers, MillionsOfRandomValuesComeBackBitForBit) {
  constexpr int kParts = 4;
  constexpr int kEach = 1'000'000 / kParts;
  std::string misses[2 * kParts];
  std::vector<std::thread> parts;
  for (int i = 0; i < kParts; ++i) {
    parts.emplace_back(
        [&misses, i] { misses[i] = FirstMiss<double, std::uint64_t>(27 + i, kEach); });
    parts.emplace_back(
        [&misses, i] { misses[kParts + i] = FirstMiss<float, std::uint32_t>(127 + i, kEach); });
  }
  for (std::thread& part : parts) part.join();
  for (const std::string& miss : misses) EXPECT_EQ(miss, "");
}

// A smaller sample through whole objects, read back by both readers.
// The short rounding of a read value to its double, where the result is a
// normal double or overflows, against the general one: the same bits for
// either side of the decimal and an exact value, at the halves of the 53
// bits and next to them, at a carry into a new top bit, at 2^63 itself, and
// at both ends of the normal range; random significands in between.
TEST(ExactNumbers, ShortRoundingToADoubleAgreesWithTheGeneralOne) {
  std::vector<std::uint64_t> significands;
  for (const std::uint64_t top :
       {TExtended::kLeadingBit, ~std::uint64_t{0} << 11, std::uint64_t{0xB504F333F9DE6484}})
    for (const std::uint64_t low : {0x000, 0x001, 0x3FF, 0x400, 0x401, 0x7FF, 0xBFF, 0xC00, 0xC01})
      significands.push_back((top & ~std::uint64_t{0x7FF}) | low);
  significands.push_back(~std::uint64_t{0});
  std::mt19937_64 rng(53);
  for (int i = 0; i < 2000; ++i) significands.push_back(rng() | TExtended::kLeadingBit);
  std::vector<std::uint16_t> exponents{16383 - 1023, 16383 - 1022, 16383 - 1021, 16383,
                                       16383 + 5,    16383 + 1022, 16383 + 1023, 16383 + 1024};
  int shortened = 0;
  for (const std::uint64_t significand : significands)
    for (const std::uint16_t exponent : exponents)
      for (const std::int8_t rounding : {-1, 0, 1})
        for (const bool negative : {false, true}) {
          const TExtended v{significand, exponent, negative, rounding};
          double shortRounded = 0;
          if (!detail::NearestDecimalNormalDouble(v, shortRounded)) continue;
          ++shortened;
          const double general = v.NearestDouble();
          ASSERT_EQ(std::bit_cast<std::uint64_t>(shortRounded),
                    std::bit_cast<std::uint64_t>(general))
              << std::hex << significand << " " << std::dec << exponent << " " << int{rounding};
        }
  // Only 2^63 from above and the ends beyond the normal range go the long way.
  EXPECT_EQ(shortened, static_cast<int>(significands.size() * 6 * 3 * 2 - 2 * 6));
}

TEST_F(ExactObjects, RandomValuesInItemsComeBack) {
  std::mt19937_64 rng(2027);
  TEdges object(nullptr);
  for (int i = 0; i < 5000; ++i) {
    auto& item = static_cast<TExactItem&>(*object.Items.Add());
    do item.D = std::bit_cast<double>(rng());
    while (!std::isfinite(item.D));
    do item.F = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    while (!std::isfinite(item.F));
  }
  const std::string text = ClassesToString(object);
  std::unique_ptr<rtl::TComponent> made[] = {StringToClasses(text),
                                             ReadObjectTextNode(ParseObjectText(text))};
  for (const auto& m : made) {
    const auto& read = dynamic_cast<const TEdges&>(*m);
    ASSERT_EQ(read.Items.Count(), object.Items.Count());
    for (int i = 0; i < read.Items.Count(); ++i) {
      const auto& a = static_cast<const TExactItem&>(*object.Items.Items(i));
      const auto& b = static_cast<const TExactItem&>(*read.Items.Items(i));
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a.D), std::bit_cast<std::uint64_t>(b.D)) << i;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(a.F), std::bit_cast<std::uint32_t>(b.F)) << i;
    }
  }
}

}  // namespace
