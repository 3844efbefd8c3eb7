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
  return std::array<std::string_view, 1>{"TWriter"};
}

struct TBook {
  std::string Title;
  TGenre Genre = TGenre::Novel;
  TAuthor Author;
  std::vector<TAuthor> Editors;
  std::vector<double> Prices;
};
BOOST_DESCRIBE_STRUCT(TBook, (), (Title, Genre, Author, Editors, Prices))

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
struct TBook {
  std::string Title;
  TGenre Genre = TGenre::Novel;
  TAuthor Author;
  std::vector<TAuthor> Editors;
  std::vector<double> Prices;
};
OBJECTTEXT_DESCRIBE(TBook, Title, Genre, Author, Editors, Prices)

}  // namespace described

namespace {

TEST(PlainBoostDescribe, WritesAndReadsAsTheSameTypesDescribedHere) {
  boosted::TBook book{
      "Ficciones", boosted::TGenre::Essay, {"Borges", 1899}, {{"Sur", 0}, {}}, {0.1, 12.5}};
  const std::string text = objecttext::Write(book, "Shelf");
  EXPECT_EQ(text.substr(0, 20), "object Shelf: TBook\r");
  const auto same = objecttext::Read<described::TBook>(text);
  EXPECT_EQ(same.Author.Name, "Borges");
  EXPECT_EQ(same.Genre, described::TGenre::Essay);
  EXPECT_EQ(objecttext::Write(same, "Shelf"), text);
  const auto back = objecttext::Read<boosted::TBook>(text);
  EXPECT_EQ(back.Editors.size(), 2u);
  EXPECT_EQ(back.Prices, book.Prices);
  EXPECT_EQ(objecttext::Write(back, "Shelf"), text);
}

TEST(PlainBoostDescribe, FailsAsTheTypesDescribedHereFail) {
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
    EXPECT_FALSE(boostedMessage.empty());
    EXPECT_EQ(boostedMessage, describedMessage);
  }
}

// The struct's former names reach the header check as for the library's own
// description.
TEST(PlainBoostDescribe, TakesTheStructsFormerNames) {
  const std::string text = "object twriter\n  Name = 'Borges'\nend\n";
  EXPECT_EQ(objecttext::Read<boosted::TAuthor>(text).Name, "Borges");
  EXPECT_EQ(objecttext::Write(objecttext::Read<boosted::TAuthor>(text)).substr(0, 15),
            "object TAuthor\r");
  EXPECT_THROW(objecttext::Read<boosted::TAuthor>("object TBook\nend\n"), rtl::EReadError);
}

}  // namespace
#endif
