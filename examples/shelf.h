// The example's own classes: a shelf is a component that owns a collection of
// books. What either class carries as a published property is written as
// object text and read back; nothing else is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <objecttext/objecttext.h>

namespace example {

// snippet: book-declaration
class TBook : public rtl::TCollectionItem {
 public:
  // The virtual constructor of an item class: appends the book to books.
  explicit TBook(rtl::TCollection* books);

  // Without this pair a book would describe itself as a plain collection item.
  static const rtl::TClassInfo& StaticClass();
  const rtl::TClassInfo& ClassType() const override { return StaticClass(); }

  std::string Title;
  std::int32_t Pages = 0;
  std::int32_t Copies = 1;  // the same value as Copies' declared default
  double Price = 0;
};
// end snippet

// snippet: shelf-declaration
class TShelf : public rtl::TComponent {
 public:
  // The virtual constructor of a component class: the book list exists
  // before reading fills it.
  explicit TShelf(rtl::TComponent* owner);

  static const rtl::TClassInfo& StaticClass();
  const rtl::TClassInfo& ClassType() const override { return StaticClass(); }

  // A new book at the end of the list; the list owns it.
  TBook& AddBook(std::string title, std::int32_t pages, double price);
  TBook& Book(int index) const { return static_cast<TBook&>(*Books->Items(index)); }

  std::string Room;
  std::unique_ptr<rtl::TCollection> Books;
};
// end snippet

}  // namespace example
