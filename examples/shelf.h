// The example's own classes: a shelf is a component with a label and a
// collection of books. What the classes publish is written as object text
// and read back; nothing else is.
#pragma once

#include <cstdint>
#include <string>

#include <objecttext/objecttext.h>

namespace example {

// snippet: binding
// An enumeration is written by the names of its values, in value order.
enum class TBinding { Paperback, Hardcover, Spiral };
constexpr auto EnumNames(TBinding) {
  return rtl::Names("Paperback", "Hardcover", "Spiral");
}
// end snippet

// snippet: book
class TBook : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TBook, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;  // the item constructor: appends the book to its collection
  std::string Title;           // UTF-8
  std::int32_t Pages = 0;
  std::int32_t Copies = 1;
  double Price = 0;
  TBinding Binding = TBinding::Paperback;
  bool Signed = false;

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TBook::Title>("Title").Unicode(), Prop<&TBook::Pages>("Pages"),
                           Prop<&TBook::Copies>("Copies").Default(1), Prop<&TBook::Price>("Price"),
                           Prop<&TBook::Binding>("Binding").Default(TBinding::Paperback),
                           Prop<&TBook::Signed>("Signed").Default(false));
  }
};
// end snippet

// snippet: label
// Owned by the shelf, not a collection: written as Label.Text and Label.Size.
class TLabel : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TLabel, rtl::TPersistent)

 public:
  std::string Text;  // UTF-8
  std::int32_t Size = 10;

  static auto Published() {
    return rtl::Properties(rtl::Prop<&TLabel::Text>("Text").Unicode(),
                           rtl::Prop<&TLabel::Size>("Size").Default(10));
  }
};
// end snippet

// snippet: shelf
class TShelf : public rtl::TComponent {
  OBJECTTEXT_CLASS(TShelf, rtl::TComponent)

 public:
  // The owner constructor, which reading calls: the label and the book list
  // exist before any property is read.
  using Inherited::Inherited;
  std::string Room;
  TLabel Label;
  rtl::TCollectionOf<TBook> Books;  // a collection whose items are books

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TShelf::Room>("Room"), Prop<&TShelf::Label>("Label"),
                           Prop<&TShelf::Books>("Books"));
  }
};
// end snippet

}  // namespace example
