// Hostile texts: huge, deep, long-lined, odd bytes. Each either reads or
// fails with its exact kind and message, without exhausting the stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include "support/sanitizers.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;
namespace msg = rtl::msg;

namespace {

constexpr bool kSanitized = testsupport::kAddressSanitizer;

// Size of the huge-text case in megabytes: 100, or 16 under the sanitizers,
// which make it several times slower; TRACKDEMO_HOSTILE_MB overrides both.
std::size_t HugeTextMegabytes() {
  if (const char* env = std::getenv("TRACKDEMO_HOSTILE_MB")) return std::strtoul(env, nullptr, 10);
  return kSanitized ? 16 : 100;
}

std::string ParseFailure(std::string_view text, int line) {
  return rtl::Format(msg::ParseError, {text, std::int64_t{line}});
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Runs action and checks that it fails with kind E and exactly message.
// Any other kind escapes and fails the test.
template <class E>
void ExpectFailure(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure; expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

void ExpectParseFailure(const std::string& text, const std::string& message) {
  ExpectFailure<rtl::EParserError>([&] { ParseObjectText(text); }, message);
}

const TObjectTextValue& OnlyValue(const TObjectTextNode& node) {
  EXPECT_EQ(node.Properties.size(), 1u);
  return node.Properties.at(0).Value;
}

// ---- nesting ----

constexpr std::size_t kMillion = 1'000'000;

// Texts nested depth levels deep, one opening token a line, so that level k
// opens on line k + 1 and the level past the limit on MaxNestingDepth + 2.
std::string DeepLists(std::size_t depth) {
  return "object T\r\n  P = (\r\n" + Repeat("(\r\n", depth - 1) + Repeat(")\r\n", depth) +
         "end\r\n";
}
std::string DeepCollections(std::size_t depth) {
  return "object T\r\n  P = <\r\n" + Repeat("item Q = <\r\n", depth - 1) + ">\r\n" +
         Repeat("end>\r\n", depth - 1) + "end\r\n";
}
std::string DeepChildren(std::size_t depth) {
  return "object TTrackData\r\n" + Repeat("object TComponent\r\n", depth) +
         Repeat("end\r\n", depth + 1);
}

TEST(Hostile, MillionLevelsOfNestingFailAtTheLimit) {
  const std::string message = ParseFailure(
      rtl::Format(msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}), MaxNestingDepth + 2);
  struct Case {
    const char* what;
    std::string (*make)(std::size_t depth);
  };
  for (const Case& c : std::vector<Case>{{"lists", DeepLists},
                                         {"collections", DeepCollections},
                                         {"child blocks", DeepChildren}}) {
    SCOPED_TRACE(c.what);
    const std::string text = c.make(kMillion);
    ExpectParseFailure(text, message);
    ExpectFailure<rtl::EParserError>([&] { StringToClasses(text); }, message);
  }
}

TEST(Hostile, ChildBlocksAtTheNestingLimitAllBelongToTheRoot) {
  auto root = StringToClasses(DeepChildren(MaxNestingDepth));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ComponentCount(), MaxNestingDepth);
}

// ---- size ----

TEST(Hostile, HugeFirstBlockReads) {
  // Tracks of a 1000-character name and one point each, until the text holds
  // the wanted size; every line stays far below the line limit.
  const std::string name(1000, 'n');
  const std::string track = "    item\r\n      TrackName = '" + name +
                            "'\r\n      PaintWidth = 3\r\n      TrackPoints = <\r\n"
                            "        item\r\n          Lat = '1.5'\r\n        end>\r\n    end\r\n";
  const std::size_t tracks = HugeTextMegabytes() * 1024 * 1024 / track.size();
  std::string text = "object TTrackData\r\n  TrackList = <\r\n";
  text.reserve(text.size() + tracks * track.size() + 32);
  for (std::size_t i = 0; i < tracks; ++i) text += track;
  text += "  >\r\nend\r\n";

  auto root = StringToClasses(text);
  auto* data = dynamic_cast<trackdata::TTrackData*>(root.get());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->TrackList()->Count(), static_cast<int>(tracks));
  const trackdata::TTrack* last = data->TrackList()->GetTrack(static_cast<int>(tracks) - 1);
  EXPECT_EQ(last->TrackName(), name);
  EXPECT_EQ(last->PaintWidth(), 3);
  ASSERT_EQ(last->TrackPoints()->Count(), 1);
  EXPECT_EQ(last->TrackPoints()->GetPoint(0)->Lat(), "1.5");
}

