// Types described with Boost.Describe, where Boost is installed: written and
// read as the same types described with OBJECTTEXT_DESCRIBE are.
#if __has_include(<boost/describe.hpp>)
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/boost_describe.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/exceptions.h>

namespace boosted {

enum class TGenre { Novel, Poetry, Essay };
BOOST_DESCRIBE_ENUM(TGenre, Novel, Poetry, Essay)

struct TAuthor {
  std::string Name;
  std::int32_t Born = 0;
};
BOOST_DESCRIBE_STRUCT(TAuthor, (), (Name, Born))
constexpr auto FormerNames(const TAuthor*) {
  // A const TPoet* converts to const TAuthor*, so a plain overloaded call would find this function
  // for TPoet too. ABasesFormerNames below holds that TPoet does not take the name.
  return std::array<std::string_view, 1>{"TWriter"};
}

struct TMark {};
// Both lists are empty, yet the description is still needed: it tells a described struct without
// members from one that is not described at all.
BOOST_DESCRIBE_STRUCT(TMark, (), ())

struct TBook {
  std::string Title;
  TGenre Genre = TGenre::Novel;
  TAuthor Author;
  std::vector<TAuthor> Editors;
  std::vector<double> Prices;
  std::vector<TMark> Marks;
};
BOOST_DESCRIBE_STRUCT(TBook, (), (Title, Genre, Author, Editors, Prices, Marks))

// Members reached through bases: TNote's TTagged is not described, so its
// member is absent, and stands first, so that TItem's members lie past the
// start of a TNote.
struct TItem {
  std::string Name;
  std::int32_t Id = 0;
};
BOOST_DESCRIBE_STRUCT(TItem, (), (Name, Id))
struct TTagged {
  std::int32_t Tag = 0;
};
struct TNote : TTagged, TItem {
  std::string Text;
};
// TTagged is named as a base here but has no description of its own, so it adds nothing. The
// entries are Name and Id from TItem, then Text.
BOOST_DESCRIBE_STRUCT(TNote, (TTagged, TItem), (Text))
// Its own Name hides the base's.
struct TRelabelled : TItem {
  // An object holds two strings called Name. The entry of that name stands for this one, and of
  // TItem only Id remains, which gives the order Id, Name, Weight.
  std::string Name;
  double Weight = 0;
};
BOOST_DESCRIBE_STRUCT(TRelabelled, (TItem), (Name, Weight))
// A virtual base reached by two ways.
struct TSized {
  std::int32_t Size = 0;
};
BOOST_DESCRIBE_STRUCT(TSized, (), (Size))
struct TWide : virtual TSized {
  // With virtual inheritance a TCrate holds one TSized, shared by TWide and TTall. Size must
  // therefore come out once, although both descriptions lead to it.
  std::int32_t Width = 0;
};
BOOST_DESCRIBE_STRUCT(TWide, (TSized), (Width))
struct TTall : virtual TSized {
  std::int32_t Height = 0;
};
BOOST_DESCRIBE_STRUCT(TTall, (TSized), (Height))
struct TCrate : TWide, TTall {
  std::string Label;
};
BOOST_DESCRIBE_STRUCT(TCrate, (TWide, TTall), (Label))
// A base's former names and options are its own: these take neither.
struct TPoet : TAuthor {
  std::string School;
};
BOOST_DESCRIBE_STRUCT(TPoet, (TAuthor), (School))

// Options for named members, one of them inherited.
struct TCoded {
  std::string Name;
  std::int32_t Code = 0;
};
BOOST_DESCRIBE_STRUCT(TCoded, (), (Name, Code))
struct TPriced : TCoded {
  std::string Label;
  double Price = 0;
  double Weight = 0;
};
BOOST_DESCRIBE_STRUCT(TPriced, (TCoded), (Label, Price, Weight))
constexpr auto MemberOptions(const TCoded*) {
  // Code is called Number in the text. TPriced inherits this along with the member, although its
  // own overload below does not repeat it.
  return std::array{objecttext::Options("Code", objecttext::Named("Number"))};
}
constexpr auto MemberOptions(const TPriced*) {
  // For a TPriced this overload is a closer match than the one for TCoded. It may name an
  // inherited member, as Name here, and Weight, which it leaves out, is written with full
  // precision.
  return std::array{
      objecttext::Options("Label", objecttext::Windows1252, objecttext::Formerly("Caption")),
      objecttext::Options("Price", objecttext::Digits15),
      objecttext::Options("Name", objecttext::Named("Title"), objecttext::Formerly("Heading"))};
}

}  // namespace boosted

