// Where a failure from a text arose: every kind of failure carries the line
// and column of its token, reading failures the object path that led there,
// and the message stays exactly as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include "support/piece_source.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;

namespace {

// One text and the failure expected from it. The line and column count from 1; a case that reads a
// tree expects 0 for both. The path is empty for a syntax or conversion failure and also where the
// root's own class is refused, since no property or child has been entered by then.
struct PlaceCase {
  std::string what;
  std::string text;
  std::string kind;
  std::string message;
  int line;
  int column;
  std::string path;  // reading failures only
};

// Runs read on the text and checks what its failure carries.
template <class Read>
void ExpectPlace(const PlaceCase& c, Read read) {
  SCOPED_TRACE(c.what);
  try {
    read(c.text);
    // Records the failure without returning or throwing, so the remaining rows of the caller's
    // loop still run.
    ADD_FAILURE() << "no failure";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.ClassName(), c.kind);
    EXPECT_EQ(e.Message(), c.message);
    // The text of what() must equal the bare message, so line, column and path can be had from
    // Place() alone and must not be appended to it.
    EXPECT_STREQ(e.what(), c.message.c_str());
    // Place() is an optional that the next lines dereference, so an empty one has to stop here.
    // The ASSERT returns from this helper only; the caller goes on to its next case.
    ASSERT_TRUE(e.Place().has_value());
    EXPECT_EQ(e.Place()->Line, c.line);
    EXPECT_EQ(e.Place()->Column, c.column);
    EXPECT_EQ(e.Place()->Path, c.path);
  }
}

const char* const kDeep =
    "object TTrackData\r\n"
    "  TrackList = <\r\n"
    "    item\r\n"
    "      TrackName = 'a'\r\n"
    "    end\r\n"
    "    item\r\n"
    "      TrackPoints = <\r\n"
    "        item\r\n"
    "        end\r\n"
    "        item\r\n"
    "          Lat = '1'\r\n"
    "        end\r\n"
    "        item\r\n"
    "          Lonx = 2\r\n"
    "        end>\r\n"
    "    end>\r\n"
    "end\r\n";

// Each level adds its own "Error reading class.property:" in front, outermost first. The message
// gives no item indexes; those are only in the path.
const std::string kDeepMessage =
    "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: Error reading "
    "TPointInfo.Lonx: Property Lonx does not exist";

TEST(Places, ParseFailuresCarryTheTokensLineAndColumn) {
  // The line is 5011 characters without its line break: 10 up to and including the opening quote,
  // 5000 of x and the closing quote. The failure concerns the line as a whole, so its column is 1
  // and not that of the string.
  const std::string longLine = "  Text = '" + std::string(5000, 'x') + "'\r\n";
  // The place is that of the token at fault, or of the end of the text where a token is missing: "
  // X =" has five characters, so its end is column 6. A bad binary value is placed at the wrong
  // character itself (the G of {0G}, column 9), but an unclosed string at its opening quote. The
  // EParserError messages repeat the line; the EConvertError ones don't, so there the place alone
  // tells it.
  const std::vector<PlaceCase> cases = {
      {"empty text", "", "EParserError", "OBJECT expected on line 1", 1, 1, ""},
      {"blanks only", "  \r\n\t ", "EParserError", "OBJECT expected on line 2", 2, 3, ""},
      {"missing =", "object TTrackData\r\n  Version 'v'\r\nend", "EParserError",
       "''='' expected on line 2", 2, 11, ""},
      {"a tab counts one", "object T\n\t\tX = ,", "EParserError",
       "Invalid property value on line 2", 2, 7, ""},
      {"end of the text", "object T\r\n  X =", "EParserError", "Invalid property value on line 2",
       2, 6, ""},
      {"dotted identifier value", "object T\n  X = a.1\nend", "EParserError",
       "Identifier expected on line 2", 2, 9, ""},
      {"binary value", "object T\n  B = {0G}\nend", "EParserError",
       "Invalid binary value on line 2", 2, 9, ""},
      {"string not closed", "object T\n  S = 'abc\nend", "EParserError",
       "Invalid string constant on line 2", 2, 7, ""},
      {"item expected", "object T\n  C = <\n    X end>\nend", "EParserError",
       "item expected on line 3", 3, 5, ""},
      {"the one token after the root's end", "object T end 'open", "EParserError",
       "Invalid string constant on line 1", 1, 14, ""},
      {"line too long", "object TTrackData\r\n" + longLine + "end\r\n" + std::string(100, '\n'),
       "EParserError", "Line too long on line 2", 2, 1, ""},
      {"line too long in a later block",
       std::string(3000, '\n') + "object TTrackData\r\n" + longLine + "end\r\n", "EParserError",
       "Line too long on line 3002", 3002, 1, ""},
      {"integer", "object T\n  I = 99999999999999999999\nend", "EConvertError",
       "'99999999999999999999' is not a valid integer value", 2, 7, ""},
      {"float", "object T\n  F =  1.2.3\nend", "EConvertError",
       "'1.2.3' is not a valid floating point value", 2, 8, ""},
      {"single out of range", "object T\n  F = 1e39s\nend", "EConvertError",
       "'1e39' is not a valid floating point value", 2, 7, ""},
      {"index of a header", "object T [$11111111111111111]\nend", "EConvertError",
       "'$11111111111111111' is not a valid integer value", 1, 11, ""},
      {"index of an item", "object T\n  C = <\n    item [-] end>\nend", "EConvertError",
       "'-' is not a valid integer value", 3, 11, ""},
  };
  for (const auto& c : cases) {
    // The bare parse and the full reading must fail alike, with the same class, message and place,
    // although the second also has classes and properties to deal with.
    ExpectPlace(c, [](const std::string& text) { ParseObjectText(text); });
    ExpectPlace(c, [](const std::string& text) { StringToClasses(text); });
  }
}

