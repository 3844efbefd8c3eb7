// What the writer makes of a user's objects reads back: every kind at its
// edge values through ClassesToString and StringToClasses (and through the
// tree), in the 15-digit form and in the exact one. Where a value has no
// text, writing fails instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "edge_values.h"
#include "extended_value.h"
#include "objecttext/numberform.h"
#include "objecttext/numberread.h"
#include "support/write_failure.h"

using namespace edgevalues;
using namespace objecttext;

namespace {

class RoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtl::RegisterClass<TEdges>(); }
  static void TearDownTestSuite() { rtl::UnRegisterClass<TEdges>(); }
};

std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}
std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

// The object read back from its text, by the text's reader and by the
// parsed tree's; both must give the same text again.
std::vector<std::unique_ptr<TEdges>> ReadBoth(const TEdges& object) {
  const std::string text = ClassesToString(object);
  EXPECT_EQ(FormatObjectText(BuildObjectTextNode(object)), text);
  std::vector<std::unique_ptr<rtl::TComponent>> made;
  made.push_back(StringToClasses(text));
  made.push_back(ReadObjectTextNode(ParseObjectText(text)));
  std::vector<std::unique_ptr<TEdges>> out;
  for (auto& m : made) {
    out.emplace_back(dynamic_cast<TEdges*>(m.release()));
    EXPECT_NE(out.back(), nullptr);
    if (out.back()) {
      EXPECT_EQ(ClassesToString(*out.back()), text);
    }
  }
  return out;
}

