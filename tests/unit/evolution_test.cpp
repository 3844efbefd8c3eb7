// Classes that change between the program that wrote a text and the one that
// reads it: former names of properties and classes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <objecttext/conversions.h>
#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "support/lines.h"

using testsupport::Lines;

namespace {

// Once TPaint with Colour and Width; now TBrush, Colour called Color.
class TBrush : public rtl::TComponent {
  OBJECTTEXT_CLASS(TBrush, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Color;
  std::int32_t Width = 1;
  // Registration takes these names along with the class, so object text headed TPaint or TPen
  // makes a TBrush. Matching ignores case: the tests read tpaint and look up TPAINT.
  static auto FormerNames() { return rtl::Names("TPaint", "TPen"); }
  static auto Published() {
    // Each Alias adds one more name under which the same member is read. Writing uses only the
    // name given to Prop, so a text with COLOUR or tint comes back out as Color.
    return rtl::Properties(rtl::Prop<&TBrush::Color>("Color").Alias("Colour").Alias("Tint"),
                           rtl::Prop<&TBrush::Width>("Width").Default(1));
  }
};

// Inherits the former names' function but not the names.
class TWideBrush : public TBrush {
  // C++ name lookup finds TBrush::FormerNames through this class too. If registration took its
  // result here, two classes would claim TPaint and TPen.
  OBJECTTEXT_CLASS(TWideBrush, TBrush)

 public:
  using Inherited::Inherited;
};

// Former names that registration refuses.
template <int N>
class TBadAlias : public rtl::TComponent {
  // Every N makes a separate class with its own class info, yet all of them carry the name
  // TBadAlias, as the expected messages show.
  OBJECTTEXT_CLASS(TBadAlias, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::int32_t A = 0;
  std::int32_t B = 0;
  // The branches return different types, so if constexpr is required: only the branch chosen by N
  // takes part in deducing the auto result.
  static auto Published() {
    if constexpr (N == 0)  // another property's name
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("b"),
                             rtl::Prop<&TBadAlias::B>("B"));
    else if constexpr (N == 1)  // another property's former name
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("Old"),
                             rtl::Prop<&TBadAlias::B>("B").Alias("OLD"));
    else if constexpr (N == 2)  // its own name
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("a"));
    else if constexpr (N == 3)
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("Two words"));
    else if constexpr (N == 4)
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("End"));
    else if constexpr (N == 5)
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias("Top"));
    else
      return rtl::Properties(rtl::Prop<&TBadAlias::A>("A").Alias(""));
  }
};

template <int N>
class TBadFormer : public rtl::TComponent {
  OBJECTTEXT_CLASS(TBadFormer, rtl::TComponent)

 public:
  using Inherited::Inherited;
  // N picks the reason for refusal: the class's own name in another case, one former name given
  // twice in different case, a name with a space, and a name another class holds. The last one
  // depends on TComponent being registered beforehand.
  static auto FormerNames() {
    if constexpr (N == 0)
      return rtl::Names("tbadformer");
    else if constexpr (N == 1)
      return rtl::Names("TOld", "told");
    else if constexpr (N == 2)
      return rtl::Names("Not one");
    else
      return rtl::Names("TComponent");  // held by another class
  }
};

// Once had Size = '10x20'; now Width and Height, taken from a kept Size.
class TFrameBox : public rtl::TComponent {
  OBJECTTEXT_CLASS(TFrameBox, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  static auto Published() {
    // The defaults equal the member initialisers, so a property left out of the text on writing
    // has the same value again after reading.
    return rtl::Properties(rtl::Prop<&TFrameBox::Width>("Width").Default(0),
                           rtl::Prop<&TFrameBox::Height>("Height").Default(0));
  }
  // Runs once the properties have been read. Size is not published, so under the Keep policy it
  // waits as a kept entry, and here it is turned into Width and Height.
  void Loaded() override {
    Inherited::Loaded();
    // Taking removes the entry as well as returning it, which is why Size is not written back
    // beside the new properties. The name is matched without regard to case. With nothing kept,
    // the result is empty and both members stay as read.
    if (std::optional<objecttext::TObjectTextValue> size =
            objecttext::TakeKeptEntry(*this, "size")) {
      if (size->Kind() != objecttext::TValueKind::String) return;
      const std::u16string units = size->Str();
      // Narrows each UTF-16 unit to one char, which is exact for the ASCII digits and the x
      // expected here.
      const std::string text(units.begin(), units.end());
      // For '10x20' x is 2: the first two characters give Width 10, and the rest from index 3
      // gives Height 20.
      const std::size_t x = text.find('x');
      Width = std::stoi(text.substr(0, x));
      Height = std::stoi(text.substr(x + 1));
    }
  }
};

class Evolution : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registering the derived class brings in its base: the tests find TBrush by name although it
    // is never registered by itself.
    rtl::RegisterClass<TWideBrush>();
    rtl::RegisterClass<TFrameBox>();
  }
  static void TearDownTestSuite() {
    rtl::UnRegisterClass<TWideBrush>();
    // TBrush came in along with TWideBrush, so it is taken out here by its own call.
    rtl::UnRegisterClass<TBrush>();
    rtl::UnRegisterClass<TFrameBox>();
  }
};

