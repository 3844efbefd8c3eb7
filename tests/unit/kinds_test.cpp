// Every property kind through ClassesToString and StringToClasses: its
// written form, the values reading takes, the ones it refuses, and the
// defaults that writing leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "every_kind.h"
#include "support/write_failure.h"

using namespace everykind;
using namespace objecttext;

namespace {

using Lines = std::vector<std::string>;

// The lines of the object's text that a new object does not write, without
// the root's indentation: a new TEveryKind writes only Count = 0 and
// Entries = <>. The text written straight and the tree built and formatted
// must agree.
Lines Changed(const TEveryKind& object) {
  const std::string text = ClassesToString(object);
  EXPECT_EQ(FormatObjectText(BuildObjectTextNode(object)), text);
  Lines out;
  std::size_t start = 0;
  // Only text closed by CRLF counts as a line, so a tail without one would be dropped. The step
  // start = end + 2 sits in the loop header so that it also runs after the continue below.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = text.substr(start, end - start);
    // Whole lines are compared, indentation included, so only the root's own lines are skipped. An
    // item's indented "end", a Count other than 0 and the opening "  Entries = <" of a filled
    // collection all stay in the result.
    if (line == "object TEveryKind" || line == "  Count = 0" || line == "  Entries = <>" ||
        line == "end")
      continue;
    // Two columns go, no more: a line inside an item keeps the rest of its indentation, which is
    // why expected lists hold strings such as "    Caption = #8364".
    out.push_back(line.substr(2));
  }
  return out;
}

// Only the first line of entry gets its indentation here. An entry of several lines brings its own
// CRLFs and the indentation of the later lines.
std::string Block(const std::string& entry) {
  return "object TEveryKind\r\n  " + entry + "\r\nend\r\n";
}

// Reading finds a class by the name in the text, so TEveryKind is registered once for all tests of
// the fixture and taken out after the last one. A test that needs a further class registers and
// unregisters it itself.
class Kinds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtl::RegisterClass<TEveryKind>(); }
  static void TearDownTestSuite() { rtl::UnRegisterClass<TEveryKind>(); }
};

// Changed() filters out exactly these lines. If a new object ever writes another one, both this
// text and that filter have to change.
TEST_F(Kinds, ANewObjectWritesNoDefault) {
  TEveryKind object(nullptr);
  EXPECT_EQ(ClassesToString(object),
            "object TEveryKind\r\n  Count = 0\r\n  Entries = <>\r\nend\r\n");
}

TEST_F(Kinds, WrittenForms) {
  std::string Hex32;  // 32 bytes of 0x5A: one full line of a long binary value
  for (int i = 0; i < 32; ++i) Hex32 += "5A";
  struct Case {
    std::function<void(TEveryKind&)> set;
    Lines written;
  };
  // An empty written list means that the change adds no line to those of a new object. The single
  // 0.1f comes out as 0.100000001490116 because the nearest single is written to 15 significant
  // digits, and -0.0f is left out because it compares equal to zero.
  const Case cases[] = {
      {[](auto& o) { o.Title = "Gr\xF6"; }, {"Title = 'Gr'#246"}},  // the code page's kind
      {[](auto& o) { o.Locked = true; }, {"Locked = True"}},
      {[](auto& o) { o.Shade = TShade::Green; }, {"Shade = Green"}},
      {[](auto& o) {
         // Filled as Underline, Bold but written as Bold, Underline: the order of insertion leaves
         // no trace in the text.
         o.Styles = {TStyle::Underline, TStyle::Bold};
       },
       {"Styles = [Bold, Underline]"}},
      {[](auto& o) { o.Big = INT64_MAX; }, {"Big = 9223372036854775807"}},
      {[](auto& o) { o.Big = -1; }, {"Big = -1"}},
      {[](auto& o) { o.Scale = 0.1f; }, {"Scale = 0.100000001490116s"}},
      {[](auto& o) { o.Scale = -0.0f; }, {}},
      {[](auto& o) {
         // The literal is split because a hex escape takes in every hex digit that follows: in one
         // piece, \x9F and the letter e would be read as a single escape too big for a char.
         o.Caption =
             "Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x82\xAC";
       },
       {"Caption = 'Gr'#246#223'e '#8364"}},
      {[](auto& o) { o.Caption = "\xF0\x9F\x98\x80"; }, {"Caption = #55357#56832"}},
      {[](auto& o) {
         // Two bytes stay on the property's own line. The next case has 33, one more than a full
         // line, so its digits start on a new line and the closing brace follows the last byte
         // directly.
         o.Data = {std::byte{0}, std::byte{0xAB}};
       },
       {"Data = {00AB}"}},
      {[](auto& o) { o.Data.assign(33, std::byte{0x5A}); }, {"Data = {", "  " + Hex32, "  5A}"}},
      {[](auto& o) { o.Font.Size = 12; }, {"Font.Size = 12"}},
      {[](auto& o) {
         // Style is set first yet Color is written first, so the order of assignment does not
         // matter. Each changed member gets a line of its own with the dotted path.
         o.Font.Style = {TStyle::Italic};
         o.Font.Color = TShade::Blue;
       },
       {"Font.Color = Blue", "Font.Style = [Italic]"}},
      {[](auto& o) { o.SetLevel(5); }, {"Level = 5"}},
      {[](auto& o) { o.Note = "n"; }, {"Note = 'n'"}},
      {[](auto& o) { o.Note = "-"; }, {}},  // not stored, as HasNote says
      {[](auto& o) { o.Secret = "s"; }, {}},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, so that no change carries over into the next one's lines.
    TEveryKind object(nullptr);
    c.set(object);
    EXPECT_EQ(Changed(object), c.written) << ClassesToString(object);
  }
}

