/*
 * Exercises the runtime layer: conversions between Windows-1252, UTF-8 and UTF-16, pattern
 * formatting, component naming and ownership, collection update notices, creation through class
 * references, and exception names. Two ways of treating malformed UTF-8 are pinned down:
 * Utf8ToAnsi reports the offset of the fault, while Utf8ToUnicode substitutes and carries on. The
 * collection and class reference tests use the trackdata classes as concrete examples. The tests
 * share no fixture; each builds the objects it needs.
 */
#include <gtest/gtest.h>

#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/registry.h>
#include "trackdata/UTTrackData.h"

namespace {

TEST(CodePage, EveryByteSurvivesARoundTrip) {
  // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
  // not end.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::u16string wide = rtl::AnsiToUnicode(one);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(rtl::UnicodeToAnsi(wide), one) << b;
  }
  EXPECT_EQ(rtl::AnsiToUnicode("\x80\x9F\xED\xF3"), u"\u20AC\u0178\u00ED\u00F3");
  // Windows-1252 assigns no character to 0x81, so it maps to the control of the same code; that
  // keeps the round trip above lossless.
  EXPECT_EQ(rtl::AnsiCharToUnicode(0x81), u'\u0081');
}

TEST(CodePage, WhatWindows1252LacksBecomesAQuestionMark) {
  EXPECT_EQ(rtl::UnicodeToAnsi(u"a\u0100b"), "a?b");
  EXPECT_EQ(rtl::UnicodeToAnsi(u"\u0080"), "?");          // a C1 control that 1252 maps elsewhere
  EXPECT_EQ(rtl::UnicodeToAnsi(u"x\U0001F600y"), "x?y");  // one character, one "?"
  // A universal character name may not denote a surrogate, hence the hex escape, which ends at "z"
  // because that is no hex digit.
  EXPECT_EQ(rtl::UnicodeToAnsi(std::u16string(u"\xD800z", 2)), "?z");  // lone surrogate
}