TEST_F(Evolution, FormerNamesReadFromTextAndTreeAndAreNeverWritten) {
  const std::string old = "object P: tpaint\n  COLOUR = 'red'\n  Width = 3\nend\n";
  const std::string older = "object P: TPen\n  tint = 'red'\n  Width = 3\nend\n";
  for (const std::string& text : {old, older}) {
    SCOPED_TRACE(text);
    std::unique_ptr<rtl::TComponent> fromText = objecttext::ReadObjectText(text);
    std::unique_ptr<rtl::TComponent> fromTree =
        objecttext::ReadObjectTextNode(objecttext::ParseObjectText(text));
    for (const auto* read : {fromText.get(), fromTree.get()}) {
      const auto* brush = dynamic_cast<const TBrush*>(read);
      ASSERT_NE(brush, nullptr);
      // The cast above would also accept a TWideBrush; comparing the class info pins the exact
      // class.
      EXPECT_EQ(&brush->ClassType(), &TBrush::StaticClass());
      EXPECT_EQ(brush->Color, "red");
      EXPECT_EQ(brush->Width, 3);
      EXPECT_EQ(objecttext::ClassesToString(*brush),
                Lines({"object P: TBrush", "  Color = 'red'", "  Width = 3", "end"}));
    }
    EXPECT_NE(objecttext::StringToClasses<TBrush>(text), nullptr);
    // Into the caller's root as into a new one.
    TBrush brush(nullptr);
    // The root already exists here, so its class must accept the former name in the text instead
    // of being looked up to create an object.
    objecttext::StringToClasses(text, brush);
    EXPECT_EQ(brush.Color, "red");
    EXPECT_EQ(brush.Name(), "P");
  }
  // A former name is the class's own: the derived class has none.
  EXPECT_EQ(rtl::GetClass("TPAINT"), &TBrush::StaticClass());
  EXPECT_TRUE(TWideBrush::StaticClass().FormerNames.empty());
  // Listed once, under the current name.
  int listed = 0;
  for (const rtl::TClassInfo* cls : rtl::RegisteredClasses()) {
    EXPECT_NE(cls->Name, "TPaint");
    // The comparison adds 1 for a match, so a class entered again for each of its former names
    // would push the count past 1.
    listed += cls == &TBrush::StaticClass();
  }
  EXPECT_EQ(listed, 1);
}

TEST_F(Evolution, ALoadedTurnsKeptEntriesIntoItsOwnProperties) {
  // TFrameBox publishes neither Size nor Depth, so both are unknown to the reader. Loaded takes
  // only Size, and Depth stays kept.
  const std::string old = Lines({"object B: TFrameBox", "  Size = '10x20'", "  Depth = 4", "end"});
  std::vector<objecttext::TReadWarning> warnings;
  const auto box =
      objecttext::StringToClasses<TFrameBox>(old, {objecttext::TUnknownPolicy::Keep, &warnings});
  EXPECT_EQ(box->Width, 10);
  EXPECT_EQ(box->Height, 20);
  // Reported when read, then taken: only what Loaded left is written back.
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(objecttext::ClassesToString(*box),
            Lines({"object B: TFrameBox", "  Width = 10", "  Height = 20", "  Depth = 4", "end"}));
  ASSERT_NE(objecttext::KeptEntriesOf(*box), nullptr);
  // Loaded has already taken Size, so a second attempt returns an empty optional.
  EXPECT_FALSE(objecttext::TakeKeptEntry(*box, "Size"));
  EXPECT_TRUE(objecttext::TakeKeptEntry(*box, "DEPTH"));
  // The last one taken: nothing is kept any more.
  EXPECT_EQ(objecttext::KeptEntriesOf(*box), nullptr);
  // Under skip, nothing is there to take.
  const auto skipped =
      objecttext::StringToClasses<TFrameBox>(old, {objecttext::TUnknownPolicy::Skip, nullptr});
  EXPECT_EQ(skipped->Width, 0);
}

