// The shelf again, as plain structs that know nothing of the library: each
// described once, written, read back, and read from a broken text.
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <objecttext/plain.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>

// snippet: plain-types
namespace library {

enum class TBinding { Paperback, Hardcover };
constexpr auto EnumNames(TBinding) {
  return rtl::Names("Paperback", "Hardcover");
}

struct TLabel {
  std::string Text;
  std::int32_t Size = 10;
};
OBJECTTEXT_DESCRIBE(TLabel, Text, Size)

struct TBook {
  std::string Title;
  std::int32_t Pages = 0;
  double Price = 0;
  TBinding Binding = TBinding::Paperback;
  std::vector<std::string> Authors;
  std::optional<std::string> Subtitle;
};
// Another name in the text, and the format's 15 digits for a price.
OBJECTTEXT_DESCRIBE(TBook, Title, Pages, (Price, objecttext::Digits15), Binding,
                    (Authors, objecttext::Named("By")), Subtitle)

struct TShelf {
  std::string Room;
  TLabel Label;
  std::vector<TBook> Books;
  std::map<std::string, std::int32_t> Stock;
};
OBJECTTEXT_DESCRIBE(TShelf, Room, Label, Books, Stock)

}  // namespace library
// end snippet

int main() {
  // snippet: plain-write
  library::TShelf shelf;
  shelf.Room = "the kitchen";
  shelf.Label.Text = "Cocina \xE2\x80\x93 \xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F";  // UTF-8
  shelf.Books.push_back({"Alice's Adventures in Wonderland",
                         192,
                         7.5,
                         library::TBinding::Hardcover,
                         {"Lewis Carroll"},
                         std::nullopt});
  shelf.Books.push_back({"Bread", 320, 0, {}, {}, "A Baker's Book"});
  shelf.Stock = {{"Alice", 3}, {"Bread", 0}};

  const std::string text = objecttext::Write(shelf, "Kitchen");
  std::cout << text;
  // end snippet

  // snippet: plain-read
  const auto read = objecttext::Read<library::TShelf>(text);
  std::cout << read.Books.size() << " books in " << read.Room << "; \"" << read.Books[1].Title
            << "\", " << *read.Books[1].Subtitle << ", " << read.Stock.at("Alice")
            << " in stock of the first\n";
  // end snippet

  // snippet: plain-failures
  const char* const broken[] = {
      "object TCupboard end",
      "object TShelf Books = < item Pages = 'many' end > end",
      "object TShelf Label.Colour = 1 end",
  };
  for (const char* brokenText : broken) {
    try {
      objecttext::Read<library::TShelf>(brokenText);
    } catch (const rtl::Exception& e) {
      std::cout << e.ClassName() << ": " << e.Message() << "\n";
    }
  }
  // end snippet
  return 0;
}
