// Items of a class that lacks its own declaration would be made, written and
// read as its base's, and using one as its own class would be undefined.
#include <objecttext/rtl/classes.h>

class TPart : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TPart, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
};

class TScrew : public TPart {
 public:
  using TPart::TPart;
  std::int32_t Length = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TScrew::Length>("Length")); }
};

int main() {
  rtl::TCollectionOf<TScrew> screws;
  return screws.Add().Length;
}