TEST_F(Evolution, AKeptReadingIntoTheCallersRootReplacesWhatAnEarlierOneKept) {
  const std::string text = Lines({"object B: TBrush", "  Depth = 4", "end"});
  TBrush brush(nullptr);
  // Both rounds read into the same brush. If the second added to the kept entries instead of
  // replacing them, Depth would be written twice.
  for (int i = 0; i < 2; ++i) {
    objecttext::TStringSource source(text);
    objecttext::ReadObjectText(source, brush, {objecttext::TUnknownPolicy::Keep, nullptr});
  }
  EXPECT_EQ(objecttext::ClassesToString(brush), Lines({"object B: TBrush", "  Depth = 4", "end"}));
  // Under skip, what was kept stays; under fail, the reading fails as before.
  objecttext::StringToClasses(Lines({"object B: TBrush", "end"}), brush,
                              {objecttext::TUnknownPolicy::Skip, nullptr});
  EXPECT_NE(objecttext::KeptEntriesOf(brush), nullptr);
  // No options are passed, so the default policy applies, and the unknown Depth makes the reading
  // throw.
  EXPECT_THROW(objecttext::StringToClasses(text, brush), rtl::EReadError);
}

TEST(EvolutionRegistration, RefusesFormerNamesThatClashOrCannotBeCarried) {
  struct Case {
    // A reference, because the check after a refusal compares addresses: the bad classes share
    // names, so a name alone would not tell them apart.
    const rtl::TClassInfo& cls;
    std::string message;
  };
  const Case cases[] = {
      {TBadAlias<0>::StaticClass(),
       "Property TBadAlias.A has the former name b, which the class already uses"},
      {TBadAlias<1>::StaticClass(),
       "Property TBadAlias.B has the former name OLD, which the class already uses"},
      {TBadAlias<2>::StaticClass(),
       "Property TBadAlias.A has the former name a, which the class already uses"},
      {TBadAlias<3>::StaticClass(),
       "Property TBadAlias.Two words has a name that is no identifier"},
      {TBadAlias<4>::StaticClass(), "Property TBadAlias.End has the name of a word of object text"},
      {TBadAlias<5>::StaticClass(),
       "Property TBadAlias.Top has the name of a component's design position"},
      {TBadAlias<6>::StaticClass(), "Class TBadAlias publishes a property without a name"},
      {TBadFormer<0>::StaticClass(),
       "Class TBadFormer has the former name tbadformer, which the class already uses"},
      {TBadFormer<1>::StaticClass(),
       "Class TBadFormer has the former name told, which the class already uses"},
      {TBadFormer<2>::StaticClass(),
       "Class TBadFormer has a former name Not one, which is no identifier"},
      {TBadFormer<3>::StaticClass(),
       "Class name TComponent is already registered for another class"},
  };
  // Makes sure the name TComponent is held, which the last case needs in order to clash.
  rtl::RegisterClass<rtl::TComponent>();
  for (const Case& c : cases) {
    try {
      rtl::RegisterClass(c.cls);
      // Reached only if registration accepted the class. It records the failure without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const rtl::ERegistrationError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_NE(rtl::GetClass(c.cls.Name), &c.cls) << c.message;
  }
  // TBadFormer<1> gives TOld before the clashing told. A refused class must not leave even its
  // acceptable names in the registry.
  EXPECT_EQ(rtl::GetClass("TOld"), nullptr);
}

}  // namespace

