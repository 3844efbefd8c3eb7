/*
 * Checks the text layout of components and of node trees against exact expected output, line
 * breaks and indentation included. Two routes produce that text: WriteObjectText goes straight
 * from a component, while BuildObjectTextNode makes a tree that FormatObjectText lays out, and
 * many tests demand that both agree byte for byte. The first helpers build small trees by hand,
 * and AddPoint and OnePointTrack serve the component cases. The later tests turn to size: string
 * memory, texts of several megabytes, and nesting up to the limit on a thread with little stack.
 */
#include <objecttext/writer.h>

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/rtl/exceptions.h>

#include "demo/sample.h"
#include "sample_text.h"
#include "support/lines.h"
#include "trackdata/UTTrackData.h"

namespace {

using objecttext::FormatObjectText;
using objecttext::TNodeKind;
using objecttext::TObjectTextItem;
using objecttext::TObjectTextNode;
using objecttext::TObjectTextProperty;
using objecttext::TObjectTextValue;
using objecttext::TValueKind;
using objecttext::WriteObjectText;
using testsupport::Lines;
using trackdata::TPointInfo;
using trackdata::TTrack;
using trackdata::TTrackData;
using trackdata::TWayPoint;

// Zero or a negative n gives an empty string, because the loop body is then skipped.
std::string Repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Leaves ObjectName empty, so the header comes out as "object T" with no name and colon. Tests
// that build their expected text by hand rely on exactly that first line.
TObjectTextNode Root(std::vector<TObjectTextProperty> properties) {
  TObjectTextNode node;
  node.ClassName = "T";
  node.Properties = std::move(properties);
  return node;
}

// Without an index the item's line is a bare "item"; with 3 it is "item [3]".
TObjectTextItem Item(std::vector<TObjectTextProperty> properties,
                     std::optional<std::int32_t> index = {}) {
  return {index, std::move(properties)};
}

// The fold over the comma operator pushes the arguments from left to right, so the elements keep
// the order of the call. List() with no arguments leaves the vector empty and is written as "()".
template <class... V>
TObjectTextValue List(V... values) {
  std::vector<TObjectTextValue> v;
  (v.push_back(std::move(values)), ...);
  return TObjectTextValue::List(std::move(v));
}

// Counts up from 0, so Bytes(33) ends in 0x20. The callers use 32 and 33 because one row of hex
// holds 32 bytes.
std::vector<std::uint8_t> Bytes(int n) {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

// Compares the directly written sample with a stored text, so a change of a single space or line
// break in the layout shows up here.
TEST(Writer, SampleWritesTheWorkedTextByteForByte) {
  auto sample = demo::BuildSampleTrackData();
  EXPECT_EQ(WriteObjectText(*sample), testing_fixtures::SampleObjectText());
}

// Builds one tree by hand that mixes the value kinds with all three node kinds, then compares the
// whole layout at once. Properties, items and children must come out in the order in which they
// were pushed.
TEST(Writer, EveryValueKindInItsWrittenForm) {
  std::vector<TObjectTextItem> items;
  // Three shapes of item: one with an index, one without properties, which still gets its "item"
  // and "end" lines, and one that holds a collection of its own.
  items.push_back(Item({{"A", TObjectTextValue::Integer(1)}}, 3));
  items.push_back(Item({}));
  std::vector<TObjectTextItem> inner;
  inner.push_back(Item({{"B", TObjectTextValue::String(u"b")}}));
  items.push_back(Item({{"Inner", TObjectTextValue::Collection(std::move(inner))}}));
  std::vector<TObjectTextItem> listed;
  listed.push_back(Item({{"C", TObjectTextValue::Integer(1)}}));

  // Several values sit on an edge of the format. -5000000000 does not fit in 32 bits. 0.1f has no
  // exact binary form, so its widened digits 0.100000001490116 appear before the "s". Currency
  // takes the number as given and adds "c". The 33 bytes of LongBin need a second row, while the
  // three of Bin stay on the property's line.
  TObjectTextNode root = Root({
      {"Int", TObjectTextValue::Integer(42)},
      {"Neg", TObjectTextValue::Integer(-7)},
      {"Big", TObjectTextValue::IntegerOf(-5000000000)},
      {"Ext", TObjectTextValue::Extended(objecttext::TExtended::FromDouble(2.111))},
      {"Sgl", TObjectTextValue::Single(0.1f)},
      {"Cur", TObjectTextValue::Currency(15000)},
      {"Dat", TObjectTextValue::Date(41275.5)},
      {"Str", TObjectTextValue::String(u"it's")},
      {"Empty", TObjectTextValue::String(u"")},
      {"Font.Color", TObjectTextValue::Ident("Red")},
      {"F", TObjectTextValue::Word(TValueKind::False)},
      {"T", TObjectTextValue::Word(TValueKind::True)},
      {"N", TObjectTextValue::Word(TValueKind::Nil)},
      {"Nu", TObjectTextValue::Word(TValueKind::Null)},
      {"Set", TObjectTextValue::Set({"Bold", "Italic"})},
      {"NoSet", TObjectTextValue::Set({})},
      {"Bin", TObjectTextValue::Binary({0x00, 0xAB, 0x7F})},
      {"NoBin", TObjectTextValue::Binary({})},
      {"LongBin", TObjectTextValue::Binary(Bytes(33))},
      {"Lst",
       List(TObjectTextValue::Integer(1), TObjectTextValue::String(u"a"), List(),
            List(TObjectTextValue::Ident("x"), TObjectTextValue::Binary(Bytes(32))),
            TObjectTextValue::Collection({}), TObjectTextValue::Collection(std::move(listed)))},
      {"NoLst", List()},
      {"Coll", TObjectTextValue::Collection(std::move(items))},
      {"NoColl", TObjectTextValue::Collection({})},
  });
  root.ObjectName = "Form1";
  root.ClassName = "TForm1";
  // A child with a name, a kind other than object and a position: its header reads "inherited
  // Panel1: TPanel [2]". The frame inside it has no name, so the colon goes too, and its position
  // of -1 shows that negative values are written as they are.
  TObjectTextNode panel;
  panel.Kind = TNodeKind::Inherited;
  panel.ObjectName = "Panel1";
  panel.ClassName = "TPanel";
  panel.ChildPos = 2;
  panel.Properties.push_back({"Tag", TObjectTextValue::Integer(1)});
  TObjectTextNode frame;
  frame.Kind = TNodeKind::Inline;
  frame.ClassName = "TFrame";
  frame.ChildPos = -1;
  // The frame has to be in place before the panel is moved into the root, since panel is left in a
  // moved-from state by the next line.
  panel.Children.push_back(std::move(frame));
  root.Children.push_back(std::move(panel));
  TObjectTextNode label;
  label.ClassName = "TLabel";
  root.Children.push_back(std::move(label));

  // The 32 bytes 00 to 1F as one full row of 64 digits. LongBin has one byte more, hence "20}" on
  // a row of its own, whereas the 32 bytes inside Lst end with the brace on the same row.
  const std::string hex32 = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
  // A closing bracket joins the last line of its content instead of taking a new one, so endings
  // can pile up: "})" closes the binary and the inner list, and "end>)" closes an item, its
  // collection and the outer list.
  const std::string expected = Lines({
      "object Form1: TForm1",
      "  Int = 42",
      "  Neg = -7",
      "  Big = -5000000000",
      "  Ext = 2.111",
      "  Sgl = 0.100000001490116s",
      "  Cur = 15000c",
      "  Dat = 41275.5d",
      "  Str = 'it'#39's'",
      "  Empty = ''",
      "  Font.Color = Red",
      "  F = False",
      "  T = True",
      "  N = nil",
      "  Nu = Null",
      "  Set = [Bold, Italic]",
      "  NoSet = []",
      "  Bin = {00AB7F}",
      "  NoBin = {}",
      "  LongBin = {",
      "    " + hex32,
      "    20}",
      "  Lst = (",
      "    1",
      "    'a'",
      "    ()",
      "    (",
      "      x",
      "      {",
      "        " + hex32 + "})",
      "    <>",
      "    <",
      "      item",
      "        C = 1",
      "      end>)",
      "  NoLst = ()",
      "  Coll = <",
      "    item [3]",
      "      A = 1",
      "    end",
      "    item",
      "    end",
      "    item",
      "      Inner = <",
      "        item",
      "          B = 'b'",
      "        end>",
      "    end>",
      "  NoColl = <>",
      "  inherited Panel1: TPanel [2]",
      "    Tag = 1",
      "    inline TFrame [-1]",
      "    end",
      "  end",
      "  object TLabel",
      "  end",
      "end",
  });
  EXPECT_EQ(FormatObjectText(root), expected);
}

// The value is given in UTF-16 code units, the unit in which line parts are measured. The expected
// text leaves out the header and the final "end", which the test adds.
struct StringCase {
  std::u16string value;
  std::string expected;  // the property and its continuation lines
};

// A string of up to 64 code units stays on the property's line. A longer one leaves that line
// empty after "= " and is cut into parts of 64 joined by " +": 65 letters give one full part and
// then 'a'.
TEST(Writer, StringLineParts) {
  const std::u16string a64(64, u'a');
  const std::string q64 = "'" + std::string(64, 'a') + "'";
  // Apostrophes, control characters and units from 0x80 up appear as decimal escapes outside the
  // quotes, so 0xF3 becomes #243. 0x7F stays quoted. Escapes that follow each other need no quotes
  // between them, as in #13#10.
  const StringCase cases[] = {
      {u"", Lines({"  P = ''"})},
      {a64, Lines({"  P = " + q64})},
      {a64 + u"a", Lines({"  P = ", "    " + q64 + " +", "    'a'"})},
      {a64 + a64, Lines({"  P = ", "    " + q64 + " +", "    " + q64})},
      {a64 + a64 + u"a", Lines({"  P = ", "    " + q64 + " +", "    " + q64 + " +", "    'a'"})},
      {u"it's", Lines({"  P = 'it'#39's'"})},
      {u"''", Lines({"  P = #39#39"})},
      {u"\r\n", Lines({"  P = #13#10"})},
      {u"Importaci\u00F3n", Lines({"  P = 'Importaci'#243'n'"})},
      {u"\u20AC5 \u00FF\u0100", Lines({"  P = #8364'5 '#255#256"})},
      {u"a\x7F~ ", Lines({"  P = 'a\x7F~ '"})},
      // An escape counts as one code unit of its line part.
      {std::u16string(63, u'a') + u"\u00E9b",
       Lines({"  P = ", "    '" + std::string(63, 'a') + "'#233 +", "    'b'"})},
      {std::u16string(64, u'\x01') + u"z",
       Lines({"  P = ", "    " + Repeat("#1", 64) + " +", "    'z'"})},
      {a64 + u"'", Lines({"  P = ", "    " + q64 + " +", "    #39"})},
      // A quoted run that starts after an escape is cut where the part ends.
      {u"\u00E9" + a64, Lines({"  P = ", "    #233'" + std::string(63, 'a') + "' +", "    'a'"})},
      {std::u16string{u'\xFFFF', u'\0', u'9', u'\x1F'}, Lines({"  P = #65535#0'9'#31"})},
  };
  // Each value becomes the only property of a fresh root, so a failure points to one string; the
  // expected lines are printed with it.
  for (const StringCase& c : cases) {
    const std::string text = FormatObjectText(Root({{"P", TObjectTextValue::String(c.value)}}));
    EXPECT_EQ(text, "object T\r\n" + c.expected + "end\r\n") << c.expected;
  }
}

// Strings of 65 units, one more than a line part takes, at two different depths. The property S
// stands at six spaces and its parts at eight; the list element stands at four and its parts at
// six.
TEST(Writer, LongStringContinuesOneLevelBelowWhereItBegins) {
  const std::string q64 = "'" + std::string(64, 'a') + "'";
  std::vector<TObjectTextItem> items;
  items.push_back(Item({{"S", TObjectTextValue::String(std::u16string(65, u'a'))}}));
  const TObjectTextNode root = Root({
      {"L", List(TObjectTextValue::String(std::u16string(65, u'a')))},
      {"C", TObjectTextValue::Collection(std::move(items))},
  });
  // The list element's line holds only its indentation: the string moves on.
  EXPECT_EQ(FormatObjectText(root), Lines({
                                        "object T",
                                        "  L = (",
                                        "    ",
                                        "      " + q64 + " +",
                                        "      'a')",
                                        "  C = <",
                                        "    item",
                                        "      S = ",
                                        "        " + q64 + " +",
                                        "        'a'",
                                        "    end>",
                                        "end",
                                    }));
}

// One component test: setup fills a fresh TTrackData, expected is its full text, and what names
// the case in a failure message.
struct SelectionCase {
  const char* what;
  std::function<void(TTrackData&)> setup;
  std::string expected;
};

// Adds a new track on each call, so two calls give two tracks with one point each. The casts are
// unchecked and depend on these lists creating TTrack and TPointInfo items. The reference points
// into data and must not outlive it.
TPointInfo& AddPoint(TTrackData& data) {
  auto* track = static_cast<TTrack*>(data.TrackList()->Add());
  return *static_cast<TPointInfo*>(track->TrackPoints()->Add());
}

// Pass the point's lines without indentation or line break: ten spaces and "\r\n" are added here.
// An empty list describes a point that has nothing to write, leaving "item" directly followed by
// "end>".
std::string OnePointTrack(std::initializer_list<std::string_view> pointLines) {
  std::string text = Lines({"object TTrackData", "  TrackList = <", "    item",
                            "      TrackPoints = <", "        item"});
  for (std::string_view line : pointLines) text += "          " + std::string(line) + "\r\n";
  text += Lines({"        end>", "      PaintWidth = 0", "      PaintColor = 0", "    end>",
                 "  WayPointList = <>", "end"});
  return text;
}

// Pins down which properties of a component are written and in what order. Empty strings and zero
// doubles are left out, yet PaintWidth and PaintColor appear even when zero, and an empty
// collection is still written as "<>".
TEST(Writer, SelectionRules) {
  const SelectionCase cases[] = {
      {"empty lists", [](TTrackData&) {},
       Lines({"object TTrackData", "  TrackList = <>", "  WayPointList = <>", "end"})},
      {"Tag 7 right after the header",
       [](TTrackData& d) {
         // A Tag left alone gives no line, as the first case shows; once set to 7 it comes ahead
         // of Creator and the lists.
         d.SetTag(7);
         d.SetCreator("c");
       },
       Lines({"object TTrackData", "  Tag = 7", "  Creator = 'c'", "  TrackList = <>",
              "  WayPointList = <>", "end"})},
      {"Name heads the block and is never a property", [](TTrackData& d) { d.SetName("Data1"); },
       Lines({"object Data1: TTrackData", "  TrackList = <>", "  WayPointList = <>", "end"})},
      {"ANSI strings become UTF-16 escapes", [](TTrackData& d) { d.SetText("\x80 \xF3"); },
       Lines({"object TTrackData", "  Text = #8364' '#243", "  TrackList = <>",
              "  WayPointList = <>", "end"})},
      {"track without points, zero paint integers", [](TTrackData& d) { d.TrackList()->Add(); },
       Lines({"object TTrackData", "  TrackList = <", "    item", "      TrackPoints = <>",
              "      PaintWidth = 0", "      PaintColor = 0", "    end>", "  WayPointList = <>",
              "end"})},
      {"zero double skipped", [](TTrackData& d) { AddPoint(d).SetLatF(0.0); }, OnePointTrack({})},
      {"negative zero double skipped", [](TTrackData& d) { AddPoint(d).SetLatF(-0.0); },
       OnePointTrack({})},
      {"non-zero doubles written",
       [](TTrackData& d) {
         // Covers a negative fraction and a value large enough for an exponent, which is written
         // as 1E20 without a plus sign.
         auto& p = AddPoint(d);
         p.SetLatF(-0.5);
         p.SetLonF(1e20);
       },
       OnePointTrack({"LatF = -0.5", "LonF = 1E20"})},
      {"waypoint with nothing written", [](TTrackData& d) { d.WayPointList()->Add(); },
       Lines({"object TTrackData", "  TrackList = <>", "  WayPointList = <", "    item", "    end>",
              "end"})},
      {"waypoint properties after the point ones",
       [](TTrackData& d) {
         // Simbolo is set first but written last: the order follows the properties, not the calls
         // that set them.
         auto* w = static_cast<TWayPoint*>(d.WayPointList()->Add());
         w->SetSimbolo("flag");
         w->SetLonF(1.5);
       },
       Lines({"object TTrackData", "  TrackList = <>", "  WayPointList = <", "    item",
              "      LonF = 1.5", "      Simbolo = 'flag'", "    end>", "end"})},
      {"design position after the published properties",
       [](TTrackData& d) {
         // Left and Top come after both lists, as the last lines before "end". A later case sets
         // only Top and expects no Left line, so each is judged by itself.
         d.SetDesignLeft(10);
         d.SetDesignTop(-4);
       },
       Lines({"object TTrackData", "  TrackList = <>", "  WayPointList = <>", "  Left = 10",
              "  Top = -4", "end"})},
      {"a long string in an item continues one level below its property",
       [](TTrackData& d) {
         // 66 characters in all: the first part takes 64 of the n's, the second holds the last n
         // and byte 0xF1, written as 'n'#241.
         static_cast<TTrack*>(d.TrackList()->Add())->SetTrackName(std::string(65, 'n') + "\xF1");
       },
       Lines({"object TTrackData", "  TrackList = <", "    item", "      TrackPoints = <>",
              "      TrackName = ", "        '" + std::string(64, 'n') + "' +", "        'n'#241",
              "      PaintWidth = 0", "      PaintColor = 0", "    end>", "  WayPointList = <>",
              "end"})},
      {"only the non-zero part of the design position", [](TTrackData& d) { d.SetDesignTop(20); },
       Lines(
           {"object TTrackData", "  TrackList = <>", "  WayPointList = <>", "  Top = 20", "end"})},
  };
  // A new component for each case keeps the settings of one from leaking into the next.
  for (const SelectionCase& c : cases) {
    TTrackData data(nullptr);
    c.setup(data);
    EXPECT_EQ(WriteObjectText(data), c.expected) << c.what;
    // The tree of the same component lays out to the same text.
    EXPECT_EQ(FormatObjectText(objecttext::BuildObjectTextNode(data)), c.expected) << c.what;
  }
}

// The writer takes string bytes straight, the tree holds UTF-16: both must
// give every byte value the same escape and the same line parts.
TEST(Writer, EveryByteWritesAsItsTreeValue) {
  // Holds each byte value once, zero included; appending one char at a time keeps the zero byte as
  // content. In the track name the copies are joined by two apostrophes, so neighbouring escapes
  // and a shifted cutting point are covered as well.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  TTrackData data(nullptr);
  data.SetCreator(all);
  static_cast<TTrack*>(data.TrackList()->Add())->SetTrackName(all + "''" + all);
  // Quoted runs of every length a line part takes, alone or cut by one
  // escape at each end or in the middle, ending at each place of a wide step.
  for (std::size_t n = 1; n <= 130; ++n) {
    // Lengths up to 130 reach past two full line parts (2 * 64 = 128), so runs ending just before,
    // at and just after both cuts are included.
    const std::string run(n, 'q');
    for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      std::string cut = run;
      // Even places get an apostrophe and odd ones a control character, both of which break a
      // quoted run. For n = 4 the places are 0, 2 and 3: two apostrophes and one 0x1F. For n = 1
      // all three places are 0.
      cut[at] = at % 2 == 0 ? '\'' : '\x1F';
      static_cast<TTrack*>(data.TrackList()->Add())->SetTrackName(cut);
    }
    static_cast<TTrack*>(data.TrackList()->Add())->SetTrackName(run);
  }
  const std::string text = WriteObjectText(data);
  EXPECT_NE(text.find("#8364"), std::string::npos);  // byte 128 is the euro sign
  EXPECT_EQ(text, FormatObjectText(objecttext::BuildObjectTextNode(data)));
}

// Looks at the tree itself, not at its text, so digits lost on the way to decimal cannot hide a
// change in the value.
TEST(Writer, DoublesAreCarriedExactlyAsExtended) {
  TTrackData data(nullptr);
  AddPoint(data).SetLatF(2.111);
  const TObjectTextNode node = objecttext::BuildObjectTextNode(data);
  ASSERT_EQ(node.Kind, TNodeKind::Object);
  EXPECT_FALSE(node.ChildPos);
  EXPECT_TRUE(node.Children.empty());
  // Walks from TrackList to its first track, then TrackPoints, the first point and LatF. The zeros
  // in the path hold only because nothing else is set: a Tag or Creator would come first and shift
  // the first index. The reference points into node, which must stay alive.
  const TObjectTextValue& point =
      node.Properties[0].Value.Items()[0].Properties[0].Value.Items()[0].Properties[0].Value;
  ASSERT_EQ(point.Kind(), TValueKind::Extended);
  EXPECT_EQ(point.ExtendedValue(), objecttext::TExtended::FromDouble(2.111));
  // Items taken from a component carry no index, so they are written as plain "item".
  EXPECT_FALSE(node.Properties[0].Value.Items()[0].Index);
}

// Collections whose items differ much in size: the writing's memory follows
// the text it writes, not a guess from a few of the items. Each case is
// tracks of empty points, most tracks without any.
TEST(Writer, ItemsOfVeryDifferentSizesWriteWithMemoryForTheirText) {
  struct Case {
    int tracks;
    std::vector<int> heavy;  // the tracks that hold points
    int points;              // in each of them
  };
  const Case cases[] = {
      {100000, {0, 99999}, 100000},                    // the first and the last
      {20000, {0, 5000, 10000, 15000, 19999}, 20000},  // evenly spread
      {20000, {1, 19998}, 20000},                      // none of the first and the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tracks << " tracks");
    TTrackData data(nullptr);
    // All tracks have to exist before the heavy ones are looked up by index below.
    for (int t = 0; t < c.tracks; ++t) data.TrackList()->Add();
    for (int t : c.heavy) {
      auto* track = static_cast<TTrack*>(data.TrackList()->Items(t));
      for (int p = 0; p < c.points; ++p) track->TrackPoints()->Add();
    }
    const std::string text = WriteObjectText(data);
    // EXPECT_TRUE on a comparison, unlike EXPECT_EQ, does not print both texts on failure, which
    // would flood the log at this size.
    EXPECT_TRUE(text == FormatObjectText(objecttext::BuildObjectTextNode(data)));
    // Allows at most one spare byte for each byte written. An estimate taken from a few heavy
    // items and applied to all the tracks would overshoot this by far.
    EXPECT_LE(text.capacity(), 2 * text.size());
  }
}

// A text of megabytes passes through every size of the output's growth, the
// small blocks and the mapped ones that grow in place or move: every byte of
// it must survive, which the text of one and of two points pin down.
TEST(Writer, TextOfMegabytesKeepsEveryByteAsItsMemoryGrows) {
  // Returns the text of one track with the given number of points, first as written directly and
  // then as laid out from the tree.
  auto write = [](int points) {
    TTrackData data(nullptr);
    auto* track = static_cast<TTrack*>(data.TrackList()->Add());
    for (int p = 0; p < points; ++p) track->TrackPoints()->Add();
    return std::pair{WriteObjectText(data),
                     FormatObjectText(objecttext::BuildObjectTextNode(data))};
  };
  const std::string one = write(1).first;
  const std::string two = write(2).first;
  ASSERT_GT(two.size(), one.size());
  // The length of what one more point adds to the text.
  const std::size_t item = two.size() - one.size();
  std::size_t split = 0;  // where the second point's lines come in
  while (split < one.size() && one[split] == two[split]) ++split;
  split = std::min(split, one.size());
  // Proves that the second text is the first with one block put in at split. The block need not
  // start at an item line: both texts agree up to "end", where one goes on with ">" and the other
  // with a line break, so the block is the line break, "item", line break, "end". Repeating it
  // still gives whole items.
  ASSERT_EQ(two.substr(0, split) + two.substr(split + item), one);
  const int points = 400000;
  // The text of one point already holds the first, so 400000 points need 399999 more blocks.
  const std::string expected =
      one.substr(0, split) + Repeat(two.substr(split, item), points - 1) + one.substr(split);
  // Guards the test's own purpose: if the text per point became shorter, it might no longer reach
  // 8 MiB and the growth would go untested.
  ASSERT_GT(expected.size(), std::size_t{8} << 20);
  const auto [written, formatted] = write(points);
  EXPECT_TRUE(written == expected);
  EXPECT_TRUE(formatted == expected);
}

// Runs fn on a thread with a small stack, so that writing which recursed per
// nesting level would overflow it long before the depth used below.
void RunOnSmallStack(std::function<void()> fn) {
  // A failed ASSERT returns from this function only, so the calling test carries on. fn must catch
  // its own exceptions, because one that leaves the thread's start routine ends the program.
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  pthread_t thread;
  auto entry = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &fn), 0);
  // Waiting here keeps fn alive while the thread uses it through a pointer, and lets the caller
  // read the results right after the call.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(Writer, DeeplyNestedListsNeedNoDeepStack) {
  // Every level is one more indented line, so the text grows with the square
  // of the depth. As deep as a text may nest, and not one level more.
  constexpr int kDepth = objecttext::MaxNestingDepth;
  TObjectTextValue value = TObjectTextValue::Integer(1);
  // Wraps the value from the inside out, one list per pass. Moving instead of copying keeps a pass
  // from duplicating the nest built so far.
  for (int i = 0; i < kDepth; ++i) {
    std::vector<TObjectTextValue> outer;
    outer.push_back(std::move(value));
    value = TObjectTextValue::List(std::move(outer));
  }
  TObjectTextNode root;
  root.ClassName = "T";
  root.Properties.push_back({"P", std::move(value)});

  std::string text;
  // Only the layout runs on the small stack; the tree is built and taken apart on the test's own
  // thread.
  RunOnSmallStack([&] { text = FormatObjectText(root); });

  // The first bracket stands on the property's line, each further one on a line two spaces deeper,
  // and all the closing ones follow the 1. A depth of 3 would give "  P = (", then "(" at four and
  // six spaces, then "1)))" at eight.
  std::string expected = "object T\r\n  P = (";
  for (int level = 2; level <= kDepth; ++level)
    expected += "\r\n" + std::string(2 * level, ' ') + "(";
  expected += "\r\n" + std::string(2 * (kDepth + 1), ' ') + "1" + std::string(kDepth, ')');
  expected += "\r\nend\r\n";
  // Comparing the sizes first gives a short, readable failure; the comparison of the contents
  // would only report false.
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);

  // Adds the one level that goes past the limit by wrapping the present value in another list.
  std::vector<TObjectTextValue> outer;
  outer.push_back(std::move(root.Properties[0].Value));
  root.Properties[0].Value = TObjectTextValue::List(std::move(outer));
  std::string refused;
  // The exception is caught inside the thread and only its message handed out. Should nothing be
  // thrown, refused stays empty and the check below fails.
  RunOnSmallStack([&] {
    try {
      FormatObjectText(root);
    } catch (const rtl::EConvertError& e) {
      refused = e.Message();
    }
  });
  EXPECT_EQ(refused, "Nesting deeper than 1000 levels");

  // The tree's own destructor recurses: take the nesting apart from the top.
  TObjectTextValue top = std::move(root.Properties[0].Value);
  // Each pass drops one list whose single element has been moved out, so destruction goes one
  // level deep at a time. The loop ends at the integer in the middle.
  while (top.Kind() == TValueKind::List && !top.Values().empty()) {
    // The element goes through a local first, because it lives inside top: assigning it directly
    // would replace the list that still owns it.
    TObjectTextValue inner = std::move(top.Values()[0]);
    top = std::move(inner);
  }
}

}  // namespace
