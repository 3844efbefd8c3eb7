/*
 * Checks the class descriptions built from OBJECTTEXT_CLASS and Published(), and what registration
 * makes of them. The first tests read the description of TEveryKind directly and use its accessors
 * and constructors on real objects. The later ones hand classes made for the purpose to
 * rtl::RegisterClass: a refused class must give an exact ERegistrationError message and stay out
 * of the registry, while one with unusual but legal names must survive a round trip through text.
 * The registry outlives a single test, so classes that are accepted here are unregistered again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "every_kind.h"

using namespace everykind;
using rtl::TPropKind;

namespace {

// The list starts with the inherited Name and Tag, followed by TEveryKind's own properties in the
// order of its Published(), 2 + 15 = 17 in all. Title and Caption are both std::string fields; it
// is Unicode() that makes the second a WideString.
TEST(ClassDeclaration, EveryKindInDeclarationOrder) {
  struct Expected {
    const char* name;
    TPropKind kind;
  };
  const Expected expected[] = {
      {"Name", TPropKind::String},        {"Tag", TPropKind::Integer},
      {"Title", TPropKind::String},       {"Count", TPropKind::Integer},
      {"Ratio", TPropKind::Double},       {"Locked", TPropKind::Boolean},
      {"Shade", TPropKind::Enumeration},  {"Styles", TPropKind::Set},
      {"Big", TPropKind::Int64},          {"Scale", TPropKind::Single},
      {"Caption", TPropKind::WideString}, {"Data", TPropKind::Binary},
      {"Font", TPropKind::Object},        {"Entries", TPropKind::Collection},
      {"Level", TPropKind::Integer},      {"Note", TPropKind::String},
      {"Secret", TPropKind::String},
  };
  const auto& props = TEveryKind::StaticClass().Properties;
  // Has to stop the test on a mismatch, because the loop uses an index into props for expected as
  // well.
  ASSERT_EQ(props.size(), std::size(expected));
  for (std::size_t i = 0; i < props.size(); ++i) {
    EXPECT_EQ(props[i].Name, expected[i].name);
    EXPECT_EQ(props[i].Kind, expected[i].kind) << expected[i].name;
  }
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  EXPECT_EQ(cls.Name, "TEveryKind");
  // Descriptions are compared by address: a class has a single TClassInfo, which StaticClass()
  // returns by reference.
  EXPECT_EQ(cls.Parent, &rtl::TComponent::StaticClass());
  EXPECT_TRUE(cls.IsComponentClass());
  EXPECT_EQ(TFont::StaticClass().Parent, &rtl::TPersistent::StaticClass());
  // Properties are found whatever the case of the letters.
  EXPECT_EQ(cls.FindProperty("shade")->Enum->Names,
            (std::vector<std::string_view>{"Red", "Green", "Blue"}));
  // Find gives the position of the name, again ignoring case: Bold is 0, Italic 1. A name the
  // enumeration lacks gives -1, as Red does here, being a TShade.
  EXPECT_EQ(cls.FindProperty("STYLES")->Enum->Find("italic"), 1);
  EXPECT_EQ(cls.FindProperty("Styles")->Enum->Find("Red"), -1);
}

// Defaults of ordinal kinds are kept as integers: false, the first enumerator and the empty set
// all become 0.
TEST(ClassDeclaration, DefaultsAndStoredRules) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  EXPECT_EQ(cls.FindProperty("Tag")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Level")->Default, 1);
  EXPECT_EQ(cls.FindProperty("Locked")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Shade")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Styles")->Default, 0);
  // No declared default is not the same as a default of 0: Count and Ratio call no Default(), so
  // the optional stays empty.
  EXPECT_FALSE(cls.FindProperty("Count")->Default.has_value());
  EXPECT_FALSE(cls.FindProperty("Ratio")->FloatDefault.has_value());
  EXPECT_EQ(TFont::StaticClass().FindProperty("Size")->Default, 10);

  TEveryKind object(nullptr);
  EXPECT_FALSE(cls.FindProperty("Name")->IsStored(object));
  EXPECT_FALSE(cls.FindProperty("Secret")->IsStored(object));
  const rtl::TPropInfo* note = cls.FindProperty("Note");
  // HasNote refuses just the text "-", so even the empty note of a new object is stored. The rule
  // is asked again for the object as it stands, which is why the answer changes after the
  // assignment.
  EXPECT_TRUE(note->IsStored(object));
  object.Note = "-";
  EXPECT_FALSE(note->IsStored(object));
}

TEST(ClassDeclaration, AccessorsReachFieldsAndMemberFunctions) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  TEveryKind object(nullptr);
  cls.FindProperty("Locked")->SetBoolean(object, true);
  cls.FindProperty("Shade")->SetOrdinal(object, 2);
  // Bit i of a set's ordinal stands for the enumerator with value i: 0b101 has bits 0 and 2, Bold
  // and Underline, and leaves out bit 1, Italic.
  cls.FindProperty("Styles")->SetOrdinal(object, 0b101);
  cls.FindProperty("Big")->SetInt64(object, INT64_MIN);
  cls.FindProperty("Scale")->SetSingle(object, 0.5f);
  cls.FindProperty("Data")->SetBinary(object, {std::byte{1}, std::byte{255}});
  cls.FindProperty("Level")->SetInteger(object, 4);
  EXPECT_TRUE(object.Locked);
  EXPECT_EQ(object.Shade, TShade::Blue);
  EXPECT_EQ(object.Styles, (rtl::TSet<TStyle>{TStyle::Bold, TStyle::Underline}));
  EXPECT_EQ(object.Big, INT64_MIN);
  EXPECT_EQ(object.Scale, 0.5f);
  EXPECT_EQ(object.Data.size(), 2u);
  EXPECT_EQ(object.Level(), 4);
  // The count shows that the value went through SetLevel, once, and not straight into the field
  // behind it.
  EXPECT_EQ(object.levelWrites, 1);
  EXPECT_EQ(cls.FindProperty("Level")->GetInteger(object), 4);
  EXPECT_EQ(cls.FindProperty("Styles")->GetOrdinal(object), 0b101);
  // Sub-objects and collections are handed out by address, not as copies, so a change made through
  // the accessor reaches the owner.
  EXPECT_EQ(cls.FindProperty("Font")->GetObject(object), &object.Font);
  EXPECT_EQ(cls.FindProperty("Entries")->GetCollection(object), &object.Entries);

  // A string made by a getter comes back in the scratch string; a field as it is.
  std::string scratch;
  object.SetName("Made");
  // Addresses are compared, not contents: a copy in scratch would hold the same text and still
  // fail here. Name() is a getter too, but returns a reference, so it needs no scratch string.
  EXPECT_EQ(&cls.FindProperty("Name")->GetString(object, scratch), &object.Name());
  object.Title = "t";
  EXPECT_EQ(&cls.FindProperty("Title")->GetString(object, scratch), &object.Title);
}

TEST(ClassDeclaration, VirtualConstructorsAndClassType) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  // Made without an owner, the component belongs to the caller, here the unique_ptr.
  std::unique_ptr<rtl::TComponent> made(cls.CreateComponent(nullptr));
  EXPECT_EQ(&made->ClassType(), &cls);
  EXPECT_NE(dynamic_cast<TEveryKind*>(made.get()), nullptr);
  // A description has the constructor for its own sort of class: a component class has no
  // CreateItem, and TFont, which is neither component nor item, has none of the two.
  EXPECT_EQ(cls.CreateItem, nullptr);
  // Add() returns the base type, but the item is a TEntry, because the constructor of TEveryKind
  // gave the collection that class.
  rtl::TCollectionItem* entry = static_cast<TEveryKind&>(*made).Entries.Add();
  EXPECT_EQ(entry->ClassName(), "TEntry");
  EXPECT_EQ(TFont::StaticClass().CreateComponent, nullptr);
  EXPECT_EQ(TFont::StaticClass().CreateItem, nullptr);
}

// A class without own properties has exactly its base's list.
class TPlain : public TEveryKind {
  // Gives TPlain a description and a name of its own; without it the class would report itself as
  // TEveryKind.
  OBJECTTEXT_CLASS(TPlain, TEveryKind)

 public:
  using Inherited::Inherited;
};

TEST(ClassDeclaration, AClassWithoutOwnPropertiesInheritsTheList) {
  // TPlain::Published still names the inherited function, so a list that took it as TPlain's own
  // would hold those properties twice. Equal sizes rule that out.
  EXPECT_EQ(TPlain::StaticClass().Properties.size(), TEveryKind::StaticClass().Properties.size());
  EXPECT_EQ(TPlain::StaticClass().Parent, &TEveryKind::StaticClass());
  TPlain plain(nullptr);
  EXPECT_EQ(plain.ClassName(), "TPlain");
}

// ---- what registration refuses ----

// A field's string is assigned through AssignString, whose short values are
// copied in fixed sizes: every length around those sizes, read from a buffer
// of exactly that length (the sanitizers see a read past it), into a string
// that holds nothing, a short value, or a long one of its own memory.
TEST(ClassDeclaration, StringFieldsTakeEveryLengthWhateverTheyHeld) {
  const rtl::TPropInfo& title = *TEveryKind::StaticClass().FindProperty("Title");
  // The accessor may be unset, and calling it then would fail without a clear message.
  ASSERT_TRUE(title.AssignString);
  const std::string before[] = {"", "abc", std::string(40, 'x')};
  for (std::size_t n = 0; n <= 33; ++n) {
    std::string text;
    // Neighbouring characters differ, so a shifted or missing one shows. After Z the letters start
    // again: at length 33 the text ends with A to G.
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('A' + i % 26);
    const auto exact = std::make_unique<char[]>(n);
    std::copy(text.begin(), text.end(), exact.get());
    for (const std::string& held : before) {
      // A new object for each case, so that the string's memory comes from the held value and not
      // from an earlier assignment.
      TEveryKind object(nullptr);
      object.Title = held;
      title.AssignString(object, std::string_view(exact.get(), n));
      EXPECT_EQ(object.Title, text) << n << " over " << held.size();
      // The terminator has to be set anew when the value shrinks: assigning "AB" over "abc" must
      // replace the old c at index 2.
      EXPECT_EQ(object.Title.c_str()[n], '\0');
    }
  }
}

namespace impostor {
// Another class under a name the track data unit holds.
class TTrackData : public rtl::TComponent {
  // The registered name carries no namespace, so this class clashes with trackdata's although C++
  // keeps the two apart.
  OBJECTTEXT_CLASS(TTrackData, rtl::TComponent)

 public:
  using Inherited::Inherited;
};
}  // namespace impostor

class TBadDefault : public rtl::TComponent {
  OBJECTTEXT_CLASS(TBadDefault, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::int32_t N = 0;
  // A value equal to its default is left out of the text. With N = 7 nothing would be written, and
  // reading would leave the 0 of a new object.
  static auto Published() { return rtl::Properties(rtl::Prop<&TBadDefault::N>("N").Default(7)); }
};

// The declared default is wrong in the sub-object's class, reached only
// through the owner's new object.
class TBadFont : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TBadFont, rtl::TPersistent)

 public:
  std::string Face = "Sans";
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TBadFont::Face>("Face").Default("Serif"));
  }
};
class TWithBadFont : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithBadFont, rtl::TComponent)

 public:
  using Inherited::Inherited;
  // The new owner must already hold a font, since that is the object in which the wrong default is
  // found.
  std::unique_ptr<TBadFont> Font = std::make_unique<TBadFont>();
  static auto Published() { return rtl::Properties(rtl::Prop<&TWithBadFont::Font>("Font")); }
};

// The same for an item class, reached through the owner's collection.
class TBadItem : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TBadItem, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  double Weight = 1;
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TBadItem::Weight>("Weight").Default(2.0));
  }
};
class TWithBadItems : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithBadItems, rtl::TComponent)

 public:
  // The collection starts out empty, so the wrong Weight cannot be seen on the items of a new
  // owner; it takes a new TBadItem to show it.
  explicit TWithBadItems(rtl::TComponent* owner)
      : TComponent(owner), Items(std::make_unique<rtl::TCollection>(TBadItem::StaticClass())) {}
  std::unique_ptr<rtl::TCollection> Items;
  static auto Published() { return rtl::Properties(rtl::Prop<&TWithBadItems::Items>("Items")); }
};

// Without a declared default a double's default is zero: a price that a
// new object already has would not come back as 0.
class TPriced : public rtl::TComponent {
  OBJECTTEXT_CLASS(TPriced, rtl::TComponent)

 public:
  using Inherited::Inherited;
  // A price of 0 would be left out and read back as 9.99. A field without Default() therefore has
  // to start at zero, as Ratio does in TEveryKind.
  double Price = 9.99;
  static auto Published() { return rtl::Properties(rtl::Prop<&TPriced::Price>("Price")); }
};

class TTwice : public rtl::TComponent {
  OBJECTTEXT_CLASS(TTwice, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string A, B;
  static auto Published() {
    // Differs from the first name only in case, which lookup ignores, so reading could not tell
    // the two properties apart.
    return rtl::Properties(rtl::Prop<&TTwice::A>("A"), rtl::Prop<&TTwice::B>("a"));
  }
};

// Described by hand, the old way: the description's constructor makes an
// object that reports its base's class, or there is no constructor at all.
class TForgetful : public rtl::TComponent {
 public:
  using TComponent::TComponent;
};
// Fills in by hand what the macro would supply. The name says TForgetful, but an object made by
// CreateComponent reports TComponent, and this contradiction is what registration must notice.
rtl::TClassInfo ForgetfulClass() {
  rtl::TClassInfo info;
  info.Name = "TForgetful";
  info.Parent = &rtl::TComponent::StaticClass();
  info.Properties = info.Parent->Properties;
  info.CreateComponent = [](rtl::TComponent* owner) -> rtl::TComponent* {
    return new TForgetful(owner);
  };
  return info;
}

TEST(Registration, RefusesWhatWouldLoseData) {
  // Static because the registry deals in pointers to descriptions: one that was accepted by
  // mistake must not be left dangling after the test.
  static const rtl::TClassInfo forgetful = ForgetfulClass();
  static const rtl::TClassInfo noConstructor = [] {
    rtl::TClassInfo info = ForgetfulClass();
    // A name of its own, so that the refusal cannot come from a clash with the description it is
    // copied from.
    info.Name = "TNoConstructor";
    info.CreateComponent = nullptr;
    return info;
  }();
  struct Case {
    // A reference, not a copy: the check after the attempts compares the address of this very
    // description.
    const rtl::TClassInfo& cls;
    std::string message;
  };
  // A message names the class in which the mistake stands, which need not be the one registered:
  // TWithBadFont is refused for TBadFont.Face, TWithBadItems for TBadItem.Weight.
  const Case cases[] = {
      {impostor::TTrackData::StaticClass(),
       "Class name TTrackData is already registered for another class"},
      {TBadDefault::StaticClass(),
       "Property TBadDefault.N has a default that a new object does not have"},
      {TWithBadFont::StaticClass(),
       "Property TBadFont.Face has a default that a new object does not have"},
      {TWithBadItems::StaticClass(),
       "Property TBadItem.Weight has a default that a new object does not have"},
      {TPriced::StaticClass(),
       "Property TPriced.Price has a default that a new object does not have"},
      {TTwice::StaticClass(), "Class TTwice publishes the property a twice"},
      {forgetful, "A new object of class TForgetful reports the class TComponent"},
      {noConstructor, "Class TNoConstructor has no virtual constructor"},
  };
  for (const Case& c : cases) {
    // Refused on every attempt, and the registry stays as it was.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        // If the first attempt left the class behind, the second would be accepted as a repeated
        // registration and end in the failure below.
        rtl::RegisterClass(c.cls);
        ADD_FAILURE() << c.cls.Name;
      } catch (const rtl::ERegistrationError& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
    // Compared with the refused description and not with nullptr, because the name TTrackData does
    // find a class, the rightful one.
    EXPECT_NE(rtl::GetClass(c.cls.Name), &c.cls) << c.cls.Name;
  }
  // The original is still in place: the impostor has just the two properties inherited from
  // TComponent.
  EXPECT_EQ(rtl::GetClass("TTrackData")->Properties.size(), 14u);
}

// ---- names the text cannot carry ----

// A component class with one property under the name NameOf(N).
std::string_view NameOf(int n) {
  // Static, so that views of these strings stay valid after the function returns. The lengths lie
  // on either side of the limit of 255 characters.
  static const std::string tooLong(256, 'n'), longest(255, 'n');
  // The tests pick a name by its position, from 0 for the empty name to 12 for the longest, so a
  // new name belongs at the end.
  const std::string_view names[] = {"",       "Two words", "Dot.ted", "9Lives",    tooLong,
                                    "Object", "end",       "ITEM",    "Inherited", "inline",
                                    "Left",   "TOP",       longest};
  return names[n];
}
template <int N>
class TNamed : public rtl::TComponent {
  // The class name is TNamed whatever N is, so two instances cannot be registered at the same
  // time.
  OBJECTTEXT_CLASS(TNamed, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::int32_t Value = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNamed::Value>(NameOf(N))); }
};

// Only an item ends with end; an item has no design position.
template <int N>
class TNamedItem : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TNamedItem, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  std::int32_t Value = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNamedItem::Value>(NameOf(N))); }
};
template <int N>
class TWithNamedItems : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithNamedItems, rtl::TComponent)

 public:
  using Inherited::Inherited;
  rtl::TCollectionOf<TNamedItem<N>> Items;
  static auto Published() { return rtl::Properties(rtl::Prop<&TWithNamedItems::Items>("Items")); }
};

// A sub-object's property is written under the path that leads to it.
const std::string kOuterName(200, 'o'), kInnerName(54, 'i');
class TInner : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TInner, rtl::TPersistent)

 public:
  std::int32_t Value = 0;
  // With the 200 letters of the outer name and the dot, these 54 make a path of exactly 255
  // characters.
  static auto Published() { return rtl::Properties(rtl::Prop<&TInner::Value>(kInnerName)); }
};
template <int Extra>
class TWithInner : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithInner, rtl::TComponent)

 public:
  using Inherited::Inherited;
  TInner Inner;
  static auto Published() {
    // Extra = 1 makes this name 201 letters long, which is allowed by itself; only the joined
    // path, 201 + 1 + 54 = 256, is too long. The string is static because the property name must
    // outlive the call.
    static const std::string name = kOuterName + std::string(Extra, 'o');
    return rtl::Properties(rtl::Prop<&TWithInner::Inner>(name));
  }
};

// Held through its base, a sub-object of a class without its own
// declaration would be written as the base.
class TShape : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TShape, rtl::TPersistent)

 public:
  std::int32_t Sides = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TShape::Sides>("Sides")); }
};
// Without a declaration a TCircle reports the class TShape, whose list has no Radius, so the
// radius would be lost in the text.
class TCircle : public TShape {
 public:
  double Radius = 0;
};
class TWithCircle : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithCircle, rtl::TComponent)

 public:
  using Inherited::Inherited;
  // The field's type is TShape, which is declared properly, so this compiles. That the object is a
  // TCircle shows only once a TWithCircle is made.
  std::unique_ptr<TShape> Shape = std::make_unique<TCircle>();
  static auto Published() { return rtl::Properties(rtl::Prop<&TWithCircle::Shape>("Shape")); }
};

// Reading could add no item to this collection.
class TAbstractItem : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TAbstractItem, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  // The pure virtual function makes the class abstract: it can be described, but no object of it
  // can be created.
  virtual void Draw() = 0;
};
class TWithAbstractItems : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithAbstractItems, rtl::TComponent)

 public:
  // The collection is empty, and is refused all the same for the class its items would have.
  explicit TWithAbstractItems(rtl::TComponent* owner)
      : TComponent(owner), Items(TAbstractItem::StaticClass()) {}
  rtl::TCollection Items;
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TWithAbstractItems::Items>("Items"));
  }
};

// Names of values.
enum class TTwins { Red, OtherRed };
// Two spellings of one name, as the text ignores case: OtherRed would be read back as Red.
constexpr auto EnumNames(TTwins) {
  return rtl::Names("Red", "RED");
}
enum class TAnswer { Maybe, Yes };
// Standing alone, True would be read as the boolean word. Within a set it can only be a name, so
// the same enumeration is accepted there.
constexpr auto EnumNames(TAnswer) {
  return rtl::Names("Maybe", "True");
}
enum class TLongValue { Only };
// One character over the limit. The array has static storage because EnumNames returns a view into
// it.
inline constexpr std::array<char, 256> kLongValue = [] {
  std::array<char, 256> text{};
  text.fill('v');
  return text;
}();
constexpr auto EnumNames(TLongValue) {
  return rtl::Names(std::string_view(kLongValue.data(), kLongValue.size()));
}
template <class E, bool InASet>
class TWithValues : public rtl::TComponent {
  OBJECTTEXT_CLASS(TWithValues, rtl::TComponent)

 public:
  using Inherited::Inherited;
  // One template covers both uses of an enumeration, as a single value and as a set. The empty
  // braces start it at the enumerator 0 or as the empty set.
  std::conditional_t<InASet, rtl::TSet<E>, E> Value{};
  static auto Published() { return rtl::Properties(rtl::Prop<&TWithValues::Value>("Value")); }
};

// Declared classes refuse names that are no identifiers at compile time; one
// described by hand reaches registration with them.
rtl::TClassInfo HandMadeWithValueNames() {
  // Static because the property keeps a pointer to it.
  static const rtl::TEnumInfo names{{"Plain", "two words"}};
  rtl::TClassInfo info;
  info.Name = "THandMade";
  info.Parent = &rtl::TPersistent::StaticClass();
  // The property has no accessors and the class no constructor, so the bad value name has to be
  // found from the description alone.
  rtl::TPropInfo kind;
  kind.Name = "Kind";
  kind.Kind = rtl::TPropKind::Enumeration;
  kind.Enum = &names;
  info.Properties.push_back(kind);
  return info;
}

TEST(Registration, RefusesNamesTheTextCannotCarry) {
  static const rtl::TClassInfo handMade = HandMadeWithValueNames();
  // The path as the message shows it: 201 letters o, the dot and 54 letters i, 256 characters.
  const std::string inner = kOuterName + "o." + kInnerName;
  struct Case {
    const rtl::TClassInfo& cls;
    std::string message;
  };
  // Several names differ from the usual spelling in case, such as ITEM and TOP, to show that
  // reserved words are recognised in any case. Where two values clash, the message gives the later
  // spelling, RED.
  const Case cases[] = {
      {TNamed<0>::StaticClass(), "Class TNamed publishes a property without a name"},
      {TNamed<1>::StaticClass(), "Property TNamed.Two words has a name that is no identifier"},
      {TNamed<2>::StaticClass(), "Property TNamed.Dot.ted has a name that is no identifier"},
      {TNamed<3>::StaticClass(), "Property TNamed.9Lives has a name that is no identifier"},
      {TNamed<4>::StaticClass(),
       "Property TNamed." + std::string(256, 'n') + " has a name longer than 255 characters"},
      {TNamed<5>::StaticClass(), "Property TNamed.Object has the name of a word of object text"},
      {TNamed<6>::StaticClass(), "Property TNamed.end has the name of a word of object text"},
      {TNamed<7>::StaticClass(), "Property TNamed.ITEM has the name of a word of object text"},
      {TNamed<8>::StaticClass(), "Property TNamed.Inherited has the name of a word of object text"},
      {TNamed<9>::StaticClass(), "Property TNamed.inline has the name of a word of object text"},
      {TNamed<10>::StaticClass(),
       "Property TNamed.Left has the name of a component's design position"},
      {TNamed<11>::StaticClass(),
       "Property TNamed.TOP has the name of a component's design position"},
      // Reached through the collection; the word ends an item.
      {TWithNamedItems<6>::StaticClass(),
       "Property TNamedItem.end has the name of a word of object text"},
      {TWithInner<1>::StaticClass(),
       "Property TWithInner." + inner + " is written under a name longer than 255 characters"},
      {TWithCircle::StaticClass(),
       "Property TWithCircle.Shape holds an object whose class lacks its own OBJECTTEXT_CLASS"},
      {TWithAbstractItems::StaticClass(),
       "Property TWithAbstractItems.Items holds a collection whose item class TAbstractItem has "
       "no virtual constructor"},
      {TWithValues<TTwins, false>::StaticClass(),
       "Property TWithValues.Value has two values named RED"},
      {TWithValues<TTwins, true>::StaticClass(),
       "Property TWithValues.Value has two values named RED"},
      {TWithValues<TAnswer, false>::StaticClass(),
       "Property TWithValues.Value has a value named True, which object text reads as a word of "
       "its own"},
      {TWithValues<TLongValue, false>::StaticClass(),
       "Property TWithValues.Value has a value name longer than 255 characters"},
      {handMade, "Property THandMade.Kind has a value named two words, which is no identifier"},
  };
  for (const Case& c : cases) {
    try {
      rtl::RegisterClass(c.cls);
      ADD_FAILURE() << c.message;
    } catch (const rtl::ERegistrationError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The instances of a template share a name, so it is the address that tells whether this one
    // got in.
    EXPECT_NE(rtl::GetClass(c.cls.Name), &c.cls) << c.message;
  }
}

// The longest names, and the words that are names only where they stand,
// register and come back through the text.
template <class C, class Fill, class Check>
void ExpectRegisteredRoundTrip(Fill fill, Check check) {
  // Adds the class name to failures reported from fill and check, which know nothing of the class
  // under test.
  SCOPED_TRACE(C::StaticClass().Name);
  // A failure here leaves this helper but not the calling test, so the remaining classes are still
  // tried.
  ASSERT_NO_THROW(rtl::RegisterClass<C>());
  C object(nullptr);
  fill(object);
  const std::unique_ptr<C> back =
      objecttext::StringToClasses<C>(objecttext::ClassesToString(object));
  check(*back);
  // Frees the name for other instances of the same template.
  rtl::UnRegisterClass<C>();
}

TEST(Registration, TakesTheNamesTheTextCarries) {
  // 255 characters.
  ExpectRegisteredRoundTrip<TNamed<12>>([](auto& o) { o.Value = 5; },
                                        [](auto& o) { EXPECT_EQ(o.Value, 5); });
  // Left on an item, which has no design position.
  ExpectRegisteredRoundTrip<TWithNamedItems<10>>([](auto& o) { o.Items.Add().Value = 6; },
                                                 [](auto& o) { EXPECT_EQ(o.Items[0].Value, 6); });
  // A path of 255 characters.
  ExpectRegisteredRoundTrip<TWithInner<0>>([](auto& o) { o.Inner.Value = 7; },
                                           [](auto& o) { EXPECT_EQ(o.Inner.Value, 7); });
  // True among a set's names.
  using TAnswers = TWithValues<TAnswer, true>;
  // Yes is written under the name True, so reading must take that word as a member of the set and
  // not as a boolean.
  ExpectRegisteredRoundTrip<TAnswers>(
      [](auto& o) { o.Value = {TAnswer::Yes}; },
      [](auto& o) { EXPECT_EQ(o.Value, (rtl::TSet<TAnswer>{TAnswer::Yes})); });
}

class TCounted : public rtl::TComponent {
  OBJECTTEXT_CLASS(TCounted, rtl::TComponent)

 public:
  // Counts the objects made, which shows how often registration creates one for its checks.
  explicit TCounted(rtl::TComponent* owner) : TComponent(owner) { ++made; }
  static inline int made = 0;
};

TEST(Registration, ChecksEachClassOnceAndTakesBackItsOwnName) {
  rtl::RegisterClass<TCounted>();
  rtl::RegisterClass<TCounted>();  // the same class again is no clash
  // The first registration made one object to check; the second found the same class and made
  // none.
  EXPECT_EQ(TCounted::made, 1);
  EXPECT_EQ(rtl::GetClass("tcounted"), &TCounted::StaticClass());
  rtl::UnRegisterClass<TCounted>();
  // After unregistering, the name finds nothing and gives a null pointer.
  EXPECT_EQ(rtl::GetClass("TCounted"), nullptr);
  rtl::RegisterClass<TCounted>();
  // Still 1: the result of the check is kept when the class is unregistered, so coming back costs
  // no new object.
  EXPECT_EQ(TCounted::made, 1);
  rtl::UnRegisterClass<TCounted>();
}

}  // namespace