TEST(Places, ReadingFailuresCarryTheirTokenAndObjectPath) {
  // An unknown property or an impossible property path is placed at the name, a value that doesn't
  // fit at the value: Bogus = <item end> fails at column 3, Creator = <> at column 13. Blanks
  // around the dot in "TrackList . Foo" don't reach the path. The last two cases fix the order of
  // failures: of two reading failures the first is reported, but a syntax error further on
  // replaces it, so the rest of the text has to be parsed before a reading failure is let out.
  const std::vector<PlaceCase> cases = {
      {"root class", "object Data1: TBogus\r\nend", "EClassNotFound", "Class TBogus not found", 1,
       15, ""},
      {"root property", "object TTrackData\r\n  Foo = 1\r\nend", "EReadError",
       "Error reading TTrackData.Foo: Property Foo does not exist", 2, 3, "Foo"},
      {"deep in the items", kDeep, "EReadError", kDeepMessage, 14, 11,
       "TrackList[1].TrackPoints[2].Lonx"},
      {"path through a list", "object TTrackData\n  TrackList . Foo = 1\nend", "EReadError",
       "Error reading TTrackData.TrackList.Foo: Property Foo does not exist", 2, 3,
       "TrackList.Foo"},
      {"path through a string", "object TTrackData\n  Creator.X = 1\nend", "EReadError",
       "Error reading TTrackData.Creator.X: Invalid property path", 2, 3, "Creator.X"},
      {"value of the wrong kind",
       "object TTrackData\n TrackList = <item\n PaintWidth =\n 3.5 end>\nend", "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.PaintWidth: Invalid property "
       "value",
       4, 2, "TrackList[0].PaintWidth"},
      {"overflow",
       "object TTrackData\n TrackList = <item TrackPoints = <item LatF = 1E400 end> end>\nend",
       "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: Error reading "
       "TPointInfo.LatF: Floating point overflow",
       2, 47, "TrackList[0].TrackPoints[0].LatF"},
      {"component name", "object TTrackData\n  Name = 'a b'\nend", "EReadError",
       "Error reading TTrackData.Name: ''a b'' is not a valid component name", 2, 10, "Name"},
      {"design position in an item", "object TTrackData\n TrackList = <item Left = 1 end>\nend",
       "EReadError",
       "Error reading TTrackData.TrackList: Error reading TTrack.Left: Property Left does not "
       "exist",
       2, 20, "TrackList[0].Left"},
      {"collection for a string", "object TTrackData\n  Creator = <>\nend", "EReadError",
       "Error reading TTrackData.Creator: Invalid property value", 2, 13, "Creator"},
      {"collection of an unknown name", "object TTrackData\n  Bogus = <item end>\nend",
       "EReadError", "Error reading TTrackData.Bogus: Property Bogus does not exist", 2, 3,
       "Bogus"},
      {"string for a list", "object TTrackData\n  TrackList = 'x'\nend", "EReadError",
       "Error reading TTrackData.TrackList: Invalid property value", 2, 15, "TrackList"},
      {"the first reading failure, not a later one",
       "object Data1: TTrackData\n  Foo = 1\n  Bar = 2\nend", "EReadError",
       "Error reading Data1.Foo: Property Foo does not exist", 2, 3, "Foo"},
      {"a later syntax error wins", "object TTrackData\n  Foo = 1\n  Bar = ,\nend", "EParserError",
       "Invalid property value on line 3", 3, 9, ""},
  };
  for (const auto& c : cases) {
    ExpectPlace(c, [](const std::string& text) { StringToClasses(text); });
  }
}