TEST(Hostile, MillionItemsInOneCollection) {
  const std::string items = Repeat("    item\r\n    end\r\n", kMillion);
  const TObjectTextNode node =
      ParseObjectText("object T\r\n  P = <\r\n" + items + "  >\r\nend\r\n");
  EXPECT_EQ(OnlyValue(node).Items().size(), kMillion);

  auto root =
      StringToClasses("object TTrackData\r\n  TrackList = <\r\n" + items + "  >\r\nend\r\n");
  auto* data = dynamic_cast<trackdata::TTrackData*>(root.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->TrackList()->Count(), static_cast<int>(kMillion));

  // A second value with one item frees the million and keeps that one.
  auto replaced = StringToClasses("object TTrackData\r\n  TrackList = <\r\n" + items +
                                  "  >\r\n  TrackList = <item TrackName = 'last' end>\r\nend\r\n");
  auto* kept = dynamic_cast<trackdata::TTrackData*>(replaced.get());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->TrackList()->Count(), 1);
  EXPECT_EQ(kept->TrackList()->GetTrack(0)->TrackName(), "last");
}

TEST(Hostile, ManyNamedChildBlocks) {
  constexpr int kChildren = 100'000;
  std::string blocks;
  for (int i = 0; i < kChildren; ++i)
    blocks += "  object C" + std::to_string(i) + ": TComponent\r\n  end\r\n";
  auto root = StringToClasses("object TTrackData\r\n" + blocks + "end\r\n");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ComponentCount(), kChildren);
  EXPECT_NE(root->FindComponent("c99999"), nullptr);

  // The first name again, after all the others: the clash fails unwrapped and
  // the whole half-built root goes with it.
  ExpectFailure<rtl::EComponentError>(
      [&] {
        StringToClasses("object TTrackData\r\n" + blocks +
                        "  object c0: TComponent\r\n  end\r\nend\r\n");
      },
      rtl::Format(msg::DuplicateName, {"c0"}));
}

// ---- long lines and long names ----

TEST(Hostile, FiveThousandCharacterLineFailsOnItsLine) {
  const std::string longLine(5000, 'x');
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  for (const Case& c : std::vector<Case>{
           {"first line", "object T S = '" + longLine + "' end\r\n", 1},
           {"inside a string", "object T\r\n  A = 1\r\n  S = '" + longLine + "'\r\nend\r\n", 3},
           {"unquoted", "object T\r\n  S = " + longLine + "\r\nend\r\n", 2},
           // The one token after the root's end is still scanned.
           {"after the end", "object T\r\nend\r\n" + longLine, 3},
       }) {
    SCOPED_TRACE(c.what);
    ExpectParseFailure(c.text, ParseFailure(msg::LineTooLong, c.line));
  }
}