// Values whose text would read back as other values, or not at all, fail
// to be written, in the tree and in the text alike.
TEST_F(Kinds, ValuesWithoutTextFailToBeWritten) {
  struct Case {
    std::function<void(TEveryKind&)> set;
    std::string message;
  };
  // Each message names the class that declares the property, so a bad style in Font is reported
  // for TFont and a bad caption in an item for TEntry. The bits 0b110010 are 1, 4 and 5: bit 1
  // passes, and of the other two only 4, the lower, is reported.
  const Case cases[] = {
      {[](auto& o) { o.Shade = static_cast<TShade>(7); },
       "Property TEveryKind.Shade holds the value 7, which has no name"},
      {[](auto& o) { o.Shade = static_cast<TShade>(-1); },
       "Property TEveryKind.Shade holds the value -1, which has no name"},
      {[](auto& o) { o.Styles = rtl::TSet<TStyle>::FromBits(0b110010); },
       "Property TEveryKind.Styles holds the value 4, which has no name"},
      {[](auto& o) { o.Font.Style = rtl::TSet<TStyle>::FromBits(1u << 3); },
       "Property TFont.Style holds the value 3, which has no name"},
      {[](auto& o) { o.Caption = "a\xFF"; },
       "Property TEveryKind.Caption holds text that is not UTF-8"},
      {[](auto& o) { o.Caption = "\xED\xA0\x80"; },  // a surrogate's code in UTF-8's form
       "Property TEveryKind.Caption holds text that is not UTF-8"},
      {[](auto& o) { static_cast<TEntry*>(o.Entries.Add())->Caption = "\xC3"; },
       "Property TEntry.Caption holds text that is not UTF-8"},
  };
  for (const Case& c : cases) {
    TEveryKind object(nullptr);
    c.set(object);
    testsupport::ExpectBothWritersRefuse(object, c.message);
  }
}

// One entry read into a new TEveryKind, through the parse-and-read pass and
// through the parsed tree: either the lines it then writes, or the inner
// message of the failure, wrapped once with the entry's path.
struct ReadCase {
  // The text up to its first space is taken as the property path, so an entry has to be spelled
  // "Path = value".
  std::string entry;
  Lines written;
  // Empty when the entry has to read; otherwise only the part of the message after the path.
  std::string failure;
};
ReadCase Reads(std::string entry, Lines written) {
  return {std::move(entry), std::move(written), ""};
}
// The default is the message for a value of the wrong kind or an unknown name, which most refused
// entries get. Failures in the path or in the number's range pass their own.
ReadCase Refused(std::string entry, std::string failure = "Invalid property value") {
  return {std::move(entry), {}, std::move(failure)};
}