// A text of another class than the reading wants fails at the class name,
// however the text comes and whatever root it is read into.
TEST(Places, AWrongRootClassIsPlacedAtItsClassName) {
  // TComponent exists but isn't the class wanted, so this is an EReadError. The class name starts
  // at column 15, after "object Data1: ".
  const PlaceCase wrong = {"another class",
                           "object Data1: TComponent\r\n  Tag = 1\r\nend\r\n",
                           "EReadError",
                           "Object text of class TComponent cannot be read into a TTrackData",
                           1,
                           15,
                           ""};
  const PlaceCase unknown = {"no such class",
                             "object Data1: TWrong\r\nend\r\n",
                             "EClassNotFound",
                             "Class TWrong not found",
                             1,
                             15,
                             ""};
  // The same text as the case before, but a given root turns the unknown class into a mismatch
  // with that root instead of an EClassNotFound.
  const PlaceCase intoRoot = {"into a root",
                              "object Data1: TWrong\r\nend\r\n",
                              "EReadError",
                              "Object text of class TWrong cannot be read into a TTrackData",
                              1,
                              15,
                              ""};
  // One root serves all the reads below, so each failed read must leave it fit for the next.
  trackdata::TTrackData root(nullptr);
  ExpectPlace(intoRoot, [&](const std::string& text) { StringToClasses(text, root); });
  // The expected line and column are the same for every piece value, so the place may not depend
  // on how the source hands over the text.
  for (std::size_t piece : {0, 1, 5}) {
    ExpectPlace(intoRoot, [&](const std::string& text) {
      testsupport::TPieceSource source(text, {piece});
      ReadObjectText(source, root);
    });
  }
  // The header names the object Data1. The class must therefore be refused before that name is
  // given to the root.
  EXPECT_EQ(root.Name(), "");
  for (const PlaceCase& c : {wrong, unknown}) {
    ExpectPlace(c, [](const std::string& text) { StringToClasses<trackdata::TTrackData>(text); });
    for (std::size_t piece : {0, 1, 5}) {
      ExpectPlace(c, [&](const std::string& text) {
        testsupport::TPieceSource source(text, {piece});
        StringToClasses<trackdata::TTrackData>(source);
      });
    }
  }
}