namespace described {

// The same types, described by the library's own macro.
enum class TGenre { Novel, Poetry, Essay };
constexpr auto EnumNames(TGenre) {
  return std::array<std::string_view, 3>{"Novel", "Poetry", "Essay"};
}
struct TAuthor {
  std::string Name;
  std::int32_t Born = 0;
};
OBJECTTEXT_DESCRIBE(TAuthor, Name, Born)
struct TMark {};
OBJECTTEXT_DESCRIBE(TMark)
struct TBook {
  std::string Title;
  TGenre Genre = TGenre::Novel;
  TAuthor Author;
  std::vector<TAuthor> Editors;
  std::vector<double> Prices;
  std::vector<TMark> Marks;
};
OBJECTTEXT_DESCRIBE(TBook, Title, Genre, Author, Editors, Prices, Marks)

// The derived structs above, flat.
struct TNote {
  std::string Name;
  std::int32_t Id = 0;
  std::string Text;
};
OBJECTTEXT_DESCRIBE(TNote, Name, Id, Text)
struct TRelabelled {
  // Id comes first because the base's Name, which would stand before it, is hidden.
  std::int32_t Id = 0;
  std::string Name;
  double Weight = 0;
};
OBJECTTEXT_DESCRIBE(TRelabelled, Id, Name, Weight)
struct TCrate {
  std::int32_t Size = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::string Label;
};
OBJECTTEXT_DESCRIBE(TCrate, Size, Width, Height, Label)
struct TPriced {
  std::string Name;
  std::int32_t Code = 0;
  std::string Label;
  double Price = 0;
  double Weight = 0;
};
OBJECTTEXT_DESCRIBE(TPriced, (Name, objecttext::Named("Title"), objecttext::Formerly("Heading")),
                    (Code, objecttext::Named("Number")),
                    (Label, objecttext::Windows1252, objecttext::Formerly("Caption")),
                    (Price, objecttext::Digits15), Weight)

}  // namespace described