// The path is cut from the entry as it is spelled there, so the expected message repeats even a
// wrong name: "Fnt.Size = 1" gives "Error reading TEveryKind.Fnt.Size: ".
void ExpectReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    const std::string text = Block(c.entry);
    const std::string path = c.entry.substr(0, c.entry.find(' '));
    using Read = std::function<std::unique_ptr<rtl::TComponent>()>;
    for (const Read& read : {Read([&] { return StringToClasses(text); }),
                             Read([&] { return ReadObjectTextNode(ParseObjectText(text)); })}) {
      try {
        std::unique_ptr<rtl::TComponent> made = read();
        // Reached only if nothing was thrown, so a refused entry that reads after all fails here.
        // An entry that should read but throws fails in the handler, where its empty failure
        // cannot match the message. Exceptions of other kinds escape and fail the test.
        EXPECT_EQ(c.failure, "") << c.entry;
        EXPECT_EQ(Changed(dynamic_cast<TEveryKind&>(*made)), c.written) << c.entry;
      } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(), "Error reading TEveryKind." + path + ": " + c.failure) << c.entry;
      }
    }
  }
}

// Names are matched without regard to case and written in their declared spelling. An entry with
// an empty list reads as the default, which writing then leaves out.
TEST_F(Kinds, Boolean) {
  ExpectReads({
      Reads("Locked = True", {"Locked = True"}),
      Reads("Locked = tRuE", {"Locked = True"}),
      Reads("Locked = FALSE", {}),
      Refused("Locked = 1"),
      Refused("Locked = 0"),
      Refused("Locked = 'True'"),
      Refused("Locked = Yes"),
      Refused("Locked = nil"),
      Refused("Locked = [True]"),
  });
}

// Only a bare name of this enumeration is taken: neither its number, nor a quoted name, nor a name
// that belongs to another kind, such as True.
TEST_F(Kinds, Enumeration) {
  ExpectReads({
      Reads("Shade = Blue", {"Shade = Blue"}),
      Reads("Shade = gREEN", {"Shade = Green"}),
      Reads("Shade = RED", {}),
      Refused("Shade = Purple"),
      Refused("Shade = 2"),
      Refused("Shade = 'Blue'"),
      Refused("Shade = [Blue]"),
      Refused("Shade = Blue.Dark"),
      Refused("Shade = True"),
  });
}

// Repeated names collapse into one element, and a single unknown name refuses the whole set, even
// after a valid one.
TEST_F(Kinds, Set) {
  ExpectReads({
      Reads("Styles = [Underline, bold]", {"Styles = [Bold, Underline]"}),
      Reads("Styles = [Italic,Italic]", {"Styles = [Italic]"}),
      Reads("Styles = []", {}),
      Refused("Styles = [Bold, Heavy]"),
      Refused("Styles = [1]"),
      Refused("Styles = Bold"),
      Refused("Styles = 0"),
      Refused("Styles = ('Bold')"),
  });
}

// 4294967296 is 2 to the 32nd: cut to 32 bits it would read as 0 and vanish from the output. The
// lowest value is there because its digits without the sign do not fit in a signed 64-bit number.
TEST_F(Kinds, Int64) {
  ExpectReads({
      Reads("Big = 7", {"Big = 7"}),
      Reads("Big = -9223372036854775808", {"Big = -9223372036854775808"}),
      Reads("Big = 4294967296", {"Big = 4294967296"}),
      Reads("Big = $FF", {"Big = 255"}),
      Reads("Big = 0", {}),
      Refused("Big = 1.5"),
      Refused("Big = 5c"),
      Refused("Big = '5'"),
      Refused("Big = True"),
  });
}

// 3.4028235E38 is slightly above the largest single but still rounds down to it. 3.4028236E38 is
// past the midpoint, about 3.40282357E38, and overflows. Too small a number becomes zero without a
// failure, while a whole number without a fraction is refused rather than converted.
TEST_F(Kinds, Single) {
  ExpectReads({
      Reads("Scale = 2.5", {"Scale = 2.5s"}),
      Reads("Scale = 2.5s", {"Scale = 2.5s"}),
      Reads("Scale = 0.1", {"Scale = 0.100000001490116s"}),
      Reads("Scale = 3.4028235E38", {"Scale = 3.40282346638529E38s"}),  // the largest single
      Reads("Scale = -1E-60", {}),  // nearest is zero: no failure, and not written
      Refused("Scale = 1"),
      Refused("Scale = 1c"),
      Refused("Scale = 1d"),
      Refused("Scale = 'x'"),
      Refused("Scale = 3.4028236E38", "Floating point overflow"),
      Refused("Scale = -1E39", "Floating point overflow"),
  });
}

