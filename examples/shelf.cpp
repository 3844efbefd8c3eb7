#include "shelf.h"

namespace example {

using rtl::FieldProperty;
using rtl::MakeClassInfo;

// snippet: book-description
// Built once, on first use. The properties are written in this order, after
// those of the base class.
const rtl::TClassInfo& TBook::StaticClass() {
  static const rtl::TClassInfo info = MakeClassInfo<TBook>(
      "TBook", &rtl::TCollectionItem::StaticClass(),
      {FieldProperty<&TBook::Title>("Title"), FieldProperty<&TBook::Pages>("Pages"),
       FieldProperty<&TBook::Copies>("Copies", 1), FieldProperty<&TBook::Price>("Price")});
  return info;
}

TBook::TBook(rtl::TCollection* books) : TCollectionItem(books) {}
// end snippet

// snippet: shelf-description
const rtl::TClassInfo& TShelf::StaticClass() {
  static const rtl::TClassInfo info = MakeClassInfo<TShelf>(
      "TShelf", &rtl::TComponent::StaticClass(),
      {FieldProperty<&TShelf::Room>("Room"), FieldProperty<&TShelf::Books>("Books")});
  return info;
}

TShelf::TShelf(rtl::TComponent* owner)
    : TComponent(owner), Books(std::make_unique<rtl::TCollection>(TBook::StaticClass())) {}

TBook& TShelf::AddBook(std::string title, std::int32_t pages, double price) {
  auto& book = static_cast<TBook&>(*Books->Add());
  book.Title = std::move(title);
  book.Pages = pages;
  book.Price = price;
  return book;
}
// end snippet

}  // namespace example
