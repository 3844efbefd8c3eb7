/*
 * Reads object texts into component trees and checks the objects, names and values that come out,
 * or the exact kind and message of the failure. Small builders wrap a few entries in the object,
 * track and point blocks around them, so a case states just what it is about. Some tests go
 * straight from text to objects through StringToClasses; others parse to a TObjectTextNode first
 * and read or apply that tree, and the two routes are held against each other as strings. The
 * tests share nothing but constant message texts.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/strings.h>
#include "demo/sample.h"
#include "sample_text.h"
#include "support/listing.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;
using testsupport::ListingLines;
using trackdata::TTrackData;

namespace {

// Object texts that place entries at the root, in a track item, or in a point
// item of a track.
std::string Root(const std::string& entries) {
  return "object TTrackData\n" + entries + "\nend\n";
}
std::string InTrack(const std::string& entries) {
  // The item is closed here, after the entries, so a caller can end it early and open another:
  // "TrackName = 'x'\n end\n item\n Foo = 1" gives a list of two tracks, the second holding Foo.
  return Root("TrackList = <\n item\n" + entries + "\n end>");
}
std::string InPoint(const std::string& entries) {
  // Nests a second collection inside the track's item, so a failure in these entries passes
  // through three layers of messages: the root, the track and the point. An "end" followed by
  // "item" in the entries opens a further point of the same track.
  return InTrack("TrackPoints = <\n item\n" + entries + "\n end>");
}

std::unique_ptr<TTrackData> ReadTrackData(const std::string& text) {
  // A failure of the reading is not caught here but passes on to the caller; a null result means
  // only that the root was read and is of another class.
  std::unique_ptr<rtl::TComponent> made = StringToClasses(text);
  auto* data = dynamic_cast<TTrackData*>(made.get());
  if (!data) return nullptr;
  // Ownership moves to the derived pointer only once the cast has succeeded. On the early return
  // above, made still owns the component and destroys it; without this release both pointers would
  // delete the same object.
  made.release();
  return std::unique_ptr<TTrackData>(data);
}

TEST(Reader, SampleTextRebuildsTheSample) {
  auto sample = demo::BuildSampleTrackData();
  auto read = ReadTrackData(testing_fixtures::SampleObjectText());
  ASSERT_NE(read, nullptr);
  // Compares the objects through their listing, which leaves out some root entries such as Tag;
  // the comparison of the written text at the end is a second check, byte for byte.
  EXPECT_EQ(ListingLines(*read), ListingLines(*sample));
  EXPECT_TRUE(read->Name().empty());
  // Both state flags must be down again once the reading has returned.
  EXPECT_FALSE(read->IsLoading());
  EXPECT_FALSE(read->IsReading());
  EXPECT_EQ(ClassesToString(*read), testing_fixtures::SampleObjectText());
}

TEST(Reader, OnlyTheFirstOfSeveralTextsIsRead) {
  // Each second text is joined on right after the first and would change or break the result if it
  // were read: the first would set another Creator, the second holds a string that is not closed,
  // the third names a class that cannot be found and then goes wrong in its syntax.
  const std::string first = testing_fixtures::SampleObjectText();
  for (const std::string& second : {
           std::string("object TTrackData\r\n  Creator = 'other'\r\nend\r\n"),
           std::string("object 'broken"),  // the one token after the first end is fine
           std::string("object TNoSuchClass\r\n  = = =\r\n"),
       }) {
    auto read = ReadTrackData(first + second);
    ASSERT_NE(read, nullptr) << second;
    EXPECT_EQ(ClassesToString(*read), first) << second;
  }
}

// The kind is a view, so it must refer to text that outlives the case, as the string literals
// below do; the message is a string of its own because some are put together at run time.
struct FailureCase {
  std::string text;
  std::string_view kind;
  std::string message;
};

// Carries on after a case that does not fail as expected, so one run shows all the wrong cases.
// Only failures derived from rtl::Exception are compared; another exception would leave the
// function and end the test.
void ExpectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    try {
      auto made = StringToClasses(c.text);
      ADD_FAILURE() << "read without failure:\n" << c.text;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), c.kind) << c.text;
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
}

// Each layer puts its own "Error reading" before the message of the layer inside it. The root has
// no name in these cases and is called by its class; a track item is called by its class too.
const std::string kInvalidInTrack =
    "Error reading TTrackData.TrackList: Error reading TTrack.PaintWidth: Invalid property value";
// The same chain one layer deeper, for a value that LatF refuses inside InPoint.
const std::string kInvalidInPoint =
    "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
    "Error reading TPointInfo.LatF: Invalid property value";

// A message calls the root by the name it has at that moment: after "Name = 'Data1'" an unknown
// Foo is reported as Data1.Foo, while without a name it is TTrackData.Foo. The property is spelled
// as in the text, so "top" stays in lower case, and a path is given whole, as in Foo.Bar, even
// where its first part is already unknown.
TEST(Reader, FailuresCarryTheirKindAndExactMessage) {
  ExpectFailures({
      // Classes.
      {"object TNoSuch\nend", "EClassNotFound", "Class TNoSuch not found"},
      {"object TPointInfo\nend", "EClassNotFound", "Class TPointInfo not found"},
      {"object TWayPoint\nend", "EClassNotFound", "Class TWayPoint not found"},
      {"object ttrack\nend", "EClassNotFound", "Class ttrack not found"},
      {"object TTrackList\nend", "EClassNotFound", "Class TTrackList not found"},
      {"object TCollectionItem\nend", "EClassNotFound", "Class TCollectionItem not found"},
      {"object TPersistent\nend", "EClassNotFound", "Class TPersistent not found"},
      // Property names and paths, one, two and three layers.
      {Root("Foo = 1"), "EReadError", "Error reading TTrackData.Foo: Property Foo does not exist"},
      {"object Track1: TTrackData\n Foo = 1\nend", "EReadError",
       "Error reading Track1.Foo: Property Foo does not exist"},
      {Root("Name = 'Data1'\n Foo = 1"), "EReadError",
       "Error reading Data1.Foo: Property Foo does not exist"},
      {Root("Foo.Bar = 1"), "EReadError",
       "Error reading TTrackData.Foo.Bar: Property Foo does not exist"},
      {Root("Creator.Bar = 1"), "EReadError",
       "Error reading TTrackData.Creator.Bar: Invalid property path"},
      {Root("TrackList.Count = 1"), "EReadError",
       "Error reading TTrackData.TrackList.Count: Property Count does not exist"},
      {InTrack("Foo = 1"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.Foo: Property Foo does not exist"},
      {Root("WayPointList = <\n item\n Nombre = 'w'\n TrackPoints = <>\n end>"), "EReadError",
       "Error reading TTrackData.WayPointList: "
       "Error reading TWayPoint.TrackPoints: Property TrackPoints does not exist"},
      {InPoint("Nombre = 'w'"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Error reading TPointInfo.Nombre: Property Nombre does not exist"},
      // The design position belongs to components only and takes integers only.
      {InTrack("Left = 10"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.Left: Property Left does not "
       "exist"},
      {InPoint("top = 20"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Error reading TPointInfo.top: Property top does not exist"},
      {Root("Left = 'x'"), "EReadError", "Error reading TTrackData.Left: Invalid property value"},
      {Root("Top = 2147483648"), "EReadError",
       "Error reading TTrackData.Top: Invalid property value"},
      {Root("Left = 1.5"), "EReadError", "Error reading TTrackData.Left: Invalid property value"},
      // Values of the wrong kind.
      {InTrack("PaintWidth = 3.5"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = 'x'"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = Red"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = 2147483648"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = -2147483649"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = True"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = [1]"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = (1)"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = {01}"), "EReadError", kInvalidInTrack},
      {InTrack("PaintWidth = <>"), "EReadError", kInvalidInTrack},
      {InPoint("LatF = 2.5s"), "EReadError", kInvalidInPoint},
      {InPoint("LatF = 2.5c"), "EReadError", kInvalidInPoint},
      {InPoint("LatF = 2.5d"), "EReadError", kInvalidInPoint},
      {InPoint("LatF = '2.5'"), "EReadError", kInvalidInPoint},
      {InPoint("LatF = nil"), "EReadError", kInvalidInPoint},
      {Root("Creator = word"), "EReadError",
       "Error reading TTrackData.Creator: Invalid property value"},
      {Root("Creator = 5"), "EReadError",
       "Error reading TTrackData.Creator: Invalid property value"},
      {Root("Creator = <>"), "EReadError",
       "Error reading TTrackData.Creator: Invalid property value"},
      {Root("Creator = Null"), "EReadError",
       "Error reading TTrackData.Creator: Invalid property value"},
      {Root("Tag = False"), "EReadError", "Error reading TTrackData.Tag: Invalid property value"},
      // Owned lists take collections only; they never point anywhere else.
      {Root("TrackList = 5"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {Root("TrackList = 'x'"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {Root("TrackList = ()"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {Root("TrackList = nil"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {Root("WayPointList = OtherList"), "EReadError",
       "Error reading TTrackData.WayPointList: Invalid property value"},
      {Root("TrackList = True"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {Root("TrackList = False"), "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value"},
      {InTrack("TrackPoints = Null"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Invalid property value"},
      // Doubles beyond the range of a double.
      {InPoint("LatF = 1E400"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Error reading TPointInfo.LatF: Floating point overflow"},
      {InPoint("LonF = -1.7976931348623159E308"), "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: "
       "Error reading TPointInfo.LonF: Floating point overflow"},
      // Naming rules.
      {Root("Name = 'a b'"), "EReadError",
       "Error reading TTrackData.Name: ''a b'' is not a valid component name"},
      {Root("Name = '1x'"), "EReadError",
       "Error reading TTrackData.Name: ''1x'' is not a valid component name"},
      {"object Track1: TTrackData\n Name = 'a-b'\nend", "EReadError",
       "Error reading Track1.Name: ''a-b'' is not a valid component name"},
      {Root("Name = '" + std::string(256, 'n') + "'"), "EReadError",
       "Error reading TTrackData.Name: ''" + std::string(256, 'n') +
           "'' is not a valid component name"},
      // The whole block is parsed first: a late syntax error beats an early
      // reading failure.
      {"object TTrackData\n  Foo = 1\n  Creator = 'x'\n  Version 'v'\nend\n", "EParserError",
       "''='' expected on line 4"},
      {"object TNoSuch\n  Foo = 1\n  Creator = \nend\n", "EParserError",
       "Identifier expected on line 5"},
      {Root("TrackList = <\n item\n TrackPoints = <\n item\n LatF = 'x'\n end>\n end>\n"
            " Version 'v'"),
       "EParserError", "''='' expected on line 9"},
      {"", "EParserError", "OBJECT expected on line 1"},
  });
}

TEST(Reader, PropertyNamesAndClassNamesIgnoreCase) {
  // Class, collection and property names are all written in a case other than their own, at the
  // root as well as inside the item, so the lookup is tried at both levels.
  auto read = ReadTrackData(
      "object ttrackdata\n creator = 'c'\n TRACKLIST = <\n item\n trackname = 'n'\n "
      "paintwidth = 4\n end>\nend");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Creator(), "c");
  ASSERT_EQ(read->TrackList()->Count(), 1);
  EXPECT_EQ(read->TrackList()->GetTrack(0)->TrackName(), "n");
  EXPECT_EQ(read->TrackList()->GetTrack(0)->PaintWidth(), 4);
}

TEST(Reader, RootEntriesThatDoNotShowInTheListing) {
  auto read = ReadTrackData(Root("Tag = 7\n Left = 10\n TOP = -20"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Tag(), 7);
  EXPECT_EQ(read->DesignLeft(), 10);
  EXPECT_EQ(read->DesignTop(), -20);
  // The listing equals that of a new, empty object, so a test that compares listings alone would
  // not notice a wrong Tag, Left or Top; hence the three direct checks above.
  EXPECT_EQ(ListingLines(*read), ListingLines(TTrackData(nullptr)));
}

TEST(Reader, RootNames) {
  // The name in the header is set first and a Name entry replaces it, even with an empty one. The
  // two differ in how they take a long name: 300 characters in the header are cut to 255, whereas
  // a Name entry of 256 characters is a failure, as the failure cases above show.
  struct {
    std::string text;
    std::string name;
  } cases[] = {
      {"object Track1: TTrackData\nend", "Track1"},
      {Root("Name = 'Data1'"), "Data1"},
      {"object Track1: TTrackData\n Name = ''\nend", ""},
      {"inline Track1: TTrackData [3]\nend", "Track1"},  // kind and position do not matter
      {"object " + std::string(300, 'n') + ": TTrackData\nend", std::string(255, 'n')},
      {Root("Name = '" + std::string(255, 'n') + "'"), std::string(255, 'n')},
  };
  for (const auto& c : cases) {
    auto read = ReadTrackData(c.text);
    ASSERT_NE(read, nullptr) << c.text;
    EXPECT_EQ(read->Name(), c.name) << c.text;
  }
}

// Object text holds names of at most 255 characters: the longest comes back
// whole, and a longer one is refused where it is set, so it is never written.
TEST(Reader, LongestNameComesBackWhole) {
  // The name is set through the object rather than read from a text, so the writer has to produce
  // the full 255 characters before the reader can return them.
  TTrackData data(nullptr);
  data.SetName(std::string(255, 'n'));
  auto again = ReadTrackData(ClassesToString(data));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Name(), std::string(255, 'n'));
  EXPECT_THROW(data.SetName(std::string(256, 'n')), rtl::EComponentError);
  // The refused name must not have touched the old one: SetName fails before it changes anything.
  EXPECT_EQ(data.Name(), std::string(255, 'n'));
}

TEST(Reader, BareComponentRoot) {
  // Calls StringToClasses directly, since ReadTrackData would answer null for a root that is not a
  // TTrackData. Left is accepted here as well, as a position that belongs to components in
  // general.
  std::unique_ptr<rtl::TComponent> made =
      StringToClasses("object Comp1: TComponent\n Tag = 3\n Left = 1\nend");
  EXPECT_EQ(made->ClassName(), "TComponent");
  EXPECT_EQ(dynamic_cast<TTrackData*>(made.get()), nullptr);
  EXPECT_EQ(made->Name(), "Comp1");
  EXPECT_EQ(made->Tag(), 3);
  EXPECT_EQ(made->DesignLeft(), 1);
}

TEST(Reader, DoublesTakeTheNearestDouble) {
  // The largest double is about 1.7976931348623157E308, and the halfway point to the next step is
  // about 1.79769313486231581E308. A value ending in 58 lies below that point and rounds down to
  // DBL_MAX, while the one ending in 59 among the failure cases lies above it and overflows. At
  // the other end there is no failure: 1E-400 is too small for a double and becomes zero.
  struct {
    std::string value;
    double expected;
  } cases[] = {
      {"40", 40.0},
      {"-7", -7.0},
      {"2.111", 2.111},
      {"-0.5", -0.5},
      {"1E-400", 0.0},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157E308", DBL_MAX},
      // Above the largest double, but nearer to it than to infinity.
      {"1.7976931348623158E308", DBL_MAX},
      // Whole doubles below 10^15 are written without a point, and beyond 32
      // bits they read as 64-bit integers; they must still read back.
      {"2147483648", 2147483648.0},
      {"-41844392870000", -41844392870000.0},
      {"9999999999999990", 9999999999999990.0},
  };
  for (const auto& c : cases) {
    auto read = ReadTrackData(InPoint("LatF = " + c.value));
    ASSERT_NE(read, nullptr) << c.value;
    const auto* point = read->TrackList()->GetTrack(0)->TrackPoints()->GetPoint(0);
    EXPECT_EQ(point->LatF(), c.expected) << c.value;
    // Positive and negative zero compare equal, so the sign is checked apart; otherwise 1E-400
    // could come back as -0.0 unnoticed.
    EXPECT_EQ(std::signbit(point->LatF()), std::signbit(c.expected)) << c.value;
  }
}

TEST(Reader, WrittenWholeDoublesComeBack) {
  for (double v : {-41844392870000.0, 2147483648.0, 999999999999999.0}) {
    // The text only serves to make a track with one point; the value under test is put in by
    // SetLatF, so that the writer and not the test chooses how the number is spelled.
    auto read = ReadTrackData(InPoint("LatF = 1"));
    ASSERT_NE(read, nullptr);
    read->TrackList()->GetTrack(0)->TrackPoints()->GetPoint(0)->SetLatF(v);
    auto again = ReadTrackData(ClassesToString(*read));
    ASSERT_NE(again, nullptr) << v;
    EXPECT_EQ(again->TrackList()->GetTrack(0)->TrackPoints()->GetPoint(0)->LatF(), v);
  }
}

TEST(Reader, StringsBecomeAnsiText) {
  using namespace std::string_literals;
  // The codes are UTF-16 units turned into bytes of the Windows-1252 code page. #237 has the byte
  // ED there; #65601 is 65536 + 65 and so gives A. #55357 and #56832 are the two halves of one
  // character, hence a single question mark, while a half followed by 'a' gives a question mark of
  // its own and leaves the letter alone. The expected text for "#" needs the s suffix: a plain
  // literal would end at the zero byte and compare as empty.
  struct {
    std::string value;
    std::string expected;
  } cases[] = {
      {"'Trevol'#237' ' + 'Marzuk'", "Trevol\xED Marzuk"},
      {"'it''s'", "it's"},
      {"''''", "'"},
      {"''", ""},
      {"#", "\0"s},
      {"#65 + #65601", "AA"},              // modulo 65536, the second one wide
      {"#8364#20013", "\x80?"},            // the euro sign is in the code page, the other is not
      {"'\x81\xF1\x80'", "\x81\xF1\x80"},  // narrow: every byte, undefined ones too
      {"'\x80'#128", "??"},                // wide: quoted bytes are their own units
      {"'\x80' + #128", "\x80?"},          // each token narrow or wide on its own
      {"#55357#56832", "?"},               // one character outside the code page
      {"#55357 + #56832", "?"},            // still one when split over two tokens
      {"#55357 + 'a'", "?a"},
  };
  for (const auto& c : cases) {
    const std::string text = Root("Creator = " + c.value);
    auto read = ReadTrackData(text);
    ASSERT_NE(read, nullptr) << c.value;
    EXPECT_EQ(read->Creator(), c.expected) << c.value;
    // Reading the parsed tree takes the UTF-16 units instead: the same text.
    std::unique_ptr<rtl::TComponent> fromTree = ReadObjectTextNode(ParseObjectText(text));
    // The cast is unchecked, but the same text has just given a TTrackData through ReadTrackData,
    // and the assertion above ends the test if it did not.
    EXPECT_EQ(static_cast<TTrackData&>(*fromTree).Creator(), c.expected) << c.value;
  }
}

// Gives the names in list order, so a comparison checks the number of tracks and their order as
// well as the names.
std::vector<std::string> TrackNames(const TTrackData& data) {
  std::vector<std::string> names;
  for (int i = 0; i < data.TrackList()->Count(); ++i)
    names.push_back(data.TrackList()->GetTrack(i)->TrackName());
  return names;
}

TEST(Reader, RepeatedCollectionsAndItemIndexes) {
  // The indexes run against the order of the text, 5 before 0, to show that they neither sort the
  // items nor leave gaps: the tracks come out as a, b.
  const std::string two =
      "TrackList = <\n item [5]\n TrackName = 'a'\n end\n item [0]\n TrackName = 'b'\n end>\n";
  // A later collection with items replaces what an earlier one read, but an empty one leaves it as
  // it was. The last case tells the two apart: one item without entries still replaces a and b,
  // with a single track whose name is empty.
  struct {
    std::string entries;
    std::vector<std::string> names;
  } cases[] = {
      {two, {"a", "b"}},
      {two + "TrackList = <>", {"a", "b"}},
      {two + "TrackList = <\n item\n TrackName = 'c'\n end>", {"c"}},
      {two + "TrackList = <\n item\n end>", {""}},
  };
  for (const auto& c : cases) {
    auto read = ReadTrackData(Root(c.entries));
    ASSERT_NE(read, nullptr) << c.entries;
    EXPECT_EQ(TrackNames(*read), c.names) << c.entries;
  }
}

TEST(Reader, PlainEntriesRepeatedTheLastWins) {
  // The second tag is in lower case and must still count as a repeat of Tag.
  auto read = ReadTrackData(Root("Creator = 'a'\n Creator = 'b'\n Tag = 1\n tag = 2"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Creator(), "b");
  EXPECT_EQ(read->Tag(), 2);
}

// What a reading gave: the text of the objects and every owned component, or
// the failure.
std::string Outcome(const std::function<std::unique_ptr<rtl::TComponent>()>& read) {
  // Turns success and failure alike into a string, so two readings can be compared with a single
  // equality, whichever way they end. Only the root's own component list is walked, and for each
  // child just the class, name, Tag and Left are noted, the entries the cases below give to child
  // objects.
  try {
    std::unique_ptr<rtl::TComponent> made = read();
    std::string seen = ClassesToString(*made);
    for (int i = 0; i < made->ComponentCount(); ++i) {
      const rtl::TComponent& child = *made->Components(i);
      seen += child.ClassName() + " " + child.Name() + " " + std::to_string(child.Tag()) + " " +
              std::to_string(child.DesignLeft()) + "\n";
    }
    return seen;
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
}

// A tree the caller keeps reads to the same objects or failure as one handed
// over to be taken apart, and stays whole for a second reading.
TEST(Reader, KeptAndConsumedTreesReadAlike) {
  // The cases cover what a reading that takes the tree apart could spoil: a collection given
  // twice, child objects nested in one another, an inherited block that goes back to an earlier
  // child, and failures that come only in the second item, after the first has been read. The last
  // has an inherited block for a B that no earlier block declares.
  const std::string cases[] = {
      testing_fixtures::SampleObjectText(),
      Root("TrackList = <\n item\n TrackName = 'a'\n end>\n"
           "TrackList = <\n item\n TrackName = 'b'\n TrackPoints = <\n item\n LatF = 1\n "
           "end>\n end>\n Creator = 'c'"),
      "object R: TTrackData\n object A: TComponent\n Tag = 1\n end\n"
      " inline B: TComponent\n object C: TComponent\n Left = 4\n end\n end\n"
      " inherited A: TComponent\n Tag = 2\n end\nend",
      InTrack("TrackName = 'x'\n end\n item\n TrackName = 'y'\n Foo = 1"),
      InPoint("LatF = 2\n end\n item\n LatF = 1E400"),
      "object TTrackData\n Creator = 'c'\n object A: TComponent\n end\n"
      " inherited B: TComponent\n end\nend",
  };
  for (const std::string& text : cases) {
    // Being const, this tree cannot be moved from, whereas the unnamed result of ParseObjectText
    // in the last comparison can be. Reading kept twice shows that the first reading left it
    // whole.
    const TObjectTextNode kept = ParseObjectText(text);
    const std::string first = Outcome([&] { return ReadObjectTextNode(kept); });
    EXPECT_EQ(Outcome([&] { return ReadObjectTextNode(kept); }), first) << text;
    EXPECT_EQ(Outcome([&] { return ReadObjectTextNode(ParseObjectText(text)); }), first) << text;
  }
}

// Reading straight from the text finds each property by trying the one after
// the last found first; entries in any order, repeated, in other case, with
// paths or unknown names, read as a kept tree does, which looks every name up.
TEST(Reader, EntriesInAnyOrderReadAsFromATree) {
  // Ends in a line break so that further entries or the end of an item can follow directly.
  const std::string point = "Lat = 'a'\n Lon = 'b'\n Ele = 'c'\n Time = 'd'\n LatF = 1.5\n";
  // The order of entries is what is under test: items that start again at Lat after LonF, entries
  // in reverse, the same name three times in a row, and items that begin in the middle. The
  // numbers sit at the edges of the types: 2147483647 fits PaintWidth and 2147483648 does not, and
  // 1.5E-320 is below the normal doubles but not zero.
  const std::string cases[] = {
      InPoint(point + " LonF = 2.5\n end\n item\n " + point),
      InPoint("LonF = 2.5\n LatF = 1.5\n Time = 'd'\n Ele = 'c'\n Lon = 'b'\n Lat = 'a'"),
      InPoint("Lat = 'a'\n Lat = 'b'\n lat = 'c'\n LATF = 3\n Time = 'd'\n end\n item\n Ele = 'e'"),
      InPoint("Ele = 'c'\n end\n item\n Lon = 'b'\n end\n item\n LonF = 1\n Lat = 'x'"),
      InTrack("TrackName = 'n'\n TrackPoints.Foo = 1"),
      InTrack("PaintWidth = 2\n TrackName = 'n'\n PaintColor = 3\n Lat = 'no'"),
      Root("Creator = 'a'\n Tag = 1\n Left = 2\n Creator = 'b'\n TrackList = <>\n Version = 'v'"),
      // numbers of every size for every kind of property
      InPoint("LatF = 7\n LonF = -9223372036854775808\n end\n item\n LatF = 1.5E-320"),
      InPoint("LatF = 1E400"),
      InPoint("Lat = 5"),
      InPoint("Lat = 2.5"),
      InPoint("LatF = 2.5s"),
      InTrack("PaintWidth = 2147483647\n PaintColor = -2147483648"),
      InTrack("PaintWidth = 2147483648"),
      InTrack("PaintWidth = 2.0"),
      InTrack("TrackPoints = 1"),
      InTrack("TrackPoints = 1.5"),
      Root("Left = 3000000000"),
      Root("Top = 1.5"),
  };
  for (const std::string& text : cases) {
    const TObjectTextNode kept = ParseObjectText(text);
    // The left side reads from the text without a tree kept by the caller, the right side from a
    // const tree. Failures are compared by kind and message, so a case that fails must do so in
    // the same words on both sides.
    EXPECT_EQ(Outcome([&] { return StringToClasses(text); }),
              Outcome([&] { return ReadObjectTextNode(kept); }))
        << text;
  }
}

// A failing item stays in the list it was added to, and the list's
// notifications are released again.
TEST(Reader, FailingItemStaysAndUpdatesAreReleased) {
  // The entries close the first item and open a second, so the failure at Foo comes when one track
  // is complete and the other already has its name.
  TObjectTextNode node =
      ParseObjectText(InTrack("TrackName = 'kept'\n end\n item\n TrackName = 'x'\n Foo = 1"));
  TTrackData data(nullptr);
  // Puts a nameless track in the list beforehand. It is gone from the names expected below, so the
  // list was emptied before the first item was read, and the failure does not bring the old
  // content back.
  data.TrackList()->Add();
  // Ends the test here if the tree does not hold exactly one property, before the first is
  // indexed.
  ASSERT_EQ(node.Properties.size(), 1u);
  EXPECT_THROW(ApplyObjectTextProperty(data, node.Properties[0]), rtl::EReadError);
  EXPECT_EQ(TrackNames(data), (std::vector<std::string>{"kept", "x"}));
  // A count above zero would mean that the failure left an update open, and the list would go on
  // holding back its notifications.
  EXPECT_EQ(data.TrackList()->UpdateCount(), 0);
}

}  // namespace