// What "equal" is for a double in the 15-digit form: its exact value is
// rounded to 15 significant digits, halves away from zero; reading takes
// the extended value (64-bit significand) nearest those digits and then the
// double nearest that. Rounding twice, it comes back as the double nearest
// the 15 digits for all but about one value in 4000, which lands one unit
// in the last place away (when the extended value is itself a half between
// two doubles). Zero of either sign is left out and so comes back +0. A
// double whose 15 digits lie beyond the largest double is written exactly
// and comes back itself. Worked out here from the exact decimal expansion,
// which std::to_chars gives in full with enough digits, and the C library's
// reading of the 80-bit long double, where long double is that type.
double Default15(double v) {
  if (v == 0) return 0.0;
  char exact[900];
  const auto r =
      std::to_chars(exact, exact + sizeof exact, std::fabs(v), std::chars_format::scientific, 800);
  std::string digits;
  const char* p = exact;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(std::string(p + 1, static_cast<const char*>(r.ptr)).c_str());
  std::string kept = digits.substr(0, 15);
  if (digits[15] >= '5') {  // away from zero: up in magnitude
    int i = 14;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
      kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      kept = "1" + kept.substr(0, 14);
      ++exponent;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  const std::string text =
      kept.substr(0, 1) + "." + kept.substr(1) + "e" + std::to_string(exponent);
  const auto back = static_cast<double>(std::strtold(text.c_str(), nullptr));
  if (std::isinf(back)) return v;
  return std::copysign(back, v);
}

TEST_F(RoundTrip, DefaultDoublesComeBackAsTheir15Digits) {
  if (!testvalues::kHardwareExtended)
    GTEST_SKIP() << "the C library's long double is not the 80-bit type here";
  // A few by hand, so that the rule above is itself checked.
  EXPECT_EQ(Default15(0.1 + 0.2), 0.3);
  EXPECT_EQ(Default15(123456789012344.5), 123456789012345.0);  // a 15-digit tie, away from zero
  EXPECT_EQ(Default15(-123456789012344.5), -123456789012345.0);
  EXPECT_EQ(Default15(DBL_MAX), DBL_MAX);
  EXPECT_EQ(Default15(-0.0), 0.0);
  // Random doubles through the number form and the reading of its token, as
  // a plain double property reads it.
  std::mt19937_64 rng(15);
  for (int i = 0; i < 20000; ++i) {
    const auto v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    char text[kMaxNumberLength];
    const std::string_view written(text, static_cast<std::size_t>(WriteNumber(text, v) - text));
    ASSERT_EQ(Bits(detail::FloatValue(written).ToDouble()), Bits(Default15(v))) << written;
  }
}

// Doubles at the edges: limits, their neighbours, subnormals, 15-digit ties,
// values that 15 digits do not tell apart, and zeros of both signs.
const double kDoubles[] = {
    DBL_MAX,
    -DBL_MAX,
    std::nextafter(DBL_MAX, 0.0),
    std::nextafter(std::nextafter(DBL_MAX, 0.0), 0.0),
    1.797693134862315e308,
    1.79769313486231e308,
    DBL_MIN,
    -DBL_MIN,
    std::nextafter(DBL_MIN, 0.0),  // the largest subnormal
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    3 * std::numeric_limits<double>::denorm_min(),
    1e-310,
    2.2250738585072e-308,
    0.1 + 0.2,
    3.141592653589793,
    9007199254740994.0,  // 2^53 + 2
    123456789012344.5,   // ties at the 16th digit
    1125899906842625.0,
    0.5 * 0x1p-17,
    999999999999999.5,
    1e15,
    1e-5,
    std::nextafter(1e-5, 0.0),
    1e23,
    -2.5,
    1.0,
    0.0,
    -0.0,
};

const float kSingles[] = {
    FLT_MAX,
    -FLT_MAX,
    std::nextafter(FLT_MAX, 0.0f),
    FLT_MIN,
    std::nextafter(FLT_MIN, 0.0f),
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    0.1f,
    16777217.0f,
    3.4028235e38f,
    1.0f,
    0.0f,
    -0.0f,
};

TEST_F(RoundTrip, DoublesAndSinglesAtTheirEdges) {
  for (double v : kDoubles) {
    TEdges object(nullptr);
    object.Plain = v;
    object.Exact = v;
    for (const auto& read : ReadBoth(object)) {
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(Bits(read->Exact), Bits(v)) << v;
      if (testvalues::kHardwareExtended) {
        EXPECT_EQ(Bits(read->Plain), Bits(Default15(v))) << v;
      }
    }
  }
  for (float v : kSingles) {
    TEdges object(nullptr);
    object.PlainSingle = v;
    object.ExactSingle = v;
    auto& item = static_cast<TExactItem&>(*object.Items.Add());
    item.F = v;
    for (const auto& read : ReadBoth(object)) {
      ASSERT_NE(read, nullptr);
      // 15 digits tell every single apart; only the sign of zero is lost.
      EXPECT_EQ(Bits(read->PlainSingle), Bits(v == 0 ? 0.0f : v)) << v;
      EXPECT_EQ(Bits(read->ExactSingle), Bits(v)) << v;
      EXPECT_EQ(Bits(static_cast<TExactItem&>(*read->Items.Items(0)).F), Bits(v)) << v;
    }
  }
}

TEST_F(RoundTrip, EveryOtherKindAtItsEdges) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  // Every code point of one and two UTF-8 bytes, the ends of the three- and
  // four-byte ranges and those around the surrogates.
  std::string utf8;
  auto add = [&utf8](char32_t c) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (char32_t c = 0; c < 0x800; ++c) add(c);
  for (char32_t c : {0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF}) add(c);

  struct Case {
    const char* what;
    std::function<void(TEdges&)> set;
    std::function<bool(const TEdges&, const TEdges&)> same;
  };
  const Case cases[] = {
      {"every byte", [&](TEdges& o) { o.Ansi = everyByte; },
       [](const TEdges& a, const TEdges& b) { return a.Ansi == b.Ansi; }},
      {"a long string", [](TEdges& o) { o.Ansi.assign(100000, 'q'); },
       [](const TEdges& a, const TEdges& b) { return a.Ansi == b.Ansi; }},
      {"Unicode", [&](TEdges& o) { o.Wide = utf8; },
       [](const TEdges& a, const TEdges& b) { return a.Wide == b.Wide; }},
      {"32-bit limits", [](TEdges& o) { o.I32 = INT32_MIN; },
       [](const TEdges& a, const TEdges& b) { return a.I32 == b.I32; }},
      {"32-bit limits", [](TEdges& o) { o.I32 = INT32_MAX; },
       [](const TEdges& a, const TEdges& b) { return a.I32 == b.I32; }},
      {"64-bit limits", [](TEdges& o) { o.I64 = INT64_MIN; },
       [](const TEdges& a, const TEdges& b) { return a.I64 == b.I64; }},
      {"64-bit limits", [](TEdges& o) { o.I64 = INT64_MAX; },
       [](const TEdges& a, const TEdges& b) { return a.I64 == b.I64; }},
      {"64-bit limits", [](TEdges& o) { o.I64 = std::int64_t{INT32_MAX} + 1; },
       [](const TEdges& a, const TEdges& b) { return a.I64 == b.I64; }},
      {"64-bit limits", [](TEdges& o) { o.I64 = std::int64_t{INT32_MIN} - 1; },
       [](const TEdges& a, const TEdges& b) { return a.I64 == b.I64; }},
      {"a boolean", [](TEdges& o) { o.Flag = true; },
       [](const TEdges& a, const TEdges& b) { return a.Flag == b.Flag; }},
      {"the last long name", [](TEdges& o) { o.Choice = static_cast<TLong>(63); },
       [](const TEdges& a, const TEdges& b) { return a.Choice == b.Choice; }},
      {"the widest set",
       [](TEdges& o) { o.Choices = rtl::TSet<TLong>::FromBits(~std::uint64_t{0}); },
       [](const TEdges& a, const TEdges& b) { return a.Choices == b.Choices; }},
      {"every byte",
       [](TEdges& o) {
         for (int b = 0; b < 256; ++b) o.Bytes.push_back(static_cast<std::byte>(b));
       },
       [](const TEdges& a, const TEdges& b) { return a.Bytes == b.Bytes; }},
      {"the longest property name", [](TEdges& o) { o.Long = -7; },
       [](const TEdges& a, const TEdges& b) { return a.Long == b.Long; }},
      {"the longest component name", [](TEdges& o) { o.SetName(std::string(255, 'N')); },
       [](const TEdges& a, const TEdges& b) { return a.Name() == b.Name(); }},
  };
  for (const Case& c : cases) {
    TEdges object(nullptr);
    c.set(object);
    for (const auto& read : ReadBoth(object)) {
      ASSERT_NE(read, nullptr) << c.what;
      EXPECT_TRUE(c.same(object, *read)) << c.what;
    }
  }
}