TEST(Places, ChildBlockFailuresNameTheChildInThePath) {
  // The path starts at the child, without the root, and takes the class name for a child that has
  // no name. It holds every level, while the message names only the innermost object: A.B.Foo
  // against "Error reading B.Foo". Names clash regardless of case, as x does with X. A clash in a
  // header is an EComponentError at the name; one from a Name entry is an EReadError at the value.
  const std::vector<PlaceCase> cases = {
      {"class", "object TTrackData\n  object C1: TTrack\n  end\nend", "EClassNotFound",
       "Class TTrack not found", 2, 14, "C1"},
      {"duplicate header name",
       "object TTrackData\n  object X: TComponent end\n  object x: TComponent end\nend",
       "EComponentError", "A component named x already exists", 3, 10, "x"},
      {"ancestor", "object TTrackData\n  inherited X: TComponent end\nend", "EReadError",
       "Ancestor for 'X' not found", 2, 13, "X"},
      {"entry", "object TTrackData\n  object C1: TComponent\n    Tag = 'x'\n  end\nend",
       "EReadError", "Error reading C1.Tag: Invalid property value", 3, 11, "C1.Tag"},
      {"entry of an unnamed child",
       "object TTrackData\n  object TComponent\n    Foo = 1\n  end\nend", "EReadError",
       "Error reading TComponent.Foo: Property Foo does not exist", 3, 5, "TComponent.Foo"},
      {"Name entry that clashes",
       "object TTrackData\n  object X: TComponent end\n  object Y: TComponent\n    Name = 'x'\n"
       "  end\nend",
       "EReadError", "Error reading Y.Name: A component named x already exists", 4, 12, "Y.Name"},
      {"grandchild",
       "object TTrackData\n  object A: TComponent\n    object B: TComponent\n"
       "      Foo = 1\n    end\n  end\nend",
       "EReadError", "Error reading B.Foo: Property Foo does not exist", 4, 7, "A.B.Foo"},
  };
  // Only the full reading is tried, because these texts are valid syntax and a bare parse would
  // accept them.
  for (const auto& c : cases) {
    ExpectPlace(c, [](const std::string& text) { StringToClasses(text); });
  }
}

// Cause is the innermost message without the "Error reading" prefixes, and Class is the class on
// which the property was looked up, compared by address with its StaticClass().
TEST(Places, AReadingFailureTellsTheClassAndItsOwnMessage) {
  try {
    StringToClasses(kDeep);
    FAIL() << "no failure";
  } catch (const rtl::Exception& e) {
    ASSERT_TRUE(e.Place());
    EXPECT_EQ(e.Place()->Cause, "Property Lonx does not exist");
    EXPECT_EQ(e.Place()->Class, &trackdata::TPointInfo::StaticClass());
  }
  try {
    StringToClasses("object TTrackData\n  TrackList.Foo = 1\nend");
    FAIL() << "no failure";
  } catch (const rtl::Exception& e) {
    ASSERT_TRUE(e.Place());
    EXPECT_EQ(e.Place()->Cause, "Property Foo does not exist");
    // The dotted path has moved on to the list object, so the class is that of the list, although
    // the message begins with TTrackData.
    EXPECT_EQ(e.Place()->Class, &trackdata::TTrackList::StaticClass());
  }
}

// A tree keeps no places: its reading failures carry the path alone.
TEST(Places, ATreeReadGivesThePathWithoutLineOrColumn) {
  const std::vector<PlaceCase> cases = {
      {"deep", kDeep, "EReadError", kDeepMessage, 0, 0, "TrackList[1].TrackPoints[2].Lonx"},
      {"child entry", "object TTrackData\n  object C1: TComponent\n    Tag = 'x'\n  end\nend",
       "EReadError", "Error reading C1.Tag: Invalid property value", 0, 0, "C1.Tag"},
  };
  for (const auto& c : cases) {
    // The tree is passed once as a temporary and once as a const object, and both ways must report
    // the same path.
    ExpectPlace(c, [](const std::string& text) { ReadObjectTextNode(ParseObjectText(text)); });
    ExpectPlace(c, [](const std::string& text) {
      const TObjectTextNode tree = ParseObjectText(text);
      ReadObjectTextNode(tree);
    });
  }
  // A single entry applied to an existing object must give the same message and path as reading
  // the whole tree. TrackList is the only property of the root in kDeep, hence index 0; the case's
  // text is empty because the lambda ignores it.
  trackdata::TTrackData data(nullptr);
  TObjectTextNode tree = ParseObjectText(kDeep);
  ExpectPlace({"one entry", "", "EReadError",
               "Error reading TTrackData.TrackList: Error reading TTrack.TrackPoints: Error "
               "reading TPointInfo.Lonx: Property Lonx does not exist",
               0, 0, "TrackList[1].TrackPoints[2].Lonx"},
              [&](const std::string&) { ApplyObjectTextProperty(data, tree.Properties[0]); });
}

// An exception built directly from a message has an empty place, which callers must check for
// before using it.
TEST(Places, FailuresNotFromATextHaveNone) {
  rtl::EReadError plain("Invalid property value");
  EXPECT_FALSE(plain.Place().has_value());
}

}  // namespace
