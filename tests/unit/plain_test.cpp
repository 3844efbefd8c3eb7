// Plain types: every member type written, read and written again; the text
// and tree readers; the track data through a plain struct and back; the
// failures of the component path.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/writer.h>
#include "demo/sample.h"
#include "plain_every_kind.h"
#include "sample_text.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;

namespace plaintest {

// A struct without members, named as the component class so that the two
// writers' texts compare as they are; and one that holds it in each way.
struct TComponent {};
OBJECTTEXT_DESCRIBE(TComponent)
struct TBlanks {
  // Without members Alone has nothing to say and gets no line, while the holders below are written
  // for how many, whether and under which key.
  TComponent Alone;
  std::vector<TComponent> Many;
  std::optional<TComponent> Maybe;
  std::unique_ptr<TComponent> Pointed;
  std::map<std::string, TComponent> Named;
  std::int32_t Count = 0;
};
OBJECTTEXT_DESCRIBE(TBlanks, Alone, Many, Maybe, Pointed, Named, Count)

// A struct that names the members of its bases, the second of which lies
// past the start of it.
struct TTagged {
  std::int32_t Tag = 0;
};
struct TLabelled {
  std::string Label;
};
struct TTaggedLabel : TTagged, TLabelled {
  double Weight = 0;
};
// Tag and Label are named here though they belong to the bases. Label lies in the second base, and
// appears in the text as Caption.
OBJECTTEXT_DESCRIBE(TTaggedLabel, Tag, (Label, objecttext::Named("Caption")), Weight)

// A member of a virtual base: where it lies depends on the whole object,
// and a struct derived from the described one puts it elsewhere.
struct TShared {
  std::int32_t Count = 0;
};
struct TSharing : virtual TShared {
  virtual ~TSharing() = default;  // deleted through a pointer to it
  std::string Own;
};
OBJECTTEXT_DESCRIBE(TSharing, Count, Own)
struct TSharingMore : TSharing {
  // These members make the object larger, so the virtual base can lie at another distance from the
  // TSharing part than in a TSharing alone. An offset taken from one and used on the other would
  // miss Count.
  std::string Extra = std::string(40, 'x');
  double More[4] = {};
};
struct THoldsSharing {
  std::unique_ptr<TSharing> Held;
};
OBJECTTEXT_DESCRIBE(THoldsSharing, Held)

// A struct that holds itself, in a collection and behind a pointer.
struct TNode {
  std::string Name;
  // std::vector and std::unique_ptr may both be declared over TNode before it is complete; a plain
  // member of its own type could not be.
  std::vector<TNode> Children;
  std::unique_ptr<TNode> Next;
};
OBJECTTEXT_DESCRIBE(TNode, Name, Children, Next)

// The track data, as a plain program would hold it.
struct TPointInfo {
  std::string Lat, Lon, Ele, Time;
  double LatF = 0, LonF = 0;
};
// Lat and Lon hold their bytes in Windows-1252, the other strings are UTF-8. LatF and LonF are
// written with at most 15 digits, so a value such as 0.1 + 0.2 would come out as 0.3.
OBJECTTEXT_DESCRIBE(TPointInfo, (Lat, objecttext::Windows1252), (Lon, objecttext::Windows1252), Ele,
                    Time, (LatF, objecttext::Digits15), (LonF, objecttext::Digits15))
struct TWayPoint {
  std::string Lat, Lon, Ele, Time;
  double LatF = 0, LonF = 0;
  std::string Nombre, Desc, Simbolo;
};
OBJECTTEXT_DESCRIBE(TWayPoint, Lat, Lon, Ele, Time, LatF, LonF, Nombre, Desc, Simbolo)
struct TTrack {
  std::vector<TPointInfo> TrackPoints;
  std::string TrackName;
  std::int32_t PaintWidth = 0, PaintColor = 0;
};
OBJECTTEXT_DESCRIBE(TTrack, TrackPoints, TrackName, PaintWidth, PaintColor)
struct TTrackData {
  std::string Creator, Version, Xsi, HRef, Text, Time, MinLat, MinLon, MaxLat, MaxLon;
  std::vector<TTrack> TrackList;
  std::vector<TWayPoint> WayPointList;
};
// The struct bears the class name of the component class trackdata::TTrackData, so that text from
// either has a header the other accepts.
OBJECTTEXT_DESCRIBE(TTrackData, Creator, Version, Xsi, HRef, Text, Time, MinLat, MinLon, MaxLat,
                    MaxLon, TrackList, WayPointList)

}  // namespace plaintest

