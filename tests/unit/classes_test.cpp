/*
 * Checks the class descriptions that the library builds from Published, and then the rules for
 * registering them. TEveryKind, with properties of many kinds, serves for the first part: its
 * list, defaults, accessors and constructors are compared with what real objects hold. The second
 * part declares small classes that each break one rule and expects registration to refuse them
 * with an exact message. The registry is shared by the whole program, so a test that registers a
 * class also takes it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "every_kind.h"

using namespace everykind;
using rtl::TPropKind;

namespace {

TEST(ClassDeclaration, EveryKindInDeclarationOrder) {
  struct Expected {
    const char* name;
    TPropKind kind;
  };
  // Name and Tag come first because the base's properties precede the class's own; the rest follow
  // in declaration order.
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
  // A fatal check, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(props.size(), std::size(expected));
  for (std::size_t i = 0; i < props.size(); ++i) {
    EXPECT_EQ(props[i].Name, expected[i].name);
    EXPECT_EQ(props[i].Kind, expected[i].kind) << expected[i].name;
  }
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  EXPECT_EQ(cls.Name, "TEveryKind");
  EXPECT_EQ(cls.Parent, &rtl::TComponent::StaticClass());
  EXPECT_TRUE(cls.IsComponentClass());
  EXPECT_EQ(TFont::StaticClass().Parent, &rtl::TPersistent::StaticClass());
  // Property names are found whatever their case. The enumeration's names stand in ordinal order,
  // so Blue has the ordinal 2.
  EXPECT_EQ(cls.FindProperty("shade")->Enum->Names,
            (std::vector<std::string_view>{"Red", "Green", "Blue"}));
  EXPECT_EQ(cls.FindProperty("STYLES")->Enum->Find("italic"), 1);
  // Red belongs to the enumeration of Shade, not to that of Styles, and a name that is not found
  // gives -1.
  EXPECT_EQ(cls.FindProperty("Styles")->Enum->Find("Red"), -1);
}

TEST(ClassDeclaration, DefaultsAndStoredRules) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  // Default is an optional, and an empty one never equals a number, so these lines also prove that
  // a default exists. Booleans, enumerations and sets share the same ordinal form: 0 is False, the
  // first name or the empty set.
  EXPECT_EQ(cls.FindProperty("Tag")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Level")->Default, 1);
  EXPECT_EQ(cls.FindProperty("Locked")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Shade")->Default, 0);
  EXPECT_EQ(cls.FindProperty("Styles")->Default, 0);
  // Having no default is a state of its own, different from a default of 0. Floating-point
  // properties keep theirs in the separate FloatDefault.
  EXPECT_FALSE(cls.FindProperty("Count")->Default.has_value());
  EXPECT_FALSE(cls.FindProperty("Ratio")->FloatDefault.has_value());
  EXPECT_EQ(TFont::StaticClass().FindProperty("Size")->Default, 10);

  TEveryKind object(nullptr);
  // Whether a property is stored is asked of a given object, so the answer can change with its
  // state: Note is stored until its value becomes "-".
  EXPECT_FALSE(cls.FindProperty("Name")->IsStored(object));
  EXPECT_FALSE(cls.FindProperty("Secret")->IsStored(object));
  const rtl::TPropInfo* note = cls.FindProperty("Note");
  EXPECT_TRUE(note->IsStored(object));
  object.Note = "-";
  EXPECT_FALSE(note->IsStored(object));
}

TEST(ClassDeclaration, AccessorsReachFieldsAndMemberFunctions) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  TEveryKind object(nullptr);
  cls.FindProperty("Locked")->SetBoolean(object, true);
  cls.FindProperty("Shade")->SetOrdinal(object, 2);
  // In a set's ordinal, bit n stands for the element with ordinal n: 0b101 has bits 0 and 2, Bold
  // and Underline, and leaves out Italic at bit 1.
  cls.FindProperty("Styles")->SetOrdinal(object, 0b101);
  // The lowest 64-bit value would be changed by any detour through a narrower integer or a double.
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
  // Level is written through a member function that counts its calls, so a value of 1 shows that
  // the setter ran exactly once.
  EXPECT_EQ(object.levelWrites, 1);
  EXPECT_EQ(cls.FindProperty("Level")->GetInteger(object), 4);
  EXPECT_EQ(cls.FindProperty("Styles")->GetOrdinal(object), 0b101);
  // Sub-objects and collections are handed out by address, so changes made through the description
  // reach the object itself.
  EXPECT_EQ(cls.FindProperty("Font")->GetObject(object), &object.Font);
  EXPECT_EQ(cls.FindProperty("Entries")->GetCollection(object), &object.Entries);

  // A string made by a getter comes back in the scratch string; a field as it is.
  std::string scratch;
  object.SetName("Made");
  // Comparing addresses and not text shows that nothing was copied: Name returns a reference, so
  // even through this getter the result is the object's own string and not the scratch one.
  EXPECT_EQ(&cls.FindProperty("Name")->GetString(object, scratch), &object.Name());
  object.Title = "t";
  EXPECT_EQ(&cls.FindProperty("Title")->GetString(object, scratch), &object.Title);
}

TEST(ClassDeclaration, VirtualConstructorsAndClassType) {
  const rtl::TClassInfo& cls = TEveryKind::StaticClass();
  // Made without an owner, so the unique_ptr is alone in freeing it.
  std::unique_ptr<rtl::TComponent> made(cls.CreateComponent(nullptr));
  // Descriptions are compared by address, as there is one per class.
  EXPECT_EQ(&made->ClassType(), &cls);
  EXPECT_NE(dynamic_cast<TEveryKind*>(made.get()), nullptr);
  // A description fills in the constructor that suits its class: components have CreateComponent,
  // and a plain persistent such as TFont has neither, because it comes into being with its owner.
  EXPECT_EQ(cls.CreateItem, nullptr);
  rtl::TCollectionItem* entry = static_cast<TEveryKind&>(*made).Entries.Add();
  EXPECT_EQ(entry->ClassName(), "TEntry");
  EXPECT_EQ(TFont::StaticClass().CreateComponent, nullptr);
  EXPECT_EQ(TFont::StaticClass().CreateItem, nullptr);
}

// A class without own properties has exactly its base's list.
class TPlain : public TEveryKind {
  OBJECTTEXT_CLASS(TPlain, TEveryKind)

 public:
  using Inherited::Inherited;
};

TEST(ClassDeclaration, AClassWithoutOwnPropertiesInheritsTheList) {
  // Equal sizes show that the inherited entries are not added a second time for the derived class.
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
  // AssignString can be empty, so it is checked before the loops call it.
  ASSERT_TRUE(title.AssignString);
  const std::string before[] = {"", "abc", std::string(40, 'x')};
  // Runs one past 32, so lengths just below, at and just above 8, 16 and 32 are all covered.
  for (std::size_t n = 0; n <= 33; ++n) {
    std::string text;
    // Running letters make a piece copied to the wrong place visible; at i = 26 they start again
    // with A.
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('A' + i % 26);
    // Has no terminating zero, and for n = 0 no readable byte at all, so the length passed along
    // is the only guide.
    const auto exact = std::make_unique<char[]>(n);
    std::copy(text.begin(), text.end(), exact.get());
    for (const std::string& held : before) {
      // A new object for each pair, so that the assignment meets exactly the held value and
      // nothing left by an earlier length.
      TEveryKind object(nullptr);
      object.Title = held;
      title.AssignString(object, std::string_view(exact.get(), n));
      EXPECT_EQ(object.Title, text) << n << " over " << held.size();
      // The comparison above goes by length and would not notice a missing terminator, for example
      // after a long value was replaced by a short one.
      EXPECT_EQ(object.Title.c_str()[n], '\0');
    }
  }
}

namespace impostor {
// Another class under a name the track data unit holds.
class TTrackData : public rtl::TComponent {
  // Registration goes by the bare class name, so the namespace does not keep the two classes
  // apart.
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
  // An object whose N is 7 would be left out as having the default, and reading would then give it
  // the 0 of a new object.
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
  // Created together with the owner, because registration follows the pointer in a new object to
  // get to TBadFont.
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
  // The collection is given its item class here, and that is the link by which registration gets
  // from the owner to TBadItem.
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
  double Price = 9.99;
  static auto Published() { return rtl::Properties(rtl::Prop<&TPriced::Price>("Price")); }
};

class TTwice : public rtl::TComponent {
  OBJECTTEXT_CLASS(TTwice, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string A, B;
  static auto Published() {
    // Property names are compared without regard to case, so A and a are the same name; the
    // message quotes the second spelling.
    return rtl::Properties(rtl::Prop<&TTwice::A>("A"), rtl::Prop<&TTwice::B>("a"));
  }
};

// Described by hand, the old way: the description's constructor makes an
// object that reports its base's class, or there is no constructor at all.
class TForgetful : public rtl::TComponent {
 public:
  using TComponent::TComponent;
};
// TForgetful lacks the class macro and so inherits ClassType from TComponent. The base's property
// list is taken over unchanged, which leaves the constructor as the one thing to object to.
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
  // Static, because the registry deals in pointers to descriptions and these must not point into a
  // finished test.
  static const rtl::TClassInfo forgetful = ForgetfulClass();
  static const rtl::TClassInfo noConstructor = [] {
    rtl::TClassInfo info = ForgetfulClass();
    // Renamed so that its message cannot be confused with that of the description it was copied
    // from.
    info.Name = "TNoConstructor";
    info.CreateComponent = nullptr;
    return info;
  }();
  struct Case {
    const rtl::TClassInfo& cls;
    std::string message;
  };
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
        rtl::RegisterClass(c.cls);
        ADD_FAILURE() << c.cls.Name;
      } catch (const rtl::ERegistrationError& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
    // Compares addresses and does not ask for null, because TTrackData is still found under its
    // name, as the genuine class.
    EXPECT_NE(rtl::GetClass(c.cls.Name), &c.cls) << c.cls.Name;
  }
  // The 14 properties belong to the genuine class; the impostor declares none of its own.
  EXPECT_EQ(rtl::GetClass("TTrackData")->Properties.size(), 14u);
}

class TCounted : public rtl::TComponent {
  OBJECTTEXT_CLASS(TCounted, rtl::TComponent)

 public:
  // Counts constructions, which shows how often registration makes an object to check the class.
  explicit TCounted(rtl::TComponent* owner) : TComponent(owner) { ++made; }
  static inline int made = 0;
};

TEST(Registration, ChecksEachClassOnceAndTakesBackItsOwnName) {
  rtl::RegisterClass<TCounted>();
  rtl::RegisterClass<TCounted>();  // the same class again is no clash
  // The first registration made one object for its checks, the second none.
  EXPECT_EQ(TCounted::made, 1);
  EXPECT_EQ(rtl::GetClass("tcounted"), &TCounted::StaticClass());
  rtl::UnRegisterClass<TCounted>();
  EXPECT_EQ(rtl::GetClass("TCounted"), nullptr);
  rtl::RegisterClass<TCounted>();
  // The count is still 1 after the class was taken back and registered anew: having passed the
  // checks is remembered beyond the registration itself.
  EXPECT_EQ(TCounted::made, 1);
  rtl::UnRegisterClass<TCounted>();
}

}  // namespace
