// Writes a shelf of books as object text, reads the text back into a new
// shelf and into one the program made, prints them, and shows what reading
// a broken text reports.
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>

#include <objecttext/objecttext.h>

#include "shelf.h"

namespace {

// snippet: print
void Print(const example::TShelf& shelf) {
  std::cout << "Shelf " << shelf.Name() << " in " << shelf.Room << ", labelled \""
            << shelf.Label.Text << "\" (size " << shelf.Label.Size << "), " << shelf.Books.Count()
            << " books\n";
  for (const example::TBook& book : shelf.Books) {
    std::cout << "  \"" << book.Title << "\", " << book.Pages << " pages, " << book.Copies
              << " copies, price " << book.Price << ", "
              << EnumNames(book.Binding)[static_cast<std::size_t>(book.Binding)]
              << (book.Signed ? ", signed" : "") << "\n";
  }
}
// end snippet

}  // namespace

int main() {
  // The headers compiled against and the library linked are the same release.
  if (std::string(objecttext::Version()) != OBJECTTEXT_VERSION_STRING) {
    std::cerr << "objecttext " << objecttext::Version() << " linked, headers of "
              << OBJECTTEXT_VERSION_STRING << "\n";
    return 1;
  }

  // snippet: register
  // Reading finds a class by the name written in the text; item classes come
  // from the collection, so only the component class is registered.
  rtl::RegisterClass<example::TShelf>();
  // end snippet

  // snippet: write
  example::TShelf shelf(nullptr);
  shelf.SetName("Kitchen");
  shelf.Room = "the kitchen";
  shelf.Label.Text = "Cocina \xE2\x80\x93 \xD0\x9A\xD1\x83\xD1\x85\xD0\xBD\xD1\x8F";  // UTF-8
  example::TBook& alice = shelf.Books.Add();
  alice.Title = "Alice's Adventures in Wonderland";
  alice.Pages = 192;
  alice.Price = 7.5;
  alice.Binding = example::TBinding::Hardcover;
  alice.Signed = true;
  example::TBook& bread = shelf.Books.Add();
  bread.Title = "Bread";
  bread.Pages = 320;
  bread.Copies = 2;              // a price of 0 is not written, nor are the defaults
  shelf.Books.Add().Pages = 48;  // nor is an empty title

  const std::string text = objecttext::ClassesToString(shelf);
  std::cout << text;
  // end snippet

  // snippet: read
  std::unique_ptr<example::TShelf> read = objecttext::StringToClasses<example::TShelf>(text);
  Print(*read);
  // end snippet

  // snippet: read-into
  // Into a shelf of the program's own: what the text names is set, the rest
  // stays as the program left it.
  example::TShelf hall(nullptr);
  hall.Room = "the hall";
  objecttext::StringToClasses("object Hall: TShelf\n  Label.Size = 14\nend\n", hall);
  Print(hall);
  // end snippet

  // snippet: failures
  const char* const broken[] = {
      "object TCupboard end",
      "object TShelf Books = < item Pages = 'many' end > end",
      "object TShelf Books = < item Binding = Leather end > end",
      "object TShelf Label.Colour = 1 end",
      "object TShelf\n  Room = 'hall\nend\n",
  };
  for (const char* brokenText : broken) {
    try {
      objecttext::StringToClasses(brokenText);
    } catch (const rtl::Exception& e) {
      std::cout << e.ClassName() << ": " << e.Message() << "\n";
    }
  }
  // A typed read takes a text of its class (or of one derived from it) only.
  try {
    objecttext::StringToClasses<example::TShelf>("object Hall: TComponent end");
  } catch (const rtl::Exception& e) {
    std::cout << e.ClassName() << ": " << e.Message() << "\n";
  }
  // end snippet

  rtl::UnRegisterClass<example::TShelf>();
  return 0;
}
