// Typed access: a collection that hands out its items as their own class,
// and a reading that returns the class it was asked for.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "every_kind.h"
#include "support/piece_source.h"

using everykind::TEntry;

namespace {

// The same items once in a typed collection and once in a plain one.
class TTyped : public rtl::TComponent {
  OBJECTTEXT_CLASS(TTyped, rtl::TComponent)

 public:
  using Inherited::Inherited;
  rtl::TCollectionOf<TEntry> Entries;
  static auto Published() { return rtl::Properties(rtl::Prop<&TTyped::Entries>("Entries")); }
};

class TPlain : public rtl::TComponent {
  OBJECTTEXT_CLASS(TPlain, rtl::TComponent)

 public:
  explicit TPlain(rtl::TComponent* owner) : TComponent(owner), Entries(TEntry::StaticClass()) {}
  rtl::TCollection Entries;
  static auto Published() { return rtl::Properties(rtl::Prop<&TPlain::Entries>("Entries")); }
};

// Derived from TTyped, so a typed reading of TTyped takes it too.
class TTypedMore : public TTyped {
  OBJECTTEXT_CLASS(TTypedMore, TTyped)

 public:
  using Inherited::Inherited;
};

// Counts what is made of it: a reading refused for its class makes nothing.
class TCountedRoot : public rtl::TComponent {
  OBJECTTEXT_CLASS(TCountedRoot, rtl::TComponent)

 public:
  explicit TCountedRoot(rtl::TComponent* owner) : TComponent(owner) { ++made; }
  static inline int made = 0;
};

class Typed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rtl::RegisterClass<TTyped>();
    rtl::RegisterClass<TPlain>();
    rtl::RegisterClass<TTypedMore>();
    rtl::RegisterClass<TCountedRoot>();
  }
  static void TearDownTestSuite() {
    rtl::UnRegisterClass<TTyped>();
    rtl::UnRegisterClass<TPlain>();
    rtl::UnRegisterClass<TTypedMore>();
    rtl::UnRegisterClass<TCountedRoot>();
  }
};

static_assert(std::forward_iterator<rtl::TCollectionOf<TEntry>::iterator>);
static_assert(std::forward_iterator<rtl::TCollectionOf<TEntry>::const_iterator>);
static_assert(std::is_same_v<decltype(*std::declval<const rtl::TCollectionOf<TEntry>&>().begin()),
                             const TEntry&>);

TEST_F(Typed, ACollectionOfHandsOutItsItemsAsTheirClass) {
  TTyped typed(nullptr);
  TEntry& first = typed.Entries.Add();
  first.Caption = "one";
  typed.Entries.Add().Checked = true;
  typed.Entries.Add().Caption = "three";
  ASSERT_EQ(typed.Entries.Count(), 3);
  EXPECT_EQ(&typed.Entries[0], &first);
  EXPECT_EQ(first.Collection(), &typed.Entries);
  EXPECT_EQ(first.ClassName(), "TEntry");
  EXPECT_TRUE(typed.Entries[1].Checked);
  EXPECT_THROW(typed.Entries[3], std::out_of_range);
  EXPECT_THROW(typed.Entries[-1], std::out_of_range);

  for (TEntry& entry : typed.Entries) entry.Caption += "!";
  std::vector<std::string> captions;
  const rtl::TCollectionOf<TEntry>& view = typed.Entries;
  for (const TEntry& entry : view) captions.push_back(entry.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"one!", "!", "three!"}));
  EXPECT_EQ(view[2].Caption, "three!");
  EXPECT_EQ(std::next(view.begin(), 3), view.end());
  EXPECT_EQ(view.begin()->Caption, "one!");

  typed.Entries.Clear();
  EXPECT_EQ(typed.Entries.begin(), typed.Entries.end());
}

// It is a collection like any other: the same text as a plain collection of
// the same items, and that text read back into its own class.
TEST_F(Typed, ACollectionOfWritesAndReadsAsACollection) {
  TTyped typed(nullptr);
  TPlain plain(nullptr);
  for (const char* caption : {"a", "", "c"}) {
    typed.Entries.Add().Caption = caption;
    static_cast<TEntry*>(plain.Entries.Add())->Caption = caption;
  }
  const std::string text = objecttext::ClassesToString(typed);
  std::string plainText = objecttext::ClassesToString(plain);
  plainText.replace(plainText.find("TPlain"), 6, "TTyped");
  EXPECT_EQ(text, plainText);

  std::unique_ptr<TTyped> read = objecttext::StringToClasses<TTyped>(text);
  ASSERT_EQ(read->Entries.Count(), 3);
  EXPECT_EQ(read->Entries[0].Caption, "a");
  EXPECT_EQ(read->Entries[2].Caption, "c");
  EXPECT_EQ(objecttext::ClassesToString(*read), text);
}

TEST_F(Typed, ATypedReadTakesItsClassOrOneDerived) {
  std::unique_ptr<TTyped> read = objecttext::StringToClasses<TTyped>(
      "object Data1: ttyped\r\n  Entries = <\r\n    item\r\n      Caption = 'x'\r\n    "
      "end>\r\nend\r\n");
  EXPECT_EQ(read->Name(), "Data1");
  EXPECT_EQ(read->Entries[0].Caption, "x");

  testsupport::TPieceSource source("object TTypedMore end", {3});
  std::unique_ptr<TTyped> derived = objecttext::StringToClasses<TTyped>(source);
  EXPECT_EQ(derived->ClassName(), "TTypedMore");
  EXPECT_NE(dynamic_cast<TTypedMore*>(derived.get()), nullptr);
}

TEST_F(Typed, ATypedReadOfAnotherClassMakesNothing) {
  const int made = TCountedRoot::made;  // registering made one
  using TRead = void (*)(std::string_view);
  const TRead typed = [](std::string_view text) { objecttext::StringToClasses<TTyped>(text); };
  const TRead more = [](std::string_view text) { objecttext::StringToClasses<TTypedMore>(text); };
  struct Case {
    TRead read;
    std::string text;
    std::string_view kind;
    std::string message;
  };
  const Case cases[] = {
      {typed, "object TCountedRoot end", "EReadError",
       "Object text of class TCountedRoot cannot be read into a TTyped"},
      // A base of the class asked for is another class too.
      {more, "object ttyped end", "EReadError",
       "Object text of class ttyped cannot be read into a TTypedMore"},
      {typed, "object TEntry end", "EClassNotFound", "Class TEntry not found"},
      // The class is settled first; a later syntax error still wins.
      {typed, "object TCountedRoot X = , end", "EParserError", "Invalid property value on line 1"},
  };
  for (const Case& c : cases) {
    try {
      c.read(c.text);
      ADD_FAILURE() << c.text;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), c.kind) << c.text;
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
  EXPECT_EQ(TCountedRoot::made, made);
  // Read without a class asked for, the same text makes one.
  EXPECT_EQ(objecttext::StringToClasses("object TCountedRoot end")->ClassName(), "TCountedRoot");
  EXPECT_EQ(TCountedRoot::made, made + 1);
}

}  // namespace