// A raw byte 0x80 inside quotes is decoded by code page 1252 to the euro sign, 8364, whereas #128
// names the code unit 128 itself. Caption can hold that unit; Title cannot, since 1252 has no byte
// for it, and takes "?" instead.
TEST_F(Kinds, UnicodeString) {
  ExpectReads({
      Reads("Caption = 'Gr'#246#223'e '#8364", {"Caption = 'Gr'#246#223'e '#8364"}),
      Reads("Caption = #55357#56832", {"Caption = #55357#56832"}),  // beyond the BMP
      Reads("Caption = 'a' + #8364 + 'b'", {"Caption = 'a'#8364'b'"}),
      Reads("Caption = '\x80\xF3'", {"Caption = #8364#243"}),  // the text's own bytes are 1252
      Reads("Caption = ''", {}),
      Refused("Caption = Red"),
      Refused("Caption = 1"),
      Refused("Caption = {00}"),
      // The code page's kind beside it still turns what 1252 lacks into "?".
      Reads("Title = 'a'#8364#256", {"Title = 'a'#8364'?'"}),
      // Units below 256 that the code page maps elsewhere, or lacks, from a tree too.
      Reads("Title = #129#128#255", {"Title = #129'?'#255"}),
      Reads("Caption = #128'Gr'#246", {"Caption = #128'Gr'#246"}),
  });
}

// Hex digits are read in either case and written in capitals. An empty value equals the default
// and is left out.
TEST_F(Kinds, Binary) {
  ExpectReads({
      Reads("Data = {00ab}", {"Data = {00AB}"}),
      Reads("Data = {}", {}),
      Refused("Data = '00'"),
      Refused("Data = 0"),
      Refused("Data = [00]"),
  });
}

// Each step of the path is looked up on its own, again without regard to case. A step that is not
// found is named in the message, while going on past a property that is no sub-object, as in
// Font.Size.Points, is an invalid path. Font itself takes no value, not even nil.
TEST_F(Kinds, SubObject) {
  ExpectReads({
      Reads("Font.Size = 12", {"Font.Size = 12"}),
      Reads("font.color = Blue", {"Font.Color = Blue"}),
      Reads("Font.Style = [Italic]", {"Font.Style = [Italic]"}),
      Reads("Font.Size = 10", {}),
      Refused("Font.Color = 1"),
      Refused("Font = 1"),
      Refused("Font = nil"),
      Refused("Font.Nope = 1", "Property Nope does not exist"),
      Refused("Fnt.Size = 1", "Property Fnt does not exist"),
      Refused("Font.Size.Points = 1", "Invalid property path"),
      Refused("Locked.Value = True", "Invalid property path"),
  });
}

TEST_F(Kinds, MemberFunctionsStoredRulesAndItems) {
  ExpectReads({
      Reads("Level = 5", {"Level = 5"}),
      Reads("Level = 1", {}),
      Refused("Level = 'x'"),
      Reads("Note = 'x'", {"Note = 'x'"}),
      Reads("Note = '-'", {}),
      Reads("Secret = 's'", {}),  // read, never written
      Reads("Entries = <\r\n  item\r\n    Caption = #8364\r\n    Checked = True\r\n  end>",
            {"Entries = <", "  item", "    Caption = #8364", "    Checked = True", "  end>"}),
  });
  // The written text alone would not show how Level was set, so the count of setter calls is
  // checked too: exactly one for one entry.
  auto made = StringToClasses(Block("Level = 3"));
  auto& object = dynamic_cast<TEveryKind&>(*made);
  EXPECT_EQ(object.Level(), 3);
  EXPECT_EQ(object.levelWrites, 1);  // through the setter
  // Assigning to made frees the first object, so the reference object above must not be used from
  // here on.
  made = StringToClasses(Block("Secret = 's'"));
  EXPECT_EQ(dynamic_cast<TEveryKind&>(*made).Secret, "s");
}