TEST(CodePage, Utf8) {
  std::string out;
  // A false result means no error: the emoji has no counterpart in the code page, yet it only
  // turns into "?" and the call still succeeds.
  EXPECT_FALSE(rtl::Utf8ToAnsi("Importaci\xC3\xB3n \xE2\x82\xAC \xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, "Importaci\xF3n \x80 ?");
  EXPECT_EQ(rtl::AnsiToUtf8("\xF3\x80"), "\xC3\xB3\xE2\x82\xAC");

  struct Bad {
    const char* text;
    std::size_t offset;
  };
  // The offset is that of the sequence's first byte, not of the byte that breaks it: in "\xC3("
  // the fault shows at 1 but 0 is reported.
  for (Bad bad : {Bad{"ab\xFF", 2}, Bad{"\xC3", 0}, Bad{"a\xC0\x80", 1}, Bad{"a\xE0\x80\x80", 1},
                  Bad{"\xED\xA0\x80", 0}, Bad{"xy\xF4\x90\x80\x80", 2}, Bad{"\xC3(", 0}}) {
    auto error = rtl::Utf8ToAnsi(bad.text, out);
    ASSERT_TRUE(error) << bad.text;
    EXPECT_EQ(error->offset, bad.offset) << bad.text;
  }
}

TEST(CodePage, Utf8AndUtf16WithoutTheCodePage) {
  // Every character survives, the ones beyond Windows-1252 and the BMP included.
  const std::string utf8 = "a\xC3\xB3\xE2\x82\xAC\xC4\x80\xF0\x9F\x98\x80";
  const std::u16string utf16 = u"a\u00F3\u20AC\u0100\U0001F600";
  EXPECT_EQ(rtl::Utf8ToUnicode(utf8), utf16);
  EXPECT_EQ(rtl::UnicodeToUtf8(utf16), utf8);
  // What is not well formed becomes U+FFFD, one for each byte or lone surrogate.
  EXPECT_EQ(rtl::Utf8ToUnicode("x\xFF\xC3"), u"x\uFFFD\uFFFD");
  // These three bytes would encode the surrogate U+D800, which UTF-8 forbids, so each is replaced
  // separately.
  EXPECT_EQ(rtl::Utf8ToUnicode("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(rtl::UnicodeToUtf8(std::u16string(u"\xD800z\xDC00", 3)), "\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(Format, PlaceholdersInOrder) {
  EXPECT_EQ(rtl::Format("%s on line %d", {"Line too long", std::int64_t{7}}),
            "Line too long on line 7");
  EXPECT_EQ(rtl::Format("''%s'' expected", {"="}), "''='' expected");
  EXPECT_EQ(rtl::Format("%d%%", {std::int64_t{-5}}), "-5%");
  // A pattern known only at run time is not checked: what has no argument stays.
  EXPECT_EQ(rtl::FormatRuntime("%s and %s", {"this"}), "this and %s");
  // The lowest value has no positive counterpart in 64 bits, so negating it before conversion
  // would overflow.
  EXPECT_EQ(rtl::IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(ComponentModel, NamingRules) {
  rtl::TComponent owner(nullptr);
  auto* a = new rtl::TComponent(&owner);
  auto* b = new rtl::TComponent(&owner);
  a->SetName("X");
  a->SetName("x");  // only the case of its own name changes
  EXPECT_EQ(a->Name(), "x");
  EXPECT_EQ(owner.FindComponent("X"), a);

  struct Case {
    std::string name;
    std::string message;
  };
  // The text carries names of 255 characters: a longer one would come back cut.
  const std::string tooLong(256, 'n');
  for (const Case& c : {Case{"a b", "''a b'' is not a valid component name"},
                        Case{"1a", "''1a'' is not a valid component name"},
                        Case{tooLong, "''" + tooLong + "'' is not a valid component name"},
                        Case{"X", "A component named X already exists"}}) {
    try {
      b->SetName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const rtl::EComponentError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The refused names left the old, empty one in place.
  EXPECT_EQ(b->Name(), "");
  b->SetName(std::string(255, 'n'));
  b->SetName("_b1");
  b->SetName("");  // an empty name clears and never clashes
  EXPECT_EQ(owner.FindComponent("_b1"), nullptr);
  auto* c = new rtl::TComponent(&owner);
  // b is unnamed at this point too, so two siblings may both have an empty name.
  EXPECT_NO_THROW(c->SetName(""));
  ASSERT_EQ(owner.ComponentCount(), 3);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.FindComponent("x"), nullptr);
  // Deleting a took it out of its owner's list, and b moved down to index 0.
  EXPECT_EQ(owner.Components(0), b);
}

TEST(ComponentModel, CollectionsHoldBackNotifications) {
  struct Counting : trackdata::TPointList {
    using TPointList::TPointList;
    int updates = 0;
    void Update(rtl::TCollectionItem*) override { ++updates; }
  } list(trackdata::TPointInfo::StaticClass());
  list.Add();
  EXPECT_EQ(list.updates, 1);
  list.BeginUpdate();
  list.Add();
  list.Add();
  list.EndUpdate();
  // The two additions between BeginUpdate and EndUpdate give one notice together, so the count
  // goes from 1 to 2, not 3.
  EXPECT_EQ(list.updates, 2);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.updates, 3);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ComponentModel, VirtualConstructorsThroughClassReferences) {
  // The lookup ignores case.
  const rtl::TClassInfo* cls = rtl::GetClass("TTRACKDATA");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<rtl::TComponent> made(cls->CreateComponent(nullptr));
  auto* data = dynamic_cast<trackdata::TTrackData*>(made.get());
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data->TrackList(), nullptr);
  // A class that is not a component has a null creator here, so check the pointer before calling
  // it.
  EXPECT_EQ(rtl::GetClass("TTrackList")->CreateComponent, nullptr);
  rtl::TCollectionItem* track = data->TrackList()->Add();
  EXPECT_NE(static_cast<trackdata::TTrack*>(track)->TrackPoints(), nullptr);
}

TEST(Exceptions, KindsNameThemselves) {
  // Binding the temporary to a const reference keeps it alive to the end of the test, and the
  // derived name is still reported through the base type.
  const rtl::Exception& e = rtl::EOverflow("Floating point overflow");
  EXPECT_EQ(e.ClassName(), "EOverflow");
  EXPECT_STREQ(e.what(), "Floating point overflow");
}

}  // namespace
