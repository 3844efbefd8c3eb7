/*
 * Parses object text from strings and from sources that hand it out in pieces, and checks the
 * trees, the failures and the limits on names, lines and nesting. Larger tests run tables of cases
 * through a few helpers: ValueOf wraps one value in a minimal object, while Failure and
 * SourceFailure turn an exception into a "Class: message" string that ParserError and ConvertError
 * predict. Trees are mostly compared as Dump text, so a single comparison covers a whole subtree.
 * The tests share constants and helpers but no changing state; the locale test alters process-wide
 * settings and puts them back before it asserts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/writer.h>
#include "extended_value.h"
#include "sample_text.h"
#include "support/piece_source.h"
#include "support/tree_dump.h"

namespace {

using namespace std::string_literals;
using objecttext::MaxNameLength;
using objecttext::MaxNestingDepth;
using objecttext::ParseObjectText;
using objecttext::TNodeKind;
using objecttext::TObjectTextItem;
using objecttext::TObjectTextNode;
using objecttext::TObjectTextProperty;
using objecttext::TObjectTextValue;
using objecttext::TValueKind;
namespace msg = rtl::msg;
using V = TObjectTextValue;
using testsupport::Dump;
using testsupport::TPieceSource;
using testvalues::Ext;

// Pieces of 1 to 7 characters, in turn.
const std::vector<std::size_t> kSmallPieces{1, 2, 3, 4, 5, 6, 7};

// ---- helpers ----

std::string Syntax(std::string_view text, int line) {
  // The line is widened to 64 bits because the argument list takes integers in that type, and
  // brace initialisation accepts no narrowing.
  return rtl::Format(msg::ParseError, {text, std::int64_t{line}});
}

// "Kind: message" of the failure that parsing text ends in, or "no failure".
std::string Failure(std::string_view text) {
  // The parsed tree is dropped, since only the outcome matters here. Anything thrown that is not
  // an rtl::Exception passes through and fails the calling test, so it cannot be mistaken for an
  // expected failure.
  try {
    ParseObjectText(text);
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no failure";
}

// Gives the same strings as Failure for text that arrives through a source, so that both ways of
// reading can be held against one expected value.
std::string SourceFailure(objecttext::TTextSource& source) {
  try {
    ParseObjectText(source);
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "no failure";
}

// Builds what Failure returns for a syntax error. The line counts from 1 and is part of the
// message, so a failure reported on the wrong line does not match.
std::string ParserError(std::string_view text, int line) {
  return "EParserError: " + Syntax(text, line);
}
// Builds what Failure returns when a number token cannot be converted. These messages quote the
// token and carry no line. The pattern is a parameter here, hence the formatting call that takes
// it at run time.
std::string ConvertError(std::string_view pattern, std::string_view token) {
  return "EConvertError: " + rtl::FormatRuntime(pattern, {token});
}

// The value of the single property P of a one-line object text.
TObjectTextValue ValueOf(const std::string& valueText) {
  // The value is followed by a blank and the closing word on the same line, so a value that
  // swallows too much or stops too early makes the parse throw or changes the property count
  // checked next.
  TObjectTextNode node = ParseObjectText("object T P = " + valueText + " end");
  EXPECT_EQ(node.Properties.size(), 1u) << valueText;
  // EXPECT lets the function go on after a wrong count, so an empty list has to give a default
  // value instead of being indexed.
  return node.Properties.empty() ? V{} : node.Properties[0].Value;
}

// ---- the sample and round trips ----

TEST(Parser, SampleGivesItsTree) {
  const TObjectTextNode root = ParseObjectText(testing_fixtures::SampleObjectText());
  EXPECT_EQ(root.Kind, TNodeKind::Object);
  EXPECT_EQ(root.ClassName, "TTrackData");
  EXPECT_EQ(root.ObjectName, "");
  // The sample's header has no bracketed index, which must show as an absent position and not as
  // position 0.
  EXPECT_FALSE(root.ChildPos);
  EXPECT_TRUE(root.Children.empty());

  std::vector<std::string> names;
  for (const auto& p : root.Properties) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Creator", "Version", "HRef", "Text", "Time",
                                             "TrackList", "WayPointList"}));
  EXPECT_EQ(root.Properties[0].Value.Str(), u"-Trevol\u00ED- Marzuk");
  EXPECT_EQ(root.Properties[3].Value.Str(), u"Importaci\u00F3n de tracks");

  const auto& tracks = root.Properties[5].Value.Items();
  // ASSERT and not EXPECT, because the next line indexes the list and must not run when it is
  // short.
  ASSERT_EQ(tracks.size(), 2u);
  const auto& points = tracks[0].Properties[0].Value.Items();
  ASSERT_EQ(points.size(), 3u);
  // The floats in the expected text are produced by Dump itself from extended values. The
  // comparison is therefore on the value and does not depend on how Dump spells a float.
  EXPECT_EQ(Dump(points[1].Properties),
            "Lat=str '2.111';Lon=str '4.333';Ele=str '120';Time=str '01/01/2013 08:00:00';"
            "LatF=" +
                Dump(V::Extended(Ext(2.111L))) + ";LonF=" + Dump(V::Extended(Ext(4.333L))) + ";");
  EXPECT_EQ(Dump(tracks[1].Properties[3].Value), Dump(V::Integer(32768)));
  const auto& waypoints = root.Properties[6].Value.Items();
  ASSERT_EQ(waypoints.size(), 2u);
  EXPECT_EQ(waypoints[1].Properties[3].Name, "Desc");
  EXPECT_EQ(waypoints[1].Properties[3].Value.Str(), u"Waypoint 2 -Final-");
}

// Reading and then writing must be the identity, which holds only for text already in the writer's
// own layout: two blanks per level, CR LF line ends, sets joined by a comma and a blank, and
// upper-case hexadecimal. Input in another layout would read well but come back different.
TEST(Parser, WritingTheParsedTreeGivesTheTextBack) {
  // Covers the value kinds together with their awkward forms: a number beyond 32 bits, the three
  // suffixes, a string mixing quotes and codes, empty strings, sets and lists, nested lists, a
  // dotted property name, items with and without an index, and children with and without a name.
  const std::string everyKind =
      "object Root: TThing [2]\r\n"
      "  Int = 5\r\n"
      "  Big = -4294967296\r\n"
      "  Float = 2.5\r\n"
      "  Small = 1.5E-7\r\n"
      "  Single = 0.5s\r\n"
      "  Money = 15000c\r\n"
      "  When = 45000.5d\r\n"
      "  Str = 'it'#39's'#13#10'x'#8364\r\n"
      "  Empty = ''\r\n"
      "  Id = Red.Dark\r\n"
      "  No = False\r\n"
      "  Yes = True\r\n"
      "  Ref = nil\r\n"
      "  Var = Null\r\n"
      "  Style = [Bold, Italic, 3]\r\n"
      "  None = []\r\n"
      "  L = (\r\n"
      "    1\r\n"
      "    ()\r\n"
      "    (\r\n"
      "      'x')\r\n"
      "    <>)\r\n"
      "  Data = {00FF7A}\r\n"
      "  Font.Name = 'Arial'\r\n"
      "  Items = <\r\n"
      "    item [3]\r\n"
      "      A = 1\r\n"
      "    end\r\n"
      "    item\r\n"
      "    end>\r\n"
      "  inherited Kid: TKid\r\n"
      "    inline TInner [0]\r\n"
      "      X = 1\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n";
  for (const std::string& text : {testing_fixtures::SampleObjectText(), everyKind})
    EXPECT_EQ(objecttext::FormatObjectText(ParseObjectText(text)), text);
}

// ---- layout and words ----

TEST(Parser, KeywordsInAnyCaseAndAnyLayout) {
  // The conventionally laid out text is the reference for the variants below. It also uses the
  // word object as a property name inside an item, where no child block can start.
  const std::string expected = Dump(ParseObjectText(
      "object a: TFoo [3]\r\n  P = <\r\n    item [2]\r\n      object = 1\r\n    end>\r\n"
      "  inherited b: TBar\r\n  end\r\n  inline TBaz\r\n  end\r\nend\r\n"));
  // Pins the reference to a literal dump. Without it the variants could all agree with one another
  // on a wrong tree.
  EXPECT_EQ(expected,
            "object a:TFoo[3] P=coll<item[2] object=int 1; end >; inherited b:TBar  end "
            "inline :TBaz  end end");
  // The first variant leaves out every blank that is not needed to separate two words, and the
  // second puts line breaks or tabs between most tokens. Together they show that layout carries no
  // meaning.
  for (const char* text :
       {"OBJECT a:TFoo[3]P=<ITEM[2]object=1 END>INHERITED b:TBar End InLine TBaz eNd END",
        "Object\ta\n:\nTFoo\n[\n3\n]\nP\n=\n<\nItem\n[\n2\n]\nobject\n=\n1\nEnd\n>\nInherited "
        "b : TBar\nend INLINE TBaz end\nend"})
    EXPECT_EQ(Dump(ParseObjectText(text)), expected) << text;
}

// Object headers and collection items share the bracket syntax but treat negative numbers
// differently: -5 is kept as an item index yet gives no child position.
TEST(Parser, ChildPosAndItemIndex) {
  // One number is written in both places, with a separate expected result for the object and for
  // the item. An empty optional means that no index is reported.
  struct Case {
    std::string header, index;
    std::optional<std::int32_t> childPos, itemIndex;
  };
  const std::vector<Case> cases = {
      {"[0]", "[0]", 0, 0},
      {"[2147483647]", "[2147483647]", INT32_MAX, INT32_MAX},
      {"[-1]", "[-1]", std::nullopt, std::nullopt},  // -1 means no index
      {"[-5]", "[-5]", std::nullopt, -5},            // a negative position means none
      {"[$10]", "[$10]", 16, 16},
      {"[4294967296]", "[4294967296]", std::nullopt, std::nullopt},  // beyond 32 bits: none
  };
  for (const Case& c : cases) {
    TObjectTextNode node =
        ParseObjectText("object T " + c.header + " P = < item " + c.index + " end > end");
    // The two results are checked on one tree, so a header index that leaked into the item, or the
    // reverse, would show in the [-5] row.
    EXPECT_EQ(node.ChildPos, c.childPos) << c.header;
    EXPECT_EQ(node.Properties.at(0).Value.Items().at(0).Index, c.itemIndex) << c.index;
  }
}

// Items are gathered in pieces of a fixed size: long collections, and
// collections inside items of another, keep every item in order, each list
// at exactly its size, and a failure partway frees what was gathered.
TEST(Parser, LongAndNestedCollectionsKeepEveryItemInOrder) {
  // Outer items 1, 501 and 1001 satisfy i % 500 == 1, so three of the 1500 items hold an inner
  // collection of 700 items each. They open while the outer list is still being gathered.
  constexpr int kOuter = 1500, kInner = 700, kEvery = 500;
  std::string text = "object T\nP = <";
  for (int i = 0; i < kOuter; ++i) {
    text += "\nitem [" + std::to_string(i) + "]\nN = " + std::to_string(i);
    if (i % kEvery == 1) {
      text += "\nQ = <";
      // Only the first inner collection's items have an index, so that
      // those of the later ones are gathered where indexed ones stood.
      for (int k = 0; k < kInner; ++k)
        text += (i == 1 ? "\nitem [" + std::to_string(k) + "]" : "\nitem"s) +
                "\nM = " + std::to_string(k) + "\nend";
      text += ">";
    }
    text += "\nend";
  }
  text += ">\nend\n";

  const TObjectTextNode node = ParseObjectText(text);
  const std::vector<TObjectTextItem>& items = node.Properties.at(0).Value.Items();
  ASSERT_EQ(items.size(), std::size_t{kOuter});
  // Equal capacity and size show that the finished list carries no spare room from the gathering.
  EXPECT_EQ(items.capacity(), items.size());
  for (int i = 0; i < kOuter; ++i) {
    const TObjectTextItem& item = items[static_cast<std::size_t>(i)];
    ASSERT_EQ(item.Index, i);
    ASSERT_EQ(item.Properties.size(), i % kEvery == 1 ? 2u : 1u) << i;
    ASSERT_EQ(item.Properties[0].Value.Int(), i);
    if (item.Properties.size() == 1) continue;
    const std::vector<TObjectTextItem>& inner = item.Properties[1].Value.Items();
    ASSERT_EQ(inner.size(), std::size_t{kInner}) << i;
    EXPECT_EQ(inner.capacity(), inner.size());
    for (int k = 0; k < kInner; ++k) {
      // Collections of items 501 and 1001 must report no index at all. A number here would be one
      // left behind by the indexed items of the first inner collection.
      ASSERT_EQ(inner[static_cast<std::size_t>(k)].Index,
                i == 1 ? std::optional<std::int32_t>(k) : std::nullopt);
      ASSERT_EQ(inner[static_cast<std::size_t>(k)].Properties.at(0).Value.Int(), k) << i;
    }
  }

  // Cut inside the second inner collection: its items and the outer ones
  // gathered so far are all freed (the sanitizer build checks).
  const std::size_t cut = text.find("M = 650", text.find("Q = <", text.find("Q = <") + 1));
  // The nested searches step past the first inner collection to the second, inside outer item 501,
  // and then to its item 650. A missing marker would make the cut meaningless, so the test stops
  // here.
  ASSERT_NE(cut, std::string::npos);
  // The text now ends in a closing parenthesis where a value must start. Parsing therefore fails
  // with two collections still open and hundreds of items gathered in each.
  const std::string broken = text.substr(0, cut) + "M = )";
  EXPECT_NE(Failure(broken), "no failure");
}
TEST(Parser, PropertyPathsMayHaveBlanksAroundTheDots) {
  // The path also runs across a line break, and the stored name has its blanks removed. Identifier
  // values are stricter: "x .y" as a value is an error in SyntaxErrors.
  TObjectTextNode node = ParseObjectText("object T Font . Style\r\n.Bold = 1 end");
  EXPECT_EQ(node.Properties.at(0).Name, "Font.Style.Bold");
}

// ---- values ----

TEST(Parser, ValuesOfEveryKind) {
  // A value as it stands after the equals sign, and the tree value it must give. Kind and content
  // both count, so 5 and 5. are different results.
  struct Case {
    std::string text;
    TObjectTextValue expected;
  };
  // The smallest positive extended value, about 3.6E-4951. The text 4e-4951 rounds to it, while
  // 1e-4951 is less than half of it and becomes zero.
  const objecttext::TExtended denormMin{1, 0, false};
  // Some rows fix rules that are easy to break. A $ number is a 64-bit pattern, so sixteen F
  // digits give -1. Currency rounds halves to the even count: 0.5c gives 0, 1.5c and 2.5c both
  // give 2, and 2.5000001c gives 3. A character code of 65601 is reduced by 65536 to 65, the
  // letter A.
  const std::vector<Case> cases = {
      // integers
      {"12", V::Integer(12)},
      {"-0", V::Integer(0)},
      {"-2147483648", V::Integer(INT32_MIN)},
      {"2147483648", V::IntegerOf(2147483648LL)},
      {"-9223372036854775808", V::IntegerOf(INT64_MIN)},
      {"9223372036854775807", V::IntegerOf(INT64_MAX)},
      {"$FFFFFFFFFFFFFFFF", V::Integer(-1)},
      {"$7fffffffffffffff", V::IntegerOf(INT64_MAX)},
      {"$80000000", V::IntegerOf(2147483648LL)},
      {"$0000000000000010", V::Integer(16)},
      // floats
      {"2.5", V::Extended(Ext(2.5L))},
      {"2.111", V::Extended(Ext(2.111L))},
      {"-.5", V::Extended(Ext(-0.5L))},
      {"5.", V::Extended(Ext(5.0L))},
      {"-.", V::Extended(Ext(-0.0L))},  // the point alone is a number: zero
      {"1e", V::Extended(Ext(1.0L))},   // an exponent letter without digits is exponent 0
      {"1E+3", V::Extended(Ext(1000.0L))},
      {"25e-1", V::Extended(Ext(2.5L))},
      {"1.18e4932", V::Extended(Ext(1.18e4932L))},
      {"1E-5000", V::Extended(Ext(0.0L))},
      {"-1E-5000", V::Extended(Ext(-0.0L))},
      {"1e-99999999999999999999", V::Extended(Ext(0.0L))},
      {"1e-4940", V::Extended(Ext(1e-4940L))},  // subnormal, nearest representable
      {"264865359.58995876589e-4940", V::Extended(Ext(264865359.58995876589e-4940L))},
      {"4e-4951", V::Extended(denormMin)},
      {"1e-4951", V::Extended(Ext(0.0L))},
      // either side of 19 significant digits and of a power of ten up to 10^27
      {"9999999999999999999.", V::Extended(Ext(9999999999999999999.0L))},
      {"18446744073709551617.", V::Extended(Ext(18446744073709551617.0L))},  // halfway: to even
      {"0000000000000000000001.000000000000000001", V::Extended(Ext(1.000000000000000001L))},
      {"9223372036854775809e1", V::Extended(Ext(9223372036854775809e1L))},
      {"1234567890123456789e27", V::Extended(Ext(1234567890123456789e27L))},
      {"1234567890123456789e28", V::Extended(Ext(1234567890123456789e28L))},
      {"0.1", V::Extended(Ext(0.1L))},
      {"7.e-27", V::Extended(Ext(7e-27L))},
      {"7.e-28", V::Extended(Ext(7e-28L))},
      {"-0.0e27", V::Extended(Ext(-0.0L))},
      // suffixes
      {"1.5s", V::Single(1.5f)},
      {"0.1S", V::Single(0.1f)},
      {"3.4e38s", V::Single(3.4e38f)},
      {"1e-50s", V::Single(0.0f)},
      {"45000.5d", V::Date(45000.5)},
      {"7D", V::Date(7.0)},
      {"15000c", V::Currency(15000)},
      {"0.5c", V::Currency(0)},
      {"1.5c", V::Currency(2)},
      {"2.5c", V::Currency(2)},
      {"-2.5c", V::Currency(-2)},
      {"-1.5C", V::Currency(-2)},
      {"2.5000001c", V::Currency(3)},
      {"-9223372036854775808c", V::Currency(INT64_MIN)},
      // strings
      {"''", V::String(u"")},
      {"'it''s'", V::String(u"it's")},
      {"'it'#39's'", V::String(u"it's")},
      {"'a'#13#10'b'", V::String(u"a\r\nb")},
      {"#", V::String(std::u16string(1, u'\0'))},  // no digits: 0
      {"#065", V::String(u"A")},
      {"'Importaci'#243'n'", V::String(u"Importaci\u00F3n")},
      {"'Importaci\xF3n'", V::String(u"Importaci\u00F3n")},
      {"#8364", V::String(u"\u20AC")},
      {"#65601", V::String(u"A")},                 // modulo 65536
      {"'\x80'", V::String(u"\u20AC")},            // narrow: through the code page
      {"'\x80'#300", V::String(u"\u0080\u012C")},  // wide: the 8-bit code itself
      {"#127'\x9F'", V::String(u"\u007F\u0178")},  // 127 does not make it wide
      {"#128'\x9F'", V::String(u"\u0080\u009F")},  // 128 does
      {"'ab' + 'cd'", V::String(u"abcd")},
      {"'a' +\r\n  '\x80' + #256", V::String(u"a\u20AC\u0100")},  // each token on its own
      {"'\t\x01'", V::String(u"\t\u0001")},
      // identifiers and words
      {"Red", V::Ident("Red")},
      {"a.b_2._c", V::Ident("a.b_2._c")},
      {"FALSE", V::Word(TValueKind::False)},
      {"true", V::Word(TValueKind::True)},
      {"NIL", V::Word(TValueKind::Nil)},
      {"nULL", V::Word(TValueKind::Null)},
      {"True.x", V::Ident("True.x")},
      // sets, lists, binary, collections
      {"[]", V::Set({})},
      {"[a, B,5 ,$F,-3]", V::Set({"a", "B", "5", "$F", "-3"})},
      {"[99999999999999999999]", V::Set({"99999999999999999999"})},
      {"()", V::List({})},
      {"(1 'a'(2)[x]<>)", V::List({V::Integer(1), V::String(u"a"), V::List({V::Integer(2)}),
                                   V::Set({"x"}), V::Collection({})})},
      // strings in a list: one run, one run joined, doubled quotes, through the code page
      {"('\x80' 'ab' + 'cd' 'it''s' #128)", V::List({V::String(u"\u20AC"), V::String(u"abcd"),
                                                     V::String(u"it's"), V::String(u"\u0080")})},
      {"{}", V::Binary({})},
      {"{0aFf\r\n  10}", V::Binary({0x0A, 0xFF, 0x10})},
      {"<>", V::Collection({})},
      {"<item A = x end Item[1]end>",
       V::Collection(
           {TObjectTextItem{std::nullopt, {{"A", V::Ident("x")}}}, TObjectTextItem{1, {}}})},
  };
  // Comparing dumps keeps the sign of a zero and the kind visible, and gives a readable difference
  // when a row fails.
  for (const Case& c : cases) EXPECT_EQ(Dump(ValueOf(c.text)), Dump(c.expected)) << c.text;
}

TEST(Parser, NamesAreCutTo255Characters) {
  // The name has 300 characters, well past the limit, and starts with a different letter, so a cut
  // taken from the wrong end would be noticed.
  const std::string longName = "N" + std::string(299, 'a');
  const std::string cut = longName.substr(0, MaxNameLength);
  // Puts overlong names in each place that stores one: object name, class name, property path,
  // identifier value and set element. The ".b" after the first value lies wholly beyond the limit
  // and vanishes without an error.
  const TObjectTextNode node = ParseObjectText(
      "object " + longName + ": " + longName + " " + longName + " = " + longName + ".b" +
      "\r\n  A." + longName + " = [" + longName + "]\r\n  B = " + std::string(200, 'x') + "." +
      std::string(200, 'y') + "\r\nend");
  EXPECT_EQ(node.ObjectName, cut);
  EXPECT_EQ(node.ClassName, cut);
  EXPECT_EQ(node.Properties.at(0).Name, cut);
  EXPECT_EQ(node.Properties.at(0).Value.Name(), cut);
  // The limit applies to the joined path and not to its parts, so the leading "A." uses two of the
  // characters.
  EXPECT_EQ(node.Properties.at(1).Name, ("A." + longName).substr(0, MaxNameLength));
  EXPECT_EQ(node.Properties.at(1).Value.Names(), std::vector<std::string>{cut});
  // Both parts are within the limit alone, but joined they have 401 characters. With a limit of
  // 255 there remain 200 x, the dot and 54 y.
  EXPECT_EQ(node.Properties.at(2).Value.Name(),
            (std::string(200, 'x') + "." + std::string(200, 'y')).substr(0, MaxNameLength));
}

// ---- where reading stops ----

TEST(Parser, OnlyTheFirstObjectTextIsRead) {
  const std::string first = "object TFirst\r\n  A = 1\r\nend\r\n";
  // The rests are broken on purpose beyond their first token, for example a second object text
  // with stray signs, or an open quote after a single odd character. Reading them any further
  // would throw.
  for (const std::string& rest :
       {"object TSecond ) = = broken"s, "\x80 '"s, "\0object ) '"s, "end garbage"s, ""s})
    EXPECT_EQ(ParseObjectText(first + rest).ClassName, "TFirst");
  // The one token after the end is scanned, so an open quote there still fails.
  EXPECT_EQ(Failure(first + "  'open\r\nobject T end"), ParserError(msg::InvalidString, 4));
}

// The s suffix on these literals matters: it keeps the embedded zero and what follows it, where a
// plain literal converted to a string view would end at the zero.
TEST(Parser, CodeZeroEndsTheInput) {
  EXPECT_EQ(Failure("object T\r\n  A = 1\0\r\nend\r\n"s), ParserError(msg::IdentifierExpected, 2));
  EXPECT_EQ(Failure("object T\r\n  A = 'ab\0c'\r\nend\r\n"s), ParserError(msg::InvalidString, 2));
  EXPECT_EQ(Failure("object T A = {00\0 11} end"s), ParserError(msg::InvalidBinary, 1));
  EXPECT_EQ(Failure("\0object T end"s), ParserError(rtl::Format(msg::Expected, {"OBJECT"}), 1));
}

TEST(Parser, HugeRestAfterASmallFirstBlockIsNotRead) {
  std::string text = "object T\r\n  A = 1\r\nend next\r\n";
  while (text.size() < (1u << 20)) text += "junk that is never looked at\r\n";
  // The source counts the characters it hands out, which makes visible how far the parser has
  // read.
  TPieceSource source(text);
  EXPECT_EQ(ParseObjectText(source).Properties.size(), 1u);
  // The text is over a megabyte, yet no more than 4096 characters may be asked for. A caller can
  // thus take the first object text without paying for the rest.
  EXPECT_LE(source.Given(), 4096u);
}

// Small pieces split words, numbers, quoted strings and CR LF pairs at shifting places. A token
// cut by a piece boundary must come out as if it had been whole.
TEST(Parser, PiecesOfAnySizeGiveTheSameTree) {
  std::string longText = "object T\r\n";
  // String lengths cycle through 0 to 96, so the lines drift against the block boundaries and
  // tokens of different kinds land on them.
  for (int i = 0; i < 2000; ++i)
    longText += "  P" + std::to_string(i) + " = '" + std::string(i % 97, 'v') + "' + #243\r\n";
  longText += "  L = ('\x80' 'ab' + 'cd' 'it''s')\r\n  S = '\x80'\r\n";
  longText += "end\r\n";
  for (const std::string& text : {testing_fixtures::SampleObjectText(), longText}) {
    TPieceSource source(text, kSmallPieces);
    EXPECT_EQ(Dump(ParseObjectText(source)), Dump(ParseObjectText(text)));
    // The text ends right after its closing word, so the source must have been drained completely.
    // Together with the equal dumps this shows that no piece was skipped.
    EXPECT_EQ(source.Given(), text.size());
  }
}

// ---- reading in blocks ----

// "  <name> = 'xx...x'" of exactly n characters.
std::string PropertyLine(const std::string& name, std::size_t n) {
  // The head and the closing quote are part of the requested length. For the name A the head has 7
  // characters, so n = 4094 gives 4086 x between the quotes. n must exceed the head's length, or
  // the unsigned subtraction wraps.
  std::string head = "  " + name + " = '";
  return head + std::string(n - head.size() - 1, 'x') + "'";
}

// A one-line object text of exactly n characters.
std::string OneLine(std::size_t n) {
  // "object T" takes 8 characters and " end" takes 4, which is where the 12 comes from.
  return "object T" + PropertyLine("A", n - 12) + " end";
}

TEST(Parser, LinesAndBlocks) {
  // One text with the failure it must give; the name identifies the row, since the texts are too
  // long to print.
  struct Case {
    std::string name, text, failure;  // failure empty: reads
  };
  const std::string tooLong1 = ParserError(msg::LineTooLong, 1);
  const std::string tooLong2 = ParserError(msg::LineTooLong, 2);
  std::string filler;
  for (int i = 0; i < 1000; ++i) filler += "some more lines\n";
  std::string wideLines = "object T\r\n";
  // The property number grows from one digit to two, but PropertyLine shortens the value to match,
  // so all 40 lines have the same length and sit right at the limit.
  for (int i = 0; i < 40; ++i)
    wideLines +=
        PropertyLine(std::string("P").append(std::to_string(i)), 4093) + "\r\n";  // CR makes 4094
  // A line may have 4095 characters, counting its LF if it has one. Hence 4094 before a line break
  // pass and 4095 fail, while a last line without a break may have 4095 itself. The rows stand in
  // pairs on either side of this limit, and the last two show that it applies up to the token
  // after the end and no further.
  const std::vector<Case> cases = {
      {"4000 characters on one line", OneLine(4000), ""},
      {"4095 characters on one line", OneLine(4095), ""},
      {"4096 characters on one line", OneLine(4096), tooLong1},
      {"5000-character first line", OneLine(5000) + "\r\n", tooLong1},
      {"line of 4094 before more text", "object T\n" + PropertyLine("A", 4094) + "\nend\n" + filler,
       ""},
      {"line of 4095 before more text", "object T\n" + PropertyLine("A", 4095) + "\nend\n" + filler,
       tooLong2},
      {"line of 4095 ending the text", "object T\n" + PropertyLine("A", 4091) + " end", ""},
      {"line of 4096 ending the text", "object T\n" + PropertyLine("A", 4092) + " end", tooLong2},
      {"many lines of 4094", wideLines + "end\r\n", ""},
      {"long line after the token after the end", "object T end x\n" + std::string(5000, 'x'), ""},
      {"long line where the token after the end is", "object T end\n" + std::string(5000, 'x'),
       tooLong2},
  };
  // A whole text is cut into blocks where it stands, a source's text is
  // copied block by block: the blocks, and so the failures, are the same.
  for (const Case& c : cases) {
    const std::string expected = c.failure.empty() ? "no failure" : c.failure;
    EXPECT_EQ(Failure(c.text), expected) << c.name;
    // A fresh source is needed for the second run, because reading uses it up.
    TPieceSource source(c.text);
    EXPECT_EQ(SourceFailure(source), expected) << c.name << ", from a source";
  }
  // Forty lines at the limit span many blocks, so the count shows that no property is lost or read
  // twice where blocks meet.
  EXPECT_EQ(ParseObjectText(wideLines + "end\r\n").Properties.size(), 40u);
  // Of the 4095 characters, 12 belong to the object's own words, 7 to the property's head and 1 to
  // the closing quote, which leaves 4075 for the string.
  EXPECT_EQ(ParseObjectText(OneLine(4095)).Properties.at(0).Value.Str().size(), 4095u - 20);
}

// ---- failures ----

TEST(Parser, SyntaxErrors) {
  // The message is a view, so whatever it points to must live as long as the table.
  struct Case {
    std::string text;
    std::string_view message;
    int line;
  };
  // The formatted messages are kept in named strings for that reason. Formatting them inside the
  // table would leave the views pointing at destroyed temporaries.
  const std::string object = rtl::Format(msg::Expected, {"OBJECT"});
  const std::string item = rtl::Format(msg::Expected, {"item"});
  const std::string equals = rtl::Format(msg::CharExpected, {"="});
  const std::string bracket = rtl::Format(msg::CharExpected, {"]"});
  const std::string comma = rtl::Format(msg::CharExpected, {","});
  const std::vector<Case> cases = {
      {"", object, 1},
      {" \t \x01 ", object, 1},
      {"\r\n\r\n", object, 3},  // at the end of the text: 1 plus all its LFs
      {"end", object, 1},
      {"TFoo", object, 1},
      {"object TA\r\n  object TB\r\n  end\r\n  P = 1\r\nend", object, 4},
      {"object T\r\n  P = <\r\n    x\r\n  >\r\nend", item, 3},
      {"object T P = < item end 5 > end", item, 1},
      {"object", msg::IdentifierExpected, 1},
      {"object\r\n5 end", msg::IdentifierExpected, 2},
      {"object a: 'b' end", msg::IdentifierExpected, 1},
      {"object T\r\n  A = 1\r\n", msg::IdentifierExpected, 3},
      {"object T\r\n  A = 1", msg::IdentifierExpected, 2},
      {"object T\r\n  LatF = 2,5\r\nend", msg::IdentifierExpected, 2},
      {"object T A. = 1 end", msg::IdentifierExpected, 1},
      {"object T A.5 = 1 end", msg::IdentifierExpected, 1},
      {"object T P = [a,] end", msg::IdentifierExpected, 1},
      {"object T P = [1.5] end", msg::IdentifierExpected, 1},
      {"object T P = ['a'] end", msg::IdentifierExpected, 1},
      {"object T P = x. end", msg::IdentifierExpected, 1},
      {"object T P = x.5 end", msg::IdentifierExpected, 1},
      {"object T P = x .y end", msg::IdentifierExpected, 1},
      {"object T P = <item A = 1> end", msg::IdentifierExpected, 1},
      {"object T P = <item\r\n", msg::IdentifierExpected, 2},
      {"object T\r\n  A 1\r\nend", equals, 2},
      {"object T item end", equals, 1},
      {"object T [1 end", bracket, 1},
      {"object T P = <item [2 A = 1 end> end", bracket, 1},
      {"object T P = [a b] end", comma, 1},
      {"object T P = [a.b] end", comma, 1},
      {"object T P = [a\r\n", comma, 2},
      {"object T [x] end", msg::NumberExpected, 1},
      {"object T [1.5] end", msg::NumberExpected, 1},
      {"object T P = <item [] end> end", msg::NumberExpected, 1},
      {"object T\r\n  A = 'x' +\r\n  1\r\nend", msg::StringExpected, 3},
      {"object T A = 'x' + + 'y' end", msg::StringExpected, 1},
      {"object T A = + 'x' end", msg::InvalidPropertyValue, 1},
      {"object T A = , end", msg::InvalidPropertyValue, 1},
      {"object T A = ) end", msg::InvalidPropertyValue, 1},
      {"object T A = = end", msg::InvalidPropertyValue, 1},
      {"object T A = > end", msg::InvalidPropertyValue, 1},
      {"object T A = .5 end", msg::InvalidPropertyValue, 1},
      {"object T A = \x80 end", msg::InvalidPropertyValue, 1},
      {"object T A = ( 1 2", msg::InvalidPropertyValue, 1},
      {"object T\r\n  A =\r\n", msg::InvalidPropertyValue, 3},
      {"object T A = {0} end", msg::InvalidBinary, 1},
      {"object T A = {0 1} end", msg::InvalidBinary, 1},
      {"object T A = {00\r\nzz} end", msg::InvalidBinary, 2},
      {"object T A = {00\r\n", msg::InvalidBinary, 2},
      {"object T\r\n  A = 'abc\r\n'\r\nend", msg::InvalidString, 2},
      {"object T\r\n  A = 'ab' + 'abc", msg::InvalidString, 2},
      {"object T\r\n  A = 'a'#13'abc\rx'", msg::InvalidString, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Failure(c.text), ParserError(c.message, c.line)) << c.text;
}

TEST(Parser, AnEmptyViewWithoutDataIsAnEmptyText) {
  // A default view has a null data pointer as well as length zero, a different input from the
  // empty literal in SyntaxErrors.
  EXPECT_EQ(Failure(std::string_view{}), ParserError(rtl::Format(msg::Expected, {"OBJECT"}), 1));
}

TEST(Parser, MessagesReadAsWritten) {
  // The messages are spelled out here, whereas other tests build them from the same patterns as
  // the parser and would not notice a changed wording.
  EXPECT_EQ(Failure("object T\r\n  A = 1\r\n"), "EParserError: Identifier expected on line 3");
  EXPECT_EQ(Failure("object T P = 1-2 end"),
            "EConvertError: '1-2' is not a valid floating point value");
}

TEST(Parser, NumberConversionErrors) {
  // The token is what the message must quote. It can be shorter than the value: a suffix is left
  // out, so 1e39s is reported as 1e39, and "- 1" is reported as a lone minus.
  struct Case {
    std::string value;
    std::string_view pattern;
    std::string token;
  };
  const auto integer = msg::InvalidInteger;
  const auto floating = msg::InvalidFloat;
  // The digit count of a $ number is limited as well as its size, so seventeen zeros fail although
  // their value is zero. A currency is rounded before its range is tested: 9223372036854775807.5
  // is a half that goes to the even neighbour, 9223372036854775808, one more than 64 signed bits
  // hold.
  const std::vector<Case> cases = {
      {"9223372036854775808", integer, "9223372036854775808"},
      {"-9223372036854775809", integer, "-9223372036854775809"},
      {"-", integer, "-"},
      {"- 1", integer, "-"},
      {"$", integer, "$"},
      {"$10000000000000000", integer, "$10000000000000000"},  // 17 digits
      {"$00000000000000000", integer, "$00000000000000000"},
      {"1-2", floating, "1-2"},
      {"1.2.3", floating, "1.2.3"},
      {"5e3e3", floating, "5e3e3"},
      {"1e+-3", floating, "1e+-3"},
      {"-e5", floating, "-e5"},
      {"1.5-c", floating, "1.5-"},
      {"1e4933", floating, "1e4933"},
      {"-1.19e4932", floating, "-1.19e4932"},
      {"1e99999999999999999999", floating, "1e99999999999999999999"},
      {"1e39s", floating, "1e39"},      // single overflow
      {"3.5e38S", floating, "3.5e38"},  // beyond the largest single by more than half a step
      {"1e309d", floating, "1e309"},    // date overflow
      {"1e19c", floating, "1e19"},      // currency count outside 64 bits
      {"9223372036854775807.5c", floating, "9223372036854775807.5"},
      {"-9223372036854775808.6c", floating, "-9223372036854775808.6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Failure("object T\r\n  P = " + c.value + "\r\nend"), ConvertError(c.pattern, c.token))
        << c.value;
  // Indexes use the same integer conversion as values and fail with the same message. An index
  // that fits 64 bits but not 32 is merely dropped, as ChildPosAndItemIndex shows.
  EXPECT_EQ(Failure("object T [99999999999999999999] end"),
            ConvertError(integer, "99999999999999999999"));
  EXPECT_EQ(Failure("object T P = <item [-] end> end"), ConvertError(integer, "-"));
}

// ---- nesting ----

TEST(Parser, NestingIsLimited) {
  // A way of nesting, given as a function that writes a text with the requested number of levels.
  // Opening one level per line lets the expected line number reveal which level was refused.
  struct Shape {
    const char* name;
    std::string (*text)(int levels);  // level k opens on line 1 + k
  };
  const Shape shapes[] = {
      {"lists",
       [](int n) {
         std::string t = "object T\nP = ";
         for (int i = 0; i < n; ++i) t += "(\n";
         t += "1";
         return t + std::string(n, ')') + "\nend";
       }},
      {"collections",
       [](int n) {
         // A collection and the item inside it count as one level together. The break after each
         // opening sign puts the next collection one line lower.
         std::string t = "object T\nP = ";
         for (int i = 0; i < n; ++i) t += "<\nitem Q = ";
         t += "1";
         for (int i = 0; i < n; ++i) t += " end>\n";
         return t + "\nend";
       }},
      {"child blocks",
       [](int n) {
         // The outer object T is not a level itself, so n child blocks stand below it and one more
         // closing word is needed than the second loop writes.
         std::string t = "object T\n";
         for (int i = 0; i < n; ++i) t += "object C\n";
         for (int i = 0; i < n; ++i) t += "end\n";
         return t + "end";
       }},
      {"mixed",
       [](int n) {
         // The first third of the levels are child blocks and the rest alternate between lists and
         // collections, which shows that the kinds share a single depth count. Separate counts
         // would let this shape go too deep without an error.
         std::string t = "object T\n";
         int opened = 0;
         for (; opened < n / 3; ++opened) t += "object C\n";
         t += "P = ";
         for (; opened < n; ++opened) t += (opened % 2) ? "(\n" : "<\nitem Q = ";
         t += "1";
         // Close in reverse order of opening.
         std::string closing;
         // Uses the parity test of the opening loop, counted downwards, so that a list is closed
         // by a parenthesis and a collection by its end and angle bracket.
         for (int k = n - 1; k >= n / 3; --k) closing += (k % 2) ? ")\n" : " end>\n";
         t += closing;
         // Runs n / 3 + 1 times: once for each child block and once for the outer object.
         for (int k = 0; k <= n / 3; ++k) t += "\nend";
         return t;
       }},
  };
  const std::string tooDeep = ParserError(
      rtl::Format(msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}), 1 + (MaxNestingDepth + 1));
  for (const Shape& shape : shapes) {
    EXPECT_EQ(Failure(shape.text(MaxNestingDepth)), "no failure") << shape.name;
    EXPECT_EQ(Failure(shape.text(MaxNestingDepth + 1)), tooDeep) << shape.name;
  }

  // The deepest list is really there.
  TObjectTextNode node = ParseObjectText(shapes[0].text(MaxNestingDepth));
  // The pointer walks into the tree held by node, so node has to outlive the loop.
  const TObjectTextValue* v = &node.Properties.at(0).Value;
  for (int i = 0; i < MaxNestingDepth; ++i) {
    // Both checks are fatal because the step below reads the first element of a list.
    ASSERT_EQ(v->Kind(), TValueKind::List) << i;
    ASSERT_EQ(v->Values().size(), 1u) << i;
    v = &v->Values()[0];
  }
  EXPECT_EQ(Dump(*v), Dump(V::Integer(1)));
}

// The depth limit must stop the parser long before the input ends. Without it, recursion as deep
// as the input could exhaust the stack.
TEST(Parser, AMillionOpenParenthesesFailCleanly) {
  std::string text = "object T\nP = ";
  // The line breaks keep each line at 100 parentheses, far from the length limit, so the failure
  // can only come from the nesting.
  for (int line = 0; line < 10'000; ++line) text += std::string(100, '(') + "\n";
  // The first 100 stand on line 2, so the one too many stands on line 12.
  EXPECT_EQ(Failure(text),
            ParserError(rtl::Format(msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}),
                        2 + MaxNestingDepth / 100));
}

// ---- locale ----

TEST(Parser, FloatsIgnoreTheLocale) {
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",      "fr_FR.UTF-8",
                                    "es_ES.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
  // The name is copied because setlocale returns a pointer to storage that later calls may
  // overwrite.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : candidates) {
    // setlocale gives null for a locale that is not installed. One that is installed may still use
    // a point as its separator, so the separator is checked as well.
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point == std::string(",")) {
      found = name;
      break;
    }
  }
  if (!found) {
    // The search may have left the last installed candidate active, so the old locale has to come
    // back before the test is skipped.
    std::setlocale(LC_ALL, savedC.c_str());
    GTEST_SKIP() << "no locale with ',' as decimal separator is installed";
  }
  // Sets the C++ global locale too, since streams take theirs from it and not from setlocale.
  const std::locale savedCpp = std::locale::global(std::locale(found));
  // The results are stored as text now and compared after the locales are restored. The parsed
  // side is thus dumped under the comma locale and the expected side under the old one, and they
  // must still be equal.
  std::string results = Dump(ValueOf("2.5")) + Dump(ValueOf("1.5e3s")) + Dump(ValueOf("0.5d")) +
                        Dump(ValueOf("2.5c"));
  // A comma must not become a decimal separator just because the locale says so: 2 is read as the
  // whole value, and the comma is refused.
  std::string failure = Failure("object T P = 2,5 end");
  std::locale::global(savedCpp);
  // The C locale is restored last because setting a named C++ global locale also changes it.
  std::setlocale(LC_ALL, savedC.c_str());
  EXPECT_EQ(results, Dump(V::Extended(Ext(2.5L))) + Dump(V::Single(1500.0f)) + Dump(V::Date(0.5)) +
                         Dump(V::Currency(2)));
  EXPECT_EQ(failure, ParserError(msg::IdentifierExpected, 1));
}

}  // namespace