// Sub-objects within sub-objects and items: the path grows by each one.
class TInner : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TInner, rtl::TPersistent)

 public:
  std::int32_t N = 0;
  // With a default of 0, N is written only when it differs, unlike After in TNested, which
  // declares none and is written even as 0.
  static auto Published() { return rtl::Properties(rtl::Prop<&TInner::N>("N").Default(0)); }
};
class TMiddle : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TMiddle, rtl::TPersistent)

 public:
  // The collection makes its own items in Add, so it has to be given their class when it is
  // constructed.
  TMiddle() : Entries(TEntry::StaticClass()) {}
  TInner Inner;
  rtl::TCollection Entries;
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TMiddle::Inner>("Inner"),
                           rtl::Prop<&TMiddle::Entries>("Entries"));
  }
};
class TNested : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNested, rtl::TComponent)

 public:
  using Inherited::Inherited;
  TMiddle Middle;
  std::int32_t After = 0;
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TNested::Middle>("Middle"),
                           rtl::Prop<&TNested::After>("After"));
  }
};

TEST_F(Kinds, NestedSubObjects) {
  // The fixture registers only TEveryKind, and StringToClasses below has to find TNested by name.
  // The call at the end of the test is the counterpart.
  rtl::RegisterClass<TNested>();
  TNested object(nullptr);
  object.Middle.Inner.N = 4;
  // An item inside a sub-object's collection; the expected "After = 0" behind it shows that the
  // writer returns to the root's level and path after the nested list.
  static_cast<TEntry*>(object.Middle.Entries.Add())->Checked = true;
  const std::string text = ClassesToString(object);
  EXPECT_EQ(text,
            "object TNested\r\n"
            "  Middle.Inner.N = 4\r\n"
            "  Middle.Entries = <\r\n"
            "    item\r\n"
            "      Checked = True\r\n"
            "    end>\r\n"
            "  After = 0\r\n"
            "end\r\n");
  EXPECT_EQ(FormatObjectText(BuildObjectTextNode(object)), text);
  auto made = StringToClasses(text);
  EXPECT_EQ(ClassesToString(*made), text);
  EXPECT_EQ(dynamic_cast<TNested&>(*made).Middle.Inner.N, 4);
  rtl::UnRegisterClass<TNested>();
}

// An item's failure is wrapped at the item and at the entry holding it.
TEST_F(Kinds, FailureInsideAnItemIsWrappedTwice) {
  const std::string text = Block("Entries = <\r\n  item\r\n    Checked = 1\r\n  end>");
  try {
    StringToClasses(text);
    // Without this, a read that wrongly succeeds would skip the handler and the test would pass.
    ADD_FAILURE();
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(),
              "Error reading TEveryKind.Entries: Error reading TEntry.Checked: "
              "Invalid property value");
  }
}

TEST_F(Kinds, EveryKindRoundTrips) {
  TEveryKind object(nullptr);
  object.Title = "Importaci\xF3n";
  object.Count = -3;
  object.Ratio = 2.111;
  object.Locked = true;
  object.Shade = TShade::Blue;
  object.Styles = {TStyle::Bold, TStyle::Italic, TStyle::Underline};
  object.Big = INT64_MIN;
  object.Scale = 1.5e-3f;
  // In UTF-16 this is 8364, a space, the surrogate pair 55357 and 56832, a space, and 256, so it
  // covers a character of 1252, one beyond the BMP and one that 1252 lacks.
  object.Caption = "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC4\x80";
  // Every byte value once, which at 32 bytes a line also makes a binary value of eight full lines.
  for (int b = 0; b < 256; ++b) object.Data.push_back(static_cast<std::byte>(b));
  // Zero is not the default here, 10 is, so this size has to be written and must not come back as
  // 10.
  object.Font.Size = 0;
  object.Font.Color = TShade::Green;
  object.Font.Style = {TStyle::Underline};
  auto* first = static_cast<TEntry*>(object.Entries.Add());
  first->Caption = "\xC3\xA9";
  first->Checked = true;
  // An item left at its defaults has no entries to write but must still appear, or the count of 2
  // below would be lost.
  object.Entries.Add();
  object.SetLevel(-1);
  object.Note = "note";
  object.Secret = "kept here";

  const std::string text = ClassesToString(object);
  auto made = StringToClasses(text);
  auto& read = dynamic_cast<TEveryKind&>(*made);
  // Comparing the texts also covers what is not checked one by one below, such as Count, Locked
  // and Shade.
  EXPECT_EQ(ClassesToString(read), text);
  EXPECT_EQ(read.Title, object.Title);
  EXPECT_EQ(read.Ratio, object.Ratio);
  EXPECT_EQ(read.Styles, object.Styles);
  EXPECT_EQ(read.Big, object.Big);
  EXPECT_EQ(read.Scale, object.Scale);
  EXPECT_EQ(read.Caption, object.Caption);
  EXPECT_EQ(read.Data, object.Data);
  EXPECT_EQ(read.Font.Size, 0);
  EXPECT_EQ(read.Font.Style, object.Font.Style);
  ASSERT_EQ(read.Entries.Count(), 2);
  EXPECT_EQ(static_cast<TEntry*>(read.Entries.Items(0))->Caption, "\xC3\xA9");
  EXPECT_EQ(read.Level(), -1);
  EXPECT_EQ(read.Note, "note");
  EXPECT_EQ(read.Secret, "");  // never stored, so never carried
}

