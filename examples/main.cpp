// Writes a shelf of books as object text, reads the text back into a new
// shelf, prints both, and shows what reading a broken text reports.
#include <iostream>
#include <memory>
#include <string>

#include <objecttext/objecttext.h>

#include "shelf.h"

namespace {

// snippet: print
void Print(const example::TShelf& shelf) {
  std::cout << "Shelf " << shelf.Name() << " in " << shelf.Room << ", " << shelf.Books->Count()
            << " books\n";
  for (int i = 0; i < shelf.Books->Count(); ++i) {
    const example::TBook& book = shelf.Book(i);
    std::cout << "  \"" << book.Title << "\", " << book.Pages << " pages, " << book.Copies
              << " copies, price " << book.Price << "\n";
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
  rtl::RegisterClass(example::TShelf::StaticClass());
  // end snippet

  // snippet: write
  example::TShelf shelf(nullptr);
  shelf.SetName("Kitchen");
  shelf.Room = "the kitchen";
  shelf.AddBook("Alice's Adventures in Wonderland", 192, 7.5);
  shelf.AddBook("Bread", 320, 0).Copies = 2;  // a price of 0 is not written
  shelf.AddBook("", 48, 2.25);                // nor is an empty title

  const std::string text = objecttext::ClassesToString(shelf);
  std::cout << text;
  // end snippet

  // snippet: read
  std::unique_ptr<rtl::TComponent> read = objecttext::StringToClasses(text);
  Print(dynamic_cast<const example::TShelf&>(*read));
  // end snippet

  // snippet: failures
  const char* const broken[] = {
      "object TCupboard end",
      "object TShelf Books = < item Pages = 'many' end > end",
      "object TShelf\n  Room = 'hall\nend\n",
  };
  for (const char* brokenText : broken) {
    try {
      objecttext::StringToClasses(brokenText);
    } catch (const rtl::Exception& e) {
      std::cout << e.ClassName() << ": " << e.Message() << "\n";
    }
  }
  // end snippet

  rtl::UnRegisterClass(example::TShelf::StaticClass());
  return 0;
}