// The lines of a text, without their CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// A set goes on as many lines as reading needs, and only then: at 4093
// characters, the longest line that reading takes wherever it stands, a
// set's line stays as it is; one character more and each element after the
// first goes on a line of its own, one level deeper.
TEST_F(RoundTrip, SetsLongerThanALineAreBrokenBetweenElements) {
  auto textOf = [](std::size_t lineLength) {
    // "  S = [" then n names of 254 letters and one of the rest, ", " between.
    TObjectTextNode node;
    node.ClassName = "TEdges";
    std::vector<std::string> names;
    std::size_t left = lineLength - 8;  // indent, "S = ", the brackets
    while (left > 256) {
      names.push_back("N" + std::to_string(names.size()) + std::string(252, 'x'));
      names.back().resize(254, 'x');
      left -= 256;
    }
    names.push_back(std::string(left, 'z'));
    node.Properties.emplace_back("S", TObjectTextValue::Set(names));
    return FormatObjectText(node);
  };
  const std::vector<std::string> kept = LinesOf(textOf(4093));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].size(), 4093u);
  const std::vector<std::string> broken = LinesOf(textOf(4094));
  ASSERT_EQ(broken.size(), 2u + 16);
  EXPECT_EQ(broken[1].substr(0, 12), "  S = [N0xxx");
  EXPECT_EQ(broken[1].back(), ',');
  EXPECT_EQ(broken[2].substr(0, 6), "    N1");
  EXPECT_EQ(broken[16].substr(0, 5), "    z");
  EXPECT_EQ(broken[16].back(), ']');
  EXPECT_EQ(ParseObjectText(textOf(4094)).Properties[0].Value.Names().size(), 16u);

  // The widest set of the longest names: 64 lines, each short.
  TEdges object(nullptr);
  object.Choices = rtl::TSet<TLong>::FromBits(~std::uint64_t{0});
  const std::string text = ClassesToString(object);
  std::size_t longest = 0;
  for (const std::string& line : LinesOf(text)) longest = std::max(longest, line.size());
  EXPECT_LE(longest, std::string("  Choices = [").size() + 255 + 1);
  EXPECT_EQ(dynamic_cast<TEdges&>(*StringToClasses(text)).Choices, object.Choices);
  // A set that fits stays on its line.
  object.Choices = rtl::TSet<TLong>::FromBits(3);
  EXPECT_NE(ClassesToString(object).find("  Choices = [" + std::string(EnumNames(TLong{})[0]) +
                                         ", " + std::string(EnumNames(TLong{})[1]) + "]\r\n"),
            std::string::npos);
}

// An infinity or a NaN has no text that reads back: writing fails, in the
// tree and in the text alike, in either form.
TEST_F(RoundTrip, NonFiniteNumbersFailWhenWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::function<void(TEdges&)> set;
    const char* message;
  };
  const Case cases[] = {
      {[&](TEdges& o) { o.Plain = inf; },
       "Property TEdges.Plain holds INF, which object text does not carry"},
      {[&](TEdges& o) { o.Plain = -inf; },
       "Property TEdges.Plain holds -INF, which object text does not carry"},
      {[&](TEdges& o) { o.Exact = nan; },
       "Property TEdges.Exact holds NAN, which object text does not carry"},
      {[&](TEdges& o) { o.PlainSingle = static_cast<float>(nan); },
       "Property TEdges.PlainSingle holds NAN, which object text does not carry"},
      {[&](TEdges& o) { o.ExactSingle = static_cast<float>(-inf); },
       "Property TEdges.ExactSingle holds -INF, which object text does not carry"},
      {[&](TEdges& o) { static_cast<TExactItem&>(*o.Items.Add()).D = inf; },
       "Property TExactItem.D holds INF, which object text does not carry"},
  };
  for (const Case& c : cases) {
    TEdges object(nullptr);
    c.set(object);
    testsupport::ExpectBothWritersRefuse(object, c.message);
  }
}

}  // namespace