// The same renames of a plain struct: once TPaint (or TTint) with Colour
// (or Tint), its stroke's Width once Size.
namespace plainbrush {

struct TStroke {
  std::int32_t Width = 0;
};
// A member with former names goes in parentheses together with them, so Size belongs to this Width
// alone and not to the Width of TBrush.
OBJECTTEXT_DESCRIBE(TStroke, (Width, objecttext::Formerly("Size")))

struct TBrush {
  std::string Color;
  std::int32_t Width = 1;
  TStroke Stroke;
};
// The pointer is never read; its type selects the overload. Standing in the struct's own
// namespace, the function can be found by argument-dependent lookup.
constexpr auto FormerNames(const TBrush*) {
  return rtl::Names("TPaint", "TTint");
}
// The order here is the order of writing: Color, Width, then Stroke.Width. Reading accepts any
// order.
OBJECTTEXT_DESCRIBE(TBrush, (Color, objecttext::Formerly("Colour"), objecttext::Formerly("Tint")),
                    Width, Stroke)

}  // namespace plainbrush

namespace {

// Takes one text along both paths, directly and through the parsed tree, so that the caller can
// hold the two results to the same expectations.
void ReadPlainBoth(const std::string& text, plainbrush::TBrush& fromText,
                   plainbrush::TBrush& fromTree) {
  objecttext::Read(text, fromText);
  objecttext::Read(objecttext::ParseObjectText(text), fromTree);
}

TEST(EvolutionPlainNames, FormerNamesReadFromTextAndTreeAndAreNeverWritten) {
  const std::string written =
      Lines({"object P: TBrush", "  Color = 'red'", "  Width = 3", "  Stroke.Width = 2", "end"});
  // Former names in any case, current and former mixed, out of the
  // description's order, and through a nested struct.
  for (const std::string& text : {
           // The last text names the same member twice, first as Colour with 'blue' and then as
           // Color with 'red'. The later value stands, so all three texts end with red.
           Lines(
               {"object P: tpaint", "  COLOUR = 'red'", "  Width = 3", "  stroke.SIZE = 2", "end"}),
           Lines({"object P: TTint", "  Stroke.Size = 2", "  Width = 3", "  tint = 'red'", "end"}),
           Lines({"object P: TBrush", "  Width = 3", "  Colour = 'blue'", "  Color = 'red'",
                  "  Stroke.Size = 2", "end"}),
       }) {
    SCOPED_TRACE(text);
    // New objects for every text, so a value left from the previous round cannot hide a name that
    // was not read.
    plainbrush::TBrush fromText, fromTree;
    ReadPlainBoth(text, fromText, fromTree);
    for (const plainbrush::TBrush* read : {&fromText, &fromTree}) {
      EXPECT_EQ(read->Color, "red");
      EXPECT_EQ(read->Width, 3);
      EXPECT_EQ(read->Stroke.Width, 2);
      // A plain struct has no name of its own, so the P of the header is passed in.
      EXPECT_EQ(objecttext::Write(*read, "P"), written);
    }
  }
}

// A former name is its own member's and its own struct's: another member's,
// a nested struct's, and another class fail as before.
TEST(EvolutionPlainNames, FormerNamesOfOthersAreNotTaken) {
  // Size is a former name only inside TStroke, and Colour only in TBrush, so each is tried at the
  // wrong level. TStroke is a described struct, but not the one being read into.
  const struct {
    std::string Text;
    const char* Message;
  } cases[] = {
      {Lines({"object P: TBrush", "  Size = 2", "end"}),
       "Error reading P.Size: Property Size does not exist"},
      {Lines({"object P: TBrush", "  Stroke.Colour = 'red'", "end"}),
       "Error reading P.Stroke.Colour: Property Colour does not exist"},
      {Lines({"object P: TStroke", "end"}),
       "Object text of class TStroke cannot be read into a TBrush"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The text and its tree must fail with the same message, including the full path such as
    // P.Stroke.Colour.
    for (const bool fromTree : {false, true}) {
      plainbrush::TBrush brush;
      try {
        if (fromTree)
          objecttext::Read(objecttext::ParseObjectText(c.Text), brush);
        else
          objecttext::Read(c.Text, brush);
        ADD_FAILURE() << "no failure";
      } catch (const rtl::EReadError& e) {
        EXPECT_EQ(e.Message(), c.Message);
      }
    }
  }
}

}  // namespace
