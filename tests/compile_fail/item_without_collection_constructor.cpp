// An item class that cannot be made from its collection could never be added.
#include <objecttext/rtl/classes.h>

class TNoCollection : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TNoCollection, rtl::TCollectionItem)

 public:
  TNoCollection(rtl::TCollection* collection, int extra) : TCollectionItem(collection) {
    (void)extra;
  }
};

int main() {
  return static_cast<int>(TNoCollection::StaticClass().Name.size());
}