TEST(Hostile, LongNamesAreCut) {
  // A single name cannot be longer than a line; a text under 4096 characters
  // has no line limit, so four 1000-character names on one line read and are cut.
  const std::string longName(1000, 'a');
  const std::string cut = longName.substr(0, MaxNameLength);
  const TObjectTextNode node = ParseObjectText("object " + longName + ": " + longName + " " +
                                               longName + " = " + longName + " end");
  EXPECT_EQ(node.ObjectName, cut);
  EXPECT_EQ(node.ClassName, cut);
  ASSERT_EQ(node.Properties.size(), 1u);
  EXPECT_EQ(node.Properties[0].Name, cut);
  EXPECT_EQ(node.Properties[0].Value.Name(), cut);

  // A property path may run over lines: 100,000 characters of it are cut to 255.
  std::string path = "P";
  std::string text = "object T\r\n  P";
  while (path.size() < 100'000) {
    path += ".abcdefghij";
    text += "\r\n  .abcdefghij";
  }
  text += " = 1\r\nend\r\n";
  EXPECT_EQ(ParseObjectText(text).Properties.at(0).Name, path.substr(0, MaxNameLength));

  // The cut counts characters, not names: it may end right after a dot.
  const std::string dotted = std::string(MaxNameLength - 1, 'b') + ".c";
  const TObjectTextNode cutAfterDot =
      ParseObjectText("object T\r\n  " + dotted + " = " + dotted + "\r\nend\r\n");
  EXPECT_EQ(cutAfterDot.Properties.at(0).Name, dotted.substr(0, MaxNameLength));
  EXPECT_EQ(cutAfterDot.Properties.at(0).Value.Name(), dotted.substr(0, MaxNameLength));

  // A 100,000-character name on one line of a longer text exceeds the line limit.
  ExpectParseFailure("object T\r\n  " + std::string(100'000, 'a') + " = 1\r\nend\r\n",
                     ParseFailure(msg::LineTooLong, 2));
}

// ---- escapes ----

TEST(Hostile, EscapesWithThousandsOfDigits) {
  // The escape's value is the whole number, taken modulo 65536 once it is
  // above 127; 10 to the 16th is a multiple of 65536, so a run of 16 or more
  // nines leaves 65535 and a one followed by 16 or more zeros leaves 0.
  const std::string zeros(4000, '0');
  struct Case {
    const char* what;
    std::string escape;
    std::u16string value;
  };
  for (const Case& c : std::vector<Case>{
           {"leading zeros, narrow", "#" + zeros + "65", u"A"},
           {"leading zeros, wide", "#" + zeros + "65601", u"A"},
           {"leading zeros, wide 128", "#" + zeros + "128", u"\u0080"},
           {"only zeros", "#" + zeros, std::u16string(1, u'\0')},
           {"nines", std::string("#").append(4000, '9'), u"\uFFFF"},
           {"power of ten", "#1" + zeros, std::u16string(1, u'\0')},
       }) {
    SCOPED_TRACE(c.what);
    const TObjectTextNode node = ParseObjectText("object T S = " + c.escape + " end");
    EXPECT_EQ(OnlyValue(node).Str(), c.value);
  }
}

// ---- odd bytes ----

TEST(Hostile, NulEndsTheInput) {
  using namespace std::string_literals;
  EXPECT_EQ(ParseObjectText("object T\r\nend\r\n\0object ) '"s).ClassName, "T");
  ExpectParseFailure("object T\0\r\nend\r\n"s, ParseFailure(msg::IdentifierExpected, 1));
  ExpectParseFailure("object T\r\n  S = 'ab\0cd'\r\nend\r\n"s, ParseFailure(msg::InvalidString, 2));
  ExpectParseFailure("\0object T end"s, ParseFailure(rtl::Format(msg::Expected, {"OBJECT"}), 1));
}

TEST(Hostile, HighBytesInsideQuotesReadOutsideFail) {
  const std::string object = rtl::Format(msg::Expected, {"OBJECT"});
  const std::string item = rtl::Format(msg::Expected, {"item"});
  const std::string equals = rtl::Format(msg::CharExpected, {"="});
  const std::string comma = rtl::Format(msg::CharExpected, {","});
  struct Place {
    const char* before;
    const char* after;
    std::string message;  // empty: the text reads
  };
  const std::vector<Place> places{
      {"", "object T end", ParseFailure(object, 1)},
      {"object ", " end", ParseFailure(msg::IdentifierExpected, 1)},
      {"object N: ", " end", ParseFailure(msg::IdentifierExpected, 1)},
      {"object T\r\n  ", " = 1\r\nend", ParseFailure(msg::IdentifierExpected, 2)},
      {"object T\r\n  P", " = 1\r\nend", ParseFailure(equals, 2)},
      {"object T\r\n  P.", " = 1\r\nend", ParseFailure(msg::IdentifierExpected, 2)},
      {"object T\r\n  P = ", "\r\nend", ParseFailure(msg::InvalidPropertyValue, 2)},
      {"object T\r\n  P = 'a' + ", "\r\nend", ParseFailure(msg::StringExpected, 2)},
      {"object T\r\n  P = <", ">\r\nend", ParseFailure(item, 2)},
      {"object T\r\n  P = {", "}\r\nend", ParseFailure(msg::InvalidBinary, 2)},
      {"object T\r\n  P = [", "]\r\nend", ParseFailure(msg::IdentifierExpected, 2)},
      {"object T\r\n  P = [a", "]\r\nend", ParseFailure(comma, 2)},
      {"object T\r\n  P = (", ")\r\nend", ParseFailure(msg::InvalidPropertyValue, 2)},
      {"object T\r\n  P = 1\r\n", "end", ParseFailure(msg::IdentifierExpected, 3)},
      {"object T\r\nend ", "", ""},
  };
  for (int b = 128; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    SCOPED_TRACE(b);
    // Inside quotes: a wide token keeps the byte's code as the code unit.
    const TObjectTextNode node =
        ParseObjectText(std::string("object T S = '") + byte + "'#300 end");
    EXPECT_EQ(OnlyValue(node).Str(), (std::u16string{static_cast<char16_t>(b), u'\u012C'}));
    for (const Place& p : places) {
      SCOPED_TRACE(p.before);
      const std::string text = p.before + std::string(1, byte) + p.after;
      if (p.message.empty())
        EXPECT_EQ(ParseObjectText(text).ClassName, "T");
      else
        ExpectParseFailure(text, p.message);
    }
  }
}

}  // namespace
