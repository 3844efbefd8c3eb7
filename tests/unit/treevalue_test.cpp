/*
 * Checks the value type of the object text tree: that copies, moves and assignments keep the
 * content, that accessors reject a wrong kind, and that strings give back the units they were made
 * from. The first tests draw on one shared list of sample values, rebuilt on each call, and
 * compare values through their dumped text. The string tests go around the size where a value
 * stops holding its units in itself, and compare code page conversion with the library's own byte
 * converter. The last test gets its strings from the parser instead of building them directly.
 */
#include <objecttext/parser.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/tree_dump.h"

namespace {

using objecttext::TExtended;
using objecttext::TObjectTextItem;
using objecttext::TObjectTextValue;
using objecttext::TValueKind;
using testsupport::Dump;

// One value of every kind, the strings on both sides of what a value holds
// in itself (22 one-byte units, 11 two-byte ones).
std::vector<TObjectTextValue> EveryKind() {
  std::vector<TObjectTextValue> inner;
  // 30 two-byte units are past the 11 held inside a value, so the list also carries an element
  // with outside storage.
  inner.push_back(TObjectTextValue::String(std::u16string(30, u'\u0101')));
  inner.push_back(TObjectTextValue::Integer(3));
  std::vector<TObjectTextItem> items(1);
  items[0].Index = 2;
  items[0].Properties.emplace_back("S", TObjectTextValue::String(std::u16string(40, u'x')));
  std::vector<TObjectTextValue> values;
  values.push_back(TObjectTextValue());
  values.push_back(TObjectTextValue::Integer(-7));
  // Below the 32-bit minimum of -2147483648, so this value needs 64 bits.
  values.push_back(TObjectTextValue::IntegerOf(-5000000000));
  values.push_back(TObjectTextValue::Extended(TExtended::FromDouble(2.5)));
  values.push_back(TObjectTextValue::Single(0.1f));
  values.push_back(TObjectTextValue::Currency(15000));
  values.push_back(TObjectTextValue::Date(41275.5));
  values.push_back(TObjectTextValue::String(u""));
  // The next four strings sit in pairs on the limit and one past it: 22 and 23 units that fit one
  // byte, then 11 and 12 that need two.
  values.push_back(TObjectTextValue::String(std::u16string(22, u'\u00FF')));
  values.push_back(TObjectTextValue::String(std::u16string(23, u'a')));
  values.push_back(TObjectTextValue::String(std::u16string(11, u'\u20AC')));
  values.push_back(TObjectTextValue::String(std::u16string(12, u'\uFFFF')));
  values.push_back(TObjectTextValue::Ident("clRed"));
  values.push_back(TObjectTextValue::Word(TValueKind::True));
  values.push_back(TObjectTextValue::Set({"Bold", "Italic"}));
  values.push_back(TObjectTextValue::List(std::move(inner)));
  values.push_back(TObjectTextValue::Binary({0x00, 0xAB}));
  values.push_back(TObjectTextValue::Collection(std::move(items)));
  return values;
}

// Assigns every sample to every other, itself included, so each kind is replaced by each other
// kind once by copy and once by move.
TEST(TreeValue, CopiesMovesAndAssignsAcrossKinds) {
  // std::vector moves copyable elements when it grows only if the move cannot throw; otherwise it
  // copies them, with whole subtrees here.
  static_assert(std::is_nothrow_move_constructible_v<TObjectTextValue>);
  static_assert(std::is_nothrow_move_assignable_v<TObjectTextValue>);
  const std::vector<TObjectTextValue> all = EveryKind();
  for (const TObjectTextValue& a : all) {
    SCOPED_TRACE(Dump(a));
    TObjectTextValue copy(a);
    EXPECT_EQ(Dump(copy), Dump(a));
    TObjectTextValue moved(std::move(copy));
    EXPECT_EQ(Dump(moved), Dump(a));
    // The source of a move must end as Nil, which is more than the valid but unspecified state
    // that library types usually promise.
    EXPECT_EQ(copy.Kind(), TValueKind::Nil);
    for (const TObjectTextValue& b : all) {
      SCOPED_TRACE(Dump(b));
      TObjectTextValue target(b);
      target = a;
      EXPECT_EQ(Dump(target), Dump(a));
      // The target holds a's content by now, so this move goes the opposite way, from b over a.
      TObjectTextValue source(b);
      target = std::move(source);
      EXPECT_EQ(Dump(target), Dump(b));
      EXPECT_EQ(source.Kind(), TValueKind::Nil);
    }
    TObjectTextValue self(a);
    TObjectTextValue& alias = self;  // no warning for assigning a value to itself
    self = alias;
    EXPECT_EQ(Dump(self), Dump(a));
    // A move onto itself must keep the value, although a move to another value leaves Nil behind.
    self = std::move(alias);
    EXPECT_EQ(Dump(self), Dump(a));
  }
}

// The right side lives in the list that the left side owns. An assignment that dropped the old
// list before taking the element would read freed memory.
TEST(TreeValue, TakesAPartOfItself) {
  auto nested = [] {
    std::vector<TObjectTextValue> inner;
    inner.push_back(TObjectTextValue::String(std::u16string(40, u'q')));
    return TObjectTextValue::List(std::move(inner));
  };
  TObjectTextValue moved = nested();
  moved = std::move(moved.Values()[0]);
  EXPECT_EQ(moved.Str(), std::u16string(40, u'q'));
  TObjectTextValue copied = nested();
  copied = copied.Values()[0];
  EXPECT_EQ(copied.Str(), std::u16string(40, u'q'));
}

// Each accessor reads its own kinds and refuses every other, so that a
// caller's mistake is an exception rather than bytes read as another type.
TEST(TreeValue, AccessorsRefuseOtherKinds) {
  using K = TValueKind;
  // One accessor with the kinds it must read. The lambdas capture nothing, so they convert to the
  // plain function pointer.
  struct Accessor {
    const char* name;
    std::vector<K> kinds;
    void (*read)(const TObjectTextValue&);
  };
  const Accessor accessors[] = {
      {"Int",
       {K::Integer, K::Int64, K::Currency},
       [](const TObjectTextValue& v) { (void)v.Int(); }},
      {"ExtendedValue", {K::Extended}, [](const TObjectTextValue& v) { (void)v.ExtendedValue(); }},
      {"SingleValue", {K::Single}, [](const TObjectTextValue& v) { (void)v.SingleValue(); }},
      {"DateValue", {K::Date}, [](const TObjectTextValue& v) { (void)v.DateValue(); }},
      {"Str", {K::String}, [](const TObjectTextValue& v) { (void)v.Str(); }},
      {"Units", {K::String}, [](const TObjectTextValue& v) { (void)v.Units(); }},
      {"Name", {K::Ident}, [](const TObjectTextValue& v) { (void)v.Name(); }},
      {"Names", {K::Set}, [](const TObjectTextValue& v) { (void)v.Names(); }},
      {"Values", {K::List}, [](const TObjectTextValue& v) { (void)v.Values(); }},
      {"Bytes", {K::Binary}, [](const TObjectTextValue& v) { (void)v.Bytes(); }},
      {"Items", {K::Collection}, [](const TObjectTextValue& v) { (void)v.Items(); }},
  };
  for (const TObjectTextValue& v : EveryKind()) {
    SCOPED_TRACE(Dump(v));
    for (const Accessor& a : accessors) {
      SCOPED_TRACE(a.name);
      // Nil and True are in no accessor's list, so those two samples must be refused by all of
      // them.
      if (std::find(a.kinds.begin(), a.kinds.end(), v.Kind()) != a.kinds.end())
        EXPECT_NO_THROW(a.read(v));
      else
        EXPECT_THROW(a.read(v), std::bad_variant_access);
    }
  }
}

// Every length around the held limit, of units that need one byte and of
// units that need two, reads back the same, unit by unit too.
TEST(TreeValue, StringsKeepTheirUnits) {
  // The first three units fit one byte and the last three do not. 0xD800 is half of a surrogate
  // pair, so it also shows that units are kept without being checked as UTF-16.
  for (const char16_t unit : {u'a', u'\u0080', u'\u00FF', u'\u0100', u'\u20AC', char16_t{0xD800}}) {
    for (std::size_t n : {0, 1, 10, 11, 12, 21, 22, 23, 64, 1000}) {
      SCOPED_TRACE(std::to_string(unit) + " x " + std::to_string(n));
      std::u16string s(n, u'z');
      // One unit in the middle decides the width of the whole string: for n = 12 it is s[6], with
      // 'z' everywhere else.
      if (n != 0) s[n / 2] = unit;
      const TObjectTextValue v = TObjectTextValue::String(s);
      EXPECT_EQ(v.Kind(), TValueKind::String);
      EXPECT_EQ(v.Str(), s);
      const objecttext::TStringUnits units = v.Units();
      // Stops here on a wrong size, since the loop below indexes up to n.
      ASSERT_EQ(units.Size(), n);
      // With n = 0 the unit was never placed, and an empty string counts as narrow whatever the
      // unit.
      EXPECT_EQ(units.IsNarrow(), unit <= 0xFF || n == 0);
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(units[i], s[i]);
      EXPECT_EQ(TObjectTextValue(v).Str(), s);
    }
  }
}

// NarrowString takes a byte as its own code, while AnsiString sends it through the code page, so
// the two differ for bytes such as 0x80.
TEST(TreeValue, NarrowAndAnsiStrings) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  std::u16string latin1;
  for (int b = 0; b < 256; ++b) latin1 += static_cast<char16_t>(b);
  EXPECT_EQ(TObjectTextValue::NarrowString(bytes).Str(), latin1);
  EXPECT_TRUE(TObjectTextValue::NarrowString(bytes).Units().IsNarrow());
  // The code page maps 0x80 to 0x9F elsewhere, mostly above 255.
  EXPECT_EQ(TObjectTextValue::AnsiString(bytes).Str(), rtl::AnsiToUnicode(bytes));
  EXPECT_EQ(TObjectTextValue::AnsiString("\x80").Str(), u"\u20AC");
  // 0x81 keeps its own code, so a byte from the remapped range does not by itself make a string
  // wide.
  EXPECT_EQ(TObjectTextValue::AnsiString("\x81\xF1").Str(), u"\u0081\u00F1");
  EXPECT_TRUE(TObjectTextValue::AnsiString("\x81\xF1").Units().IsNarrow());
  EXPECT_EQ(TObjectTextValue::AnsiString("").Str(), u"");
  // One byte at each place of strings of every length up to past two words
  // and past the held limit.
  for (std::size_t n = 1; n <= 23; ++n) {
    for (std::size_t at = 0; at < n; ++at) {
      // The bytes at both edges of the range 0x80 to 0x9F, and their neighbours just outside it.
      for (const char b : {'\x7F', '\x80', '\x9F', '\xA0'}) {
        std::string ansi(n, 'a');
        ansi[at] = b;
        SCOPED_TRACE(ansi);
        EXPECT_EQ(TObjectTextValue::AnsiString(ansi).Str(), rtl::AnsiToUnicode(ansi));
        const std::u16string units = rtl::AnsiToUnicode(ansi);
        EXPECT_EQ(TObjectTextValue::AnsiString(ansi).Units().IsNarrow(),
                  std::all_of(units.begin(), units.end(), [](char16_t c) { return c <= 0xFF; }));
      }
    }
  }
}

// Parsed strings: narrow tokens are code page bytes, a wide token's quoted
// bytes are their own codes, whichever way the join goes.
TEST(TreeValue, ParsedStringsAreTheirUnits) {
  // A property value as source text, with the units that parsing must give. #300 is 0x012C and
  // needs two bytes, so joining it to a narrow token, before or after, must still leave byte 0x80
  // as U+20AC.
  struct Case {
    std::string text;
    std::u16string units;
  };
  for (const Case& c : std::vector<Case>{
           {"'\x80\xF1'", u"\u20AC\u00F1"},
           {"'\x80' + #300", u"\u20AC\u012C"},
           {"#300 + '\x80'", u"\u012C\u20AC"},
           {"'\xF1'#200", u"\u00F1\u00C8"},
           {"'" + std::string(30, '\xE9') + "'#65", std::u16string(30, u'\u00E9') + u"A"},
       }) {
    SCOPED_TRACE(c.text);
    const objecttext::TObjectTextNode node =
        objecttext::ParseObjectText("object T\r\n  S = " + c.text + "\r\nend\r\n");
    EXPECT_EQ(node.Properties.at(0).Value.Str(), c.units);
  }
}

}  // namespace