namespace {

using plaintest::TAll;
using plaintest::TEntry;
using plaintest::TFont;
using plaintest::TShade;
using plaintest::TStyle;

// A text written with "\n" line ends, as the writer ends its lines.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// EachMemberTypeHasItsTextForm pins the whole text of this object, so a value changed here needs
// the same change there.
TAll Filled() {
  TAll v;
  v.Title = "Caf\xC3\xA9 \xE2\x82\xAC 'quoted'";  // UTF-8: é and the euro sign
  v.Ansi = "Importaci\xF3n";                      // Windows-1252: ó
  v.Count = -7;
  // The lowest value has no positive counterpart in 64 bits, so a reader that takes the digits
  // first and negates afterwards would overflow.
  v.Big = std::numeric_limits<std::int64_t>::min();
  v.Locked = true;
  v.Ratio = 0.1 + 0.2;
  v.Rough = 2.111;
  v.Scale = 0.1f;
  v.Shade = TShade::Blue;
  v.Styles = {TStyle::Bold, TStyle::Underline};
  v.Data = {std::byte{0}, std::byte{0xAB}, std::byte{0xFF}};
  v.Font.Size = 12;
  v.Font.Style = {TStyle::Italic};
  v.Entries.push_back({"first", true, {}});
  v.Entries.push_back({});
  v.Queue.push_back({"queued", false, {8, TShade::Green, {}}});
  v.Numbers = {1, -2, 2147483647};
  // The text keeps the sign of the zero as -0.0.
  v.Pair = {1.5, -0.0};
  // The 70 letters are split after 64, and the remaining 6 follow behind a plus sign.
  v.Words = {"", "two words", std::string(70, 'x')};
  v.Grid = {{TShade::Green}, {}};
  // From here several members are set to an empty or zero value. They are written all the same, as
  // Note = '' and Limit = 0, since being set differs from holding nothing.
  v.Note = "";
  v.Limit = 0;
  v.Override = TFont{};
  v.Extra = std::make_unique<TEntry>(TEntry{"extra", false, {}});
  v.Scores = {{"alice", 3}, {"bob", 0}};
  // Given as title, body but expected in the text as body, title: entries go by key and not by
  // insertion. The font under body is at its defaults, so its item has a Key and no Value.
  v.Fonts = {{"title", {20, TShade::Green, {}}}, {"body", {}}};
  v.Level = 0;
  return v;
}

TAll Edges() {
  TAll v;
  // The length is given because the string starts with a zero byte, at which a constructor from a
  // bare pointer would stop.
  v.Title = std::string("\0\r\n\x7F", 4);
  v.Count = std::numeric_limits<std::int32_t>::min();
  v.Big = std::numeric_limits<std::int64_t>::max();
  v.Ratio = -0.0;
  v.Scale = std::numeric_limits<float>::denorm_min();
  v.Data.assign(70, std::byte{0x5A});
  v.Numbers = {0};
  v.Pair = {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  v.Limit = -std::numeric_limits<double>::max();
  v.Level = 2;
  return v;
}

TAll Default() {
  return TAll{};
}

TEST(Plain, EveryMemberTypeWritesReadsAndWritesAgainTheSame) {
  // The makers are taken by pointer, so each object is built where it is used and TAll, which owns
  // an entry through a pointer, is not copied.
  for (auto make : {&Default, &Filled, &Edges}) {
    const TAll value = make();
    const std::string text = Write(value, "Sample");
    SCOPED_TRACE(text);
    const TAll back = Read<TAll>(text);
    EXPECT_TRUE(back == value);
    // Compares the text as well, because a difference that equality may pass over, such as the
    // sign of a zero, shows there.
    EXPECT_EQ(Write(back, "Sample"), text);
    // The tree of the same text gives the same object.
    TAll fromTree;
    Read(ParseObjectText(text), fromTree);
    EXPECT_TRUE(fromTree == value);
  }
}

TEST(Plain, EachMemberTypeHasItsTextForm) {
  // The form is pinned to the byte. Total is the text's name for Count, a float ends in s, an
  // apostrophe is written as #39. A string that needs several lines starts on a new one, so the
  // line before it holds nothing but its indent: an editor that strips spaces at line ends would
  // make this test fail.
  const std::string expected = Crlf(R"(object Sample: TAll
  Title = 'Caf'#233' '#8364' '#39'quoted'#39
  Ansi = 'Importaci'#243'n'
  Total = -7
  Big = -9223372036854775808
  Locked = True
  Ratio = 0.30000000000000004
  Rough = 2.111
  Scale = 0.1s
  Shade = Blue
  Styles = [Bold, Underline]
  Data = {00ABFF}
  Font.Size = 12
  Font.Style = [Italic]
  Entries = <
    item
      Caption = 'first'
      Checked = True
    end
    item
    end>
  Queue = <
    item
      Caption = 'queued'
      Font.Size = 8
      Font.Color = Green
    end>
  Numbers = (
    1
    -2
    2147483647)
  Pair = (
    1.5
    -0.0)
  Words = (
    ''
    'two words'
    
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +
      'xxxxxx')
  Grid = (
    (
      Green)
    ())
  Note = ''
  Limit = 0
  Override = <
    item
    end>
  Extra = <
    item
      Caption = 'extra'
    end>
  Scores = <
    item
      Key = 'alice'
      Value = 3
    end
    item
      Key = 'bob'
      Value = 0
    end>
  Fonts = <
    item
      Key = 'body'
    end
    item
      Key = 'title'
      Value.Size = 20
      Value.Color = Green
    end>
  Level = 0
end
)");
  EXPECT_EQ(Write(Filled(), "Sample"), expected);
  // A default-made object writes its collections alone, and no name.
  EXPECT_EQ(Write(TAll{}), Crlf("object TAll\n  Entries = <>\n  Queue = <>\nend\n"));
}

TEST(Plain, AStructThatHoldsItselfRoundTrips) {
  plaintest::TNode root{"root", {}, nullptr};
  root.Children.push_back({"a", {}, nullptr});
  root.Children[0].Children.push_back({"a1", {}, nullptr});
  root.Next = std::make_unique<plaintest::TNode>();
  root.Next->Next = std::make_unique<plaintest::TNode>(plaintest::TNode{"last", {}, nullptr});
  const std::string text = Write(root);
  const auto back = Read<plaintest::TNode>(text);
  ASSERT_EQ(back.Children.size(), 1u);
  EXPECT_EQ(back.Children[0].Children[0].Name, "a1");
  ASSERT_TRUE(back.Next && back.Next->Next);
  EXPECT_EQ(back.Next->Next->Name, "last");
  EXPECT_EQ(back.Next->Next->Next, nullptr);
  EXPECT_EQ(Write(back), text);
}

TEST(Plain, AStructWithoutMembersIsWrittenAsAComponentWithoutProperties) {
  rtl::TComponent owner(nullptr);
  auto* bare = new rtl::TComponent(&owner);
  bare->SetName("Bare");
  EXPECT_EQ(Write(plaintest::TComponent{}, "Bare"), WriteObjectText(*bare));
  EXPECT_NO_THROW(Read<plaintest::TComponent>("object Bare: TComponent\nend\n"));

  plaintest::TBlanks blanks;
  blanks.Many.resize(2);
  blanks.Maybe.emplace();
  blanks.Pointed = std::make_unique<plaintest::TComponent>();
  blanks.Named["a"];
  blanks.Count = 3;
  const std::string text = Write(blanks);
  // Alone does not appear, and the item under Named has a Key without a Value line: a struct
  // without members gives no line of its own. Presence and number are still carried by the items.
  EXPECT_EQ(text, Crlf(R"(object TBlanks
  Many = <
    item
    end
    item
    end>
  Maybe = <
    item
    end>
  Pointed = <
    item
    end>
  Named = <
    item
      Key = 'a'
    end>
  Count = 3
end
)"));
  const auto back = Read<plaintest::TBlanks>(text);
  EXPECT_EQ(back.Many.size(), 2u);
  EXPECT_TRUE(back.Maybe.has_value());
  EXPECT_NE(back.Pointed, nullptr);
  EXPECT_EQ(back.Named.count("a"), 1u);
  EXPECT_EQ(Write(back), text);
  plaintest::TBlanks fromTree;
  Read(ParseObjectText(text), fromTree);
  EXPECT_EQ(Write(fromTree), text);
  // Nothing is an entry of it, nested or not.
  const auto messageOf = [](auto read) -> std::string {
    try {
      read();
    } catch (const rtl::EReadError& e) {
      return e.Message();
    }
    return "no failure";
  };
  EXPECT_EQ(messageOf([] { Read<plaintest::TComponent>("object TComponent\n  Size = 1\nend\n"); }),
            "Error reading TComponent.Size: Property Size does not exist");
  EXPECT_EQ(messageOf([] { Read<plaintest::TBlanks>("object TBlanks\n  Alone.Size = 1\nend\n"); }),
            "Error reading TBlanks.Alone.Size: Property Size does not exist");
  // A failure in an item is wrapped: the inner message names the item's type, the outer one the
  // collection. For Alone.Size above a single path runs from the root.
  EXPECT_EQ(
      messageOf([] {
        Read<plaintest::TBlanks>("object TBlanks\n  Many = <\n  item\n    Size = 1\n  end>\nend\n");
      }),
      "Error reading TBlanks.Many: Error reading TComponent.Size: Property Size does not exist");
}

TEST(Plain, MembersOfBasesAreReachedThroughTheStruct) {
  plaintest::TTaggedLabel value;
  value.Tag = 2;
  value.Label = "two";
  value.Weight = 0.5;
  const std::string text = Write(value);
  EXPECT_EQ(text, Crlf("object TTaggedLabel\n  Tag = 2\n  Caption = 'two'\n  Weight = 0.5\nend\n"));
  const auto back = Read<plaintest::TTaggedLabel>(text);
  EXPECT_EQ(back.Tag, 2);
  EXPECT_EQ(back.Label, "two");
  EXPECT_EQ(back.Weight, 0.5);
}

TEST(Plain, MembersOfAVirtualBaseAreFoundInADerivedObject) {
  plaintest::TSharingMore derived;
  derived.Count = 7;
  derived.Own = "own";
  const plaintest::TSharing& described = derived;
  // Write goes by the static type: the header says TSharing and Extra and More are not written,
  // while Count must be found where the TSharingMore puts it.
  EXPECT_EQ(Write(described), Crlf("object TSharing\n  Count = 7\n  Own = 'own'\nend\n"));
  plaintest::THoldsSharing holds;
  holds.Held = std::make_unique<plaintest::TSharingMore>();
  holds.Held->Count = 8;
  EXPECT_EQ(Write(holds), Crlf("object THoldsSharing\n  Held = <\n    item\n      Count = 8\n"
                               "    end>\nend\n"));
}

// A chain of items 40 deep, laid out by the rules of the layout: from about
// the fifteenth item on, the lines are longer than the writer keeps ready
// made, and they are laid out the same.
TEST(Plain, DeepItemsKeepTheLayout) {
  constexpr int kDepth = 40;
  plaintest::TNode root{"n0", {}, nullptr};
  plaintest::TNode* last = &root;
  // emplace_back returns a reference to the new node. Each vector gets one element and no more, so
  // last is not left dangling by a reallocation.
  for (int i = 1; i < kDepth; ++i)
    last = &last->Children.emplace_back(plaintest::TNode{"n" + std::to_string(i), {}, nullptr});
  std::string expected = "object TNode\r\n";
  std::string closing = "end\r\n";
  for (int i = 0; i < kDepth; ++i) {
    // Each level goes 4 further in: 2 for the item and 2 for its members. Node 0 has its members
    // at 2, node 1 at 6, node 39 at 158.
    const std::string indent(static_cast<std::size_t>(2 + 4 * i), ' ');
    expected += indent + "Name = 'n" + std::to_string(i) + "'\r\n" + indent + "Children = <";
    if (i + 1 < kDepth) expected += "\r\n" + indent + "  item\r\n";
    // Grows from the outside in: the deeper level's lines go in front. After i = 1 it holds ">",
    // then "    end>", then "end", the item's end standing 2 to the left of its members.
    closing = ">\r\n" + (i == 0 ? "" : indent.substr(2) + "end") + closing;
  }
  expected += closing;
  const std::string text = Write(root);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(Write(Read<plaintest::TNode>(text)), text);
}

TEST(Plain, MembersLeftOutKeepTheirValueWhenRead) {
  TAll value;
  value.Title = "kept";
  value.Level = 5;
  value.Numbers = {9};
  // Reads into an object that already holds values. The text names Total alone, which is the
  // member Count, and the others must be left untouched.
  Read("object TAll\n  Total = 3\nend\n", value);
  EXPECT_EQ(value.Title, "kept");
  EXPECT_EQ(value.Level, 5);
  EXPECT_EQ(value.Count, 3);
  EXPECT_EQ(value.Numbers, std::vector<std::int32_t>{9});
  // A member at its default is left out: Level's default is 1, not 0.
  TAll one;
  // Leaving out a default works for a new object, which starts with it. Read into an object with
  // Level 5, such text would leave the 5.
  one.Level = 1;
  EXPECT_EQ(Write(one).find("Level"), std::string::npos);
}

TEST(Plain, ExactDoublesAndSinglesComeBackBitForBit) {
  std::mt19937_64 random(42);
  TAll value;
  for (int i = 0; i < 20000; ++i) {
    double d;
    float f;
    // Random bits, not random numbers, so that subnormals and extreme exponents turn up as well.
    // NaN and the infinities are drawn again, since the writer refuses them.
    do d = std::bit_cast<double>(random());
    while (!std::isfinite(d));
    do f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    while (!std::isfinite(f));
    value.Ratio = d;
    value.Scale = f;
    const TAll back = Read<TAll>(Write(value));
    // Bits are compared because == takes 0.0 and -0.0 for the same.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back.Ratio), std::bit_cast<std::uint64_t>(d)) << d;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back.Scale), std::bit_cast<std::uint32_t>(f)) << f;
  }
}

// What the text does not carry fails to be written, named as a component's
// property is, rather than written as text that reads back otherwise.
TEST(Plain, ValuesTheTextDoesNotCarryFailToBeWritten) {
  struct Case {
    std::function<void(TAll&)> set;
    std::string message;
  };
  // Some values are chosen for what stands beside them. The set 0b10010 has bits 1 and 4, and the
  // message must name 4, the one without a name. A bad element of Pair is reported under the
  // member, without its index. A bad value in a nested struct is named after that struct, as
  // TFont.Color, and not by the path from TAll.
  const std::vector<Case> cases = {
      {[](TAll& v) { v.Ratio = std::numeric_limits<double>::quiet_NaN(); },
       "Property TAll.Ratio holds NAN, which object text does not carry"},
      {[](TAll& v) { v.Scale = -std::numeric_limits<float>::infinity(); },
       "Property TAll.Scale holds -INF, which object text does not carry"},
      {[](TAll& v) { v.Pair[1] = std::numeric_limits<double>::infinity(); },
       "Property TAll.Pair holds INF, which object text does not carry"},
      {[](TAll& v) { v.Shade = static_cast<TShade>(7); },
       "Property TAll.Shade holds the value 7, which has no name"},
      {[](TAll& v) { v.Styles = rtl::TSet<TStyle>::FromBits(0b10010); },
       "Property TAll.Styles holds the value 4, which has no name"},
      {[](TAll& v) { v.Font.Color = static_cast<TShade>(-1); },
       "Property TFont.Color holds the value -1, which has no name"},
      {[](TAll& v) { v.Title = "caf\xE9"; }, "Property TAll.Title holds text that is not UTF-8"},
      {[](TAll& v) {
         v.Entries.resize(2);
         // Opens a sequence of two bytes that never goes on, and sits in the second item, behind a
         // good one.
         v.Entries[1].Caption = "\xC3";
       },
       "Property TEntry.Caption holds text that is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TAll value;
    c.set(value);
    try {
      Write(value);
      ADD_FAILURE() << "written";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Windows-1252 takes every byte.
  TAll ansi;
  // The same bytes as the Title refused above, accepted here because Ansi is a Windows-1252
  // member.
  ansi.Ansi = "caf\xE9";
  EXPECT_EQ(Read<TAll>(Write(ansi)).Ansi, ansi.Ansi);
}

// A UTF-8 member takes a string of the text's own bytes as they are while
// they are ASCII, and converted from Windows-1252 once one is not: a byte
// above 127 at each place of strings of every length up to two words.
TEST(Plain, ABytePastAsciiAnywhereInAStringIsConverted) {
  // 17 is two words of 8 bytes and one over, so strings with every remainder from 0 to 7 after
  // whole words are run.
  for (std::size_t length = 1; length <= 17; ++length) {
    const std::string ascii(length, 'a');
    auto text = [](const std::string& value) {
      return "object TAll\r\n  Title = '" + value + "'\r\nend\r\n";
    };
    EXPECT_EQ(Read<TAll>(text(ascii)).Title, ascii);
    for (std::size_t at = 0; at < length; ++at) {
      std::string ansi = ascii, utf8 = ascii;
      ansi[at] = '\xE9';
      // The one byte becomes two, so the expected string is longer than the text's: at = 1 in
      // "aaa" gives a, C3, A9, a.
      utf8.replace(at, 1, "\xC3\xA9");
      EXPECT_EQ(Read<TAll>(text(ansi)).Title, utf8) << length << " " << at;
    }
  }
}

TEST(Plain, TrackDataTextRoundTripsThroughThePlainStruct) {
  const std::string text = testing_fixtures::SampleObjectText();
  const auto plain = Read<plaintest::TTrackData>(text);
  ASSERT_EQ(plain.TrackList.size(), 2u);
  EXPECT_EQ(plain.TrackList[1].TrackPoints[2].LatF, 2.666);
  EXPECT_EQ(plain.Creator, "-Trevol\xC3\xAD- Marzuk");  // UTF-8 in the plain struct
  EXPECT_EQ(plain.TrackList[0].TrackPoints[0].Lat, "2.11");
  EXPECT_EQ(Write(plain), text);
  // And the plain struct's text reads into the component classes.
  auto component = StringToClasses(Write(plain));
  EXPECT_EQ(ClassesToString(*component), text);
}

struct FailureCase {
  std::string what;
  std::string text;
};

// The failures of reading the track data as components and as the plain
// struct: the same kind, message, line, column and path.
TEST(Plain, FailuresAreThoseOfTheComponentPath) {
  // No expected messages stand here: the component path supplies them, and the plain path is held
  // to whatever it reports.
  const std::vector<FailureCase> cases = {
      {"unknown root entry", "object TTrackData\n  Foo = 1\nend\n"},
      {"unknown with a name", "object Data: TTrackData\n  Foo = 1\nend\n"},
      {"string for a collection", "object TTrackData\n  TrackList = 'a'\nend\n"},
      {"collection for a string", "object TTrackData\n  Creator = <>\nend\n"},
      {"integer for a string", "object TTrackData\n  Creator = 5\nend\n"},
      {"path through a string", "object TTrackData\n  Creator.X = 5\nend\n"},
      {"path through unknown", "object TTrackData\n  Nope.X = 5\nend\n"},
      {"path through a collection", "object TTrackData\n  TrackList.X = 5\nend\n"},
      {"longer path through a collection", "object TTrackData\n  TrackList.X.Y = 5\nend\n"},
      {"collection entry through a collection", "object TTrackData\n  TrackList.X = <>\nend\n"},
      {"path through a collection in an item",
       "object TTrackData\n TrackList = <\n item\n TrackPoints.Lat = 'a'\n end>\nend\n"},
      {"overflow deep",
       "object TTrackData\n TrackList = <\n item\n TrackPoints = <\n item\n LatF = 1E400\n end>\n "
       "end>\nend\n"},
      {"int64 for an integer",
       "object TTrackData\n TrackList = <\n item\n PaintWidth = 4294967296\n end>\nend\n"},
      {"float for an integer",
       "object TTrackData\n TrackList = <\n item\n PaintWidth = 1.5\n end>\nend\n"},
      {"identifier for a double",
       "object TTrackData\n TrackList = <\n item\n end\n item\n TrackPoints = <\n item\n LatF = "
       "x\n end>\n end>\nend\n"},
      {"unknown in an item",
       "object TTrackData\n WayPointList = <\n item\n Nombre = 'a'\n end\n item\n Lonx = 'b'\n "
       "end>\nend\n"},
      {"syntax error after a reading failure", "object TTrackData\n  Foo = 1\n  Bar = \nend\n"},
      {"child block", "object TTrackData\n  object Child: TThing\n  end\nend\n"},
      {"string of a wide escape for an integer",
       "object TTrackData\n TrackList = <\n item\n PaintColor = 'a'#8364\n end>\nend\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<rtl::Exception> component;
    try {
      StringToClasses(c.text);
    } catch (const rtl::Exception& e) {
      component = e;
    }
    ASSERT_TRUE(component.has_value());
    std::optional<rtl::Exception> plain;
    std::string plainKind;
    try {
      Read<plaintest::TTrackData>(c.text);
    } catch (const rtl::Exception& e) {
      plain = e;
      // Assigning e to plain keeps the rtl::Exception part alone, so the class name has to be
      // taken from e while it is caught.
      plainKind = e.ClassName();
    }
    ASSERT_TRUE(plain.has_value());
    try {
      // Run a second time for the kind, which the copy in component no longer has.
      StringToClasses(c.text);
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(plainKind, e.ClassName());
    }
    EXPECT_EQ(plain->Message(), component->Message());
    ASSERT_EQ(plain->Place().has_value(), component->Place().has_value());
    // Without a place there is nothing more to compare; this also passes over the tree below.
    if (!plain->Place()) continue;
    EXPECT_EQ(plain->Place()->Line, component->Place()->Line);
    EXPECT_EQ(plain->Place()->Column, component->Place()->Column);
    EXPECT_EQ(plain->Place()->Path, component->Place()->Path);
    EXPECT_EQ(plain->Place()->Cause, component->Place()->Cause);
    // The tree gives the same failure without a place in the text.
    std::optional<std::string> fromTree;
    try {
      plaintest::TTrackData data;
      // The parser goes through the whole text before Read sees the tree, so a syntax error comes
      // ahead of an unknown entry above it. As the messages must agree, the direct read has to
      // report the syntax error too.
      Read(ParseObjectText(c.text), data);
    } catch (const rtl::Exception& e) {
      fromTree = e.Message();
    }
    EXPECT_EQ(fromTree, plain->Message());
  }
}

// A header naming another registered class fails as the component model's
// typed read fails, placed at the class name; a plain type knows no
// registry, so a name no class has fails the same way.
TEST(Plain, AnotherClassFailsAsTheTypedReadDoes) {
  // The class name stands at column 8 in the first header and at 14 in the second, so the place is
  // checked with and without an object name.
  for (const std::string text : {"object TComponent\nend\n", "object Data: TComponent\nend\n"}) {
    SCOPED_TRACE(text);
    std::optional<rtl::Exception> component, plain;
    try {
      StringToClasses<trackdata::TTrackData>(text);
    } catch (const rtl::EReadError& e) {
      component = e;
    }
    try {
      Read<plaintest::TTrackData>(text);
    } catch (const rtl::EReadError& e) {
      plain = e;
    }
    ASSERT_TRUE(component && plain);
    EXPECT_EQ(plain->Message(), component->Message());
    ASSERT_TRUE(plain->Place() && component->Place());
    EXPECT_EQ(plain->Place()->Line, component->Place()->Line);
    EXPECT_EQ(plain->Place()->Column, component->Place()->Column);
  }
}

TEST(Plain, FailuresOfThePlainKinds) {
  struct Case {
    std::string text;
    std::string message;
    int line, column;
    std::string path;
  };
  // Lines and columns count from 1. A bad value is placed at the value: in "  Pair = (1)" the
  // bracket is at column 10. A bad path is placed at the entry's name, column 3 at the root. Extra
  // holds one entry at most, so two items are refused as a value. An item of Scores has no struct
  // to name it and goes by the member's name, and in an item without a Key its Value counts as
  // unknown.
  const std::vector<Case> cases = {
      {"object TOther\nend\n", "Object text of class TOther cannot be read into a TAll", 1, 8, ""},
      {"object A: TOther\nend\n", "Object text of class TOther cannot be read into a TAll", 1, 11,
       ""},
      {"object TAll\n  Pair = (1)\nend\n", "Error reading TAll.Pair: Invalid property value", 2, 10,
       "Pair"},
      {"object TAll\n  Shade = Purple\nend\n", "Error reading TAll.Shade: Invalid property value",
       2, 11, "Shade"},
      {"object TAll\n  Styles = [Bold, Thin]\nend\n",
       "Error reading TAll.Styles: Invalid property value", 2, 12, "Styles"},
      {"object TAll\n  Extra = <\n  item\n  end\n  item\n  end>\nend\n",
       "Error reading TAll.Extra: Invalid property value", 2, 11, "Extra"},
      {"object TAll\n  Font.Weight = 1\nend\n",
       "Error reading TAll.Font.Weight: Property Weight does not exist", 2, 3, "Font.Weight"},
      {"object TAll\n  Entries = <\n  item\n    Font.Size = 'a'\n  end>\nend\n",
       "Error reading TAll.Entries: Error reading TEntry.Font.Size: Invalid property value", 4, 17,
       "Entries[0].Font.Size"},
      {"object TAll\n  Scores = <\n  item\n    Value = 1\n  end>\nend\n",
       "Error reading TAll.Scores: Error reading Scores.Value: Property Value does not exist", 4, 5,
       "Scores[0].Value"},
      {"object TAll\n  Limit = 1E400\nend\n", "Error reading TAll.Limit: Floating point overflow",
       2, 11, "Limit"},
      // A path through a member that takes items finds no member there, as
      // through a component's collection; through any other, no path.
      {"object TAll\n  Override.Size = 1\nend\n",
       "Error reading TAll.Override.Size: Property Size does not exist", 2, 3, "Override.Size"},
      {"object TAll\n  Extra.Caption.X = 'a'\nend\n",
       "Error reading TAll.Extra.Caption.X: Property Caption does not exist", 2, 3,
       "Extra.Caption.X"},
      {"object TAll\n  Scores.X = 1\nend\n",
       "Error reading TAll.Scores.X: Property X does not exist", 2, 3, "Scores.X"},
      {"object TAll\n  Limit.X = 1\nend\n", "Error reading TAll.Limit.X: Invalid property path", 2,
       3, "Limit.X"},
      {"object TAll\n  Numbers.X = <>\nend\n",
       "Error reading TAll.Numbers.X: Invalid property path", 2, 3, "Numbers.X"},
      {"object TAll\n  Scores = <\n  item\n    Key = 'a'\n    Value.X = 1\n  end>\nend\n",
       "Error reading TAll.Scores: Error reading Scores.Value.X: Invalid property path", 5, 5,
       "Scores[0].Value.X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Read<TAll>(c.text);
      ADD_FAILURE() << "no failure";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
      ASSERT_TRUE(e.Place().has_value());
      EXPECT_EQ(e.Place()->Line, c.line);
      EXPECT_EQ(e.Place()->Column, c.column);
      EXPECT_EQ(e.Place()->Path, c.path);
    }
  }
}

TEST(Plain, ACollectionValueReplacesWhatTheMemberHeld) {
  TAll value;
  value.Entries = {TEntry{"old", false, {}}};
  value.Extra = std::make_unique<TEntry>();
  value.Scores = {{"old", 1}};
  // All three values are given, so each replaces the old one, in contrast to a member that the
  // text leaves out. The item of Scores stands on one line, as the text needs no line ends there.
  Read("object TAll\n  Entries = <>\n  Extra = <>\n  Scores = <item Key = 'new' end>\nend\n",
       value);
  EXPECT_TRUE(value.Entries.empty());
  EXPECT_EQ(value.Extra, nullptr);
  // The entry old is gone rather than joined by new, and a Key without a Value yields 0.
  EXPECT_EQ(value.Scores, (std::map<std::string, std::int32_t>{{"new", 0}}));
}

}  // namespace