namespace {

TEST(PlainBoostDescribe, WritesAndReadsAsTheSameTypesDescribedHere) {
  // The second editor is left at its defaults, and the one mark has no members, so the text must
  // keep them as bare items for the counts to come back.
  boosted::TBook book{
      "Ficciones", boosted::TGenre::Essay, {"Borges", 1899}, {{"Sur", 0}, {}}, {0.1, 12.5}, {{}}};
  const std::string text = objecttext::Write(book, "Shelf");
  // Twenty characters take in the carriage return, so the class name must end right after TBook,
  // with no namespace before it.
  EXPECT_EQ(text.substr(0, 20), "object Shelf: TBook\r");
  EXPECT_NE(text.find("  Marks = <\r\n    item\r\n    end>\r\n"), std::string::npos);
  EXPECT_EQ(objecttext::Write(boosted::TMark{}, "Mark"),
            objecttext::Write(described::TMark{}, "Mark"));
  // The header carries TBook without a namespace, so text written from the one type reads into its
  // twin.
  const auto same = objecttext::Read<described::TBook>(text);
  EXPECT_EQ(same.Author.Name, "Borges");
  EXPECT_EQ(same.Genre, described::TGenre::Essay);
  EXPECT_EQ(objecttext::Write(same, "Shelf"), text);
  const auto back = objecttext::Read<boosted::TBook>(text);
  EXPECT_EQ(back.Editors.size(), 2u);
  EXPECT_EQ(back.Marks.size(), 1u);
  EXPECT_EQ(back.Prices, book.Prices);
  EXPECT_EQ(objecttext::Write(back, "Shelf"), text);
}

TEST(PlainBoostDescribe, FailsAsTheTypesDescribedHereFail) {
  // In turn an enumerator that does not exist, a path to a member that does not exist, and a
  // header of another class.
  for (const char* text : {"object TBook\n  Genre = Drama\nend\n",
                           "object TBook\n  Author.Died = 1986\nend\n", "object TAuthor\nend\n"}) {
    SCOPED_TRACE(text);
    std::string boostedMessage, describedMessage;
    try {
      objecttext::Read<boosted::TBook>(text);
    } catch (const rtl::Exception& e) {
      boostedMessage = e.Message();
    }
    try {
      objecttext::Read<described::TBook>(text);
    } catch (const rtl::Exception& e) {
      describedMessage = e.Message();
    }
    // Were neither read to throw, two empty messages would compare equal, so one of them must be
    // shown to hold something.
    EXPECT_FALSE(boostedMessage.empty());
    EXPECT_EQ(boostedMessage, describedMessage);
  }
}

// The struct's former names reach the header check as for the library's own
// description.
TEST(PlainBoostDescribe, TakesTheStructsFormerNames) {
  // The header gives the former name in small letters: TWriter must be matched without regard to
  // case.
  const std::string text = "object twriter\n  Name = 'Borges'\nend\n";
  EXPECT_EQ(objecttext::Read<boosted::TAuthor>(text).Name, "Borges");
  // Reading under a former name does not keep it; the text written afterwards has the current one.
  EXPECT_EQ(objecttext::Write(objecttext::Read<boosted::TAuthor>(text)).substr(0, 15),
            "object TAuthor\r");
  EXPECT_THROW(objecttext::Read<boosted::TAuthor>("object TBook\nend\n"), rtl::EReadError);
}

// Each derived struct writes the text of its flat twin, reads it back from the
// text and from its tree, and writes the same bytes again.
template <class TBoosted, class TFlat>
void ExpectSameAsFlat(const TBoosted& value, std::string_view expected) {
  const std::string text = objecttext::Write(value);
  // The literal is checked before the twins are compared, since two descriptions that err alike
  // would still agree with each other.
  EXPECT_EQ(text, expected);
  // TFlat must have the same unqualified name as TBoosted, or the header would be refused.
  EXPECT_EQ(objecttext::Write(objecttext::Read<TFlat>(text)), text);
  const auto back = objecttext::Read<TBoosted>(text);
  EXPECT_EQ(objecttext::Write(back), text);
  TBoosted fromTree;
  objecttext::Read(objecttext::ParseObjectText(text), fromTree);
  EXPECT_EQ(objecttext::Write(fromTree), text);
}

TEST(PlainBoostDescribe, TakesTheMembersOfDescribedBasesFirst) {
  boosted::TNote note;
  note.Tag = 7;
  note.Name = "shopping";
  note.Id = 3;
  note.Text = "bread";
  ExpectSameAsFlat<boosted::TNote, described::TNote>(
      note, "object TNote\r\n  Name = 'shopping'\r\n  Id = 3\r\n  Text = 'bread'\r\nend\r\n");
  const auto back = objecttext::Read<boosted::TNote>(objecttext::Write(note));
  EXPECT_EQ(back.Name, "shopping");
  EXPECT_EQ(back.Id, 3);
  // The 7 set above never reached the text, so the new object keeps the default.
  EXPECT_EQ(back.Tag, 0);

  boosted::TRelabelled relabelled;
  // The base's Name needs its qualifier to be reached. Its value must not turn up in the text
  // below.
  relabelled.TItem::Name = "hidden";
  relabelled.Id = 5;
  relabelled.Name = "own";
  relabelled.Weight = 1.5;
  ExpectSameAsFlat<boosted::TRelabelled, described::TRelabelled>(
      relabelled, "object TRelabelled\r\n  Id = 5\r\n  Name = 'own'\r\n  Weight = 1.5\r\nend\r\n");

  boosted::TCrate crate;
  crate.Size = 1;
  crate.Width = 2;
  crate.Height = 3;
  crate.Label = "tea";
  ExpectSameAsFlat<boosted::TCrate, described::TCrate>(
      crate,
      "object TCrate\r\n  Size = 1\r\n  Width = 2\r\n  Height = 3\r\n  Label = 'tea'\r\nend\r\n");
}

TEST(PlainBoostDescribe, AMemberOfABaseThatIsNotDescribedIsNoEntry) {
  try {
    objecttext::Read<boosted::TNote>("object TNote\n  Tag = 1\nend\n");
    FAIL() << "read a member of a base that is not described";
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Error reading TNote.Tag: Property Tag does not exist");
  }
}

TEST(PlainBoostDescribe, ABasesFormerNamesAreNotTheDerivedStructs) {
  EXPECT_THROW(objecttext::Read<boosted::TPoet>("object TWriter\nend\n"), rtl::EReadError);
  boosted::TPoet poet;
  poet.Name = "Lorca";
  poet.School = "27";
  EXPECT_EQ(objecttext::Write(poet),
            "object TPoet\r\n  Name = 'Lorca'\r\n  School = '27'\r\nend\r\n");
}

TEST(PlainBoostDescribe, MemberOptionsActAsTheDescriptionsOwn) {
  boosted::TPriced priced;
  priced.Name = "lamp";
  priced.Code = 9;
  priced.Label = "Importaci\xF3n";  // Windows-1252
  // In double arithmetic the sum is 0.30000000000000004. Price, with Digits15, is rounded to 0.3,
  // while Weight shows all its digits.
  priced.Price = 0.1 + 0.2;
  priced.Weight = 0.1 + 0.2;
  const std::string expected =
      "object TPriced\r\n  Title = 'lamp'\r\n  Number = 9\r\n  Label = 'Importaci'#243'n'\r\n"
      "  Price = 0.3\r\n  Weight = 0.30000000000000004\r\nend\r\n";
  // Price reads back as 0.3 and not as the sum it was, which is why the helper compares texts and
  // not values.
  ExpectSameAsFlat<boosted::TPriced, described::TPriced>(priced, expected);
  // The former names read as the current ones.
  const auto renamed = objecttext::Read<boosted::TPriced>(
      "object TPriced\n  Heading = 'desk'\n  Caption = 'old'\nend\n");
  EXPECT_EQ(renamed.Name, "desk");
  EXPECT_EQ(renamed.Label, "old");
  // The base's option holds where the base is written alone.
  boosted::TCoded coded;
  // Name stays empty and is therefore left out.
  coded.Code = 4;
  EXPECT_EQ(objecttext::Write(coded), "object TCoded\r\n  Number = 4\r\nend\r\n");
}

}  // namespace
#endif