// ---- reading into a root the caller made ----

TEST_F(Kinds, ReadingIntoAnExistingRoot) {
  // The owner is declared outside the root's life: it frees the root made with new when the test
  // ends, so the read must neither take the root over nor free it.
  rtl::TComponent owner(nullptr);
  auto* root = new TEveryKind(&owner);
  root->Count = 3;
  // The class name in the text matches the root's class without regard to case, and the name in
  // front of the colon becomes the root's name.
  StringToClasses("object Named: teverykind\r\n  Title = 'x'\r\n  Locked = True\r\nend\r\n", *root);
  EXPECT_EQ(root->Name(), "Named");
  EXPECT_EQ(root->Title, "x");
  EXPECT_TRUE(root->Locked);
  EXPECT_EQ(root->Count, 3);  // no entry: kept as the caller left it
  EXPECT_FALSE(root->IsLoading());
  EXPECT_FALSE(root->IsReading());
  EXPECT_EQ(owner.ComponentCount(), 1);

  // Child components belong to the root; the root is the caller's.
  StringToClasses("object TEveryKind\r\n  object C1: TEveryKind\r\n  end\r\nend\r\n", *root);
  // The child is counted under the root itself, not under the root's owner.
  ASSERT_EQ(root->ComponentCount(), 1);
  EXPECT_EQ(root->Components(0)->Name(), "C1");
}

TEST_F(Kinds, ReadingIntoAnExistingRootFails) {
  // One root serves all the cases, so anything a failed read left behind would show up in the
  // checks of that case or a later one.
  TEveryKind root(nullptr);
  struct Case {
    std::string text;
    std::string_view kind;
    std::string message;
  };
  const Case cases[] = {
      {"object TComponent\r\nend\r\n", "EReadError",
       "Object text of class TComponent cannot be read into a TEveryKind"},
      {"object TEveryKind\r\n  Locked = 1\r\nend\r\n", "EReadError",
       "Error reading TEveryKind.Locked: Invalid property value"},
      // What the call made goes with the failure: C1 was complete when C2 failed.
      {"object TEveryKind\r\n  object C1: TEveryKind\r\n  end\r\n  object C2: TEveryKind\r\n"
       "    Locked = 1\r\n  end\r\nend\r\n",
       "EReadError", "Error reading C2.Locked: Invalid property value"},
      // A syntax error after a complete child: the child goes too.
      {"object TEveryKind\r\n  object C1: TEveryKind\r\n  end\r\n  Title = 'x'\r\nend\r\n",
       "EParserError", "OBJECT expected on line 4"},
  };
  for (const Case& c : cases) {
    try {
      StringToClasses(c.text, root);
      ADD_FAILURE() << c.text;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), c.kind) << c.text;
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
    // Checked after each failure: no child made by the call remains, and the root is no longer
    // marked as loading or reading, so it can be read into again.
    EXPECT_EQ(root.ComponentCount(), 0) << c.text;
    EXPECT_FALSE(root.IsLoading());
    EXPECT_FALSE(root.IsReading());
  }
}

}  // namespace
